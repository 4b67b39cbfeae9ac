// The sections of the settings file, named once for every reader and writer of the file.
#pragma once

#include <QString>

namespace IniSection {
inline const QString Settings = QStringLiteral("Settings");
inline const QString Ble = QStringLiteral("BLE");
inline const QString Filter = QStringLiteral("FILTER");
inline const QString ShotFiles = QStringLiteral("TXTCSV");
inline const QString Autosave = QStringLiteral("AUTOSAVE");
inline const QString OldAutosave = QStringLiteral("AUTOSHOT"); // read once to move AUT into Autosave
inline const QString Markers = QStringLiteral("MARKER");
} // namespace IniSection
