// The Garmin ShotView string layout, shared by its CSV export and each sheet of its XLSX export.
#pragma once

#include "files/import.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ShotViewString {
    ImportedString string;
    QString error;         // the rows are not a ShotView string
    bool complete = false; // the summary after the shots is there
};

// `rows` start at the header row ("#", the speed column, ...); `title` is the line above it.
ShotViewString ReadShotViewRows(const QList<QStringList>& rows, const QString& title);

// A ShotView number: decimal commas, quoted thousands groups ("1,069.8") and plain points, as the file
// decides.
std::optional<double> ParseShotViewNumber(const QString& text, bool commaIsDecimal);
