// LabRadar's table rows as the detection and the reader recognise them.
#pragma once

#include <QString>
#include <QStringList>

// The header row of a shot table: a shot column ("Shot ID", "Shot Number", "Shot") and a muzzle velocity
// column ("V0", "V0.00", "V0.00m", "V0 (fps)").
bool IsLabRadarTableHeader(const QStringList& cells);
// The first row of a radar track file ("Time (s);Vel (fps);...").
bool IsLabRadarTrackHeader(const QString& line);
