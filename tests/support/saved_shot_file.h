// Shot files as VELORA's SAVE writes them, for tests of the readers.
#pragma once

#include "core/units.h"
#include "files/shot_file.h"

#include <QByteArray>
#include <QStringList>

// A CSV saved with these units: the shot texts in the display unit, weight 10 in the display weight unit.
inline QByteArray SavedCsvBytes(const QStringList& velocities, const UnitState& units) {
    SaveCsvInput input;
    input.view.units = units;
    input.view.weightText = QStringLiteral("10");
    return ShotFileBytes(SaveCsvLines(MemoCsvShots(velocities), input));
}
