// The Garmin ShotView string layout, shared by its CSV export and each sheet of its XLSX and XLS exports.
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

// `rows` start at the header row ("#", the speed column, ...); `title` is the line above it. Blank rows may
// stand anywhere.
ShotViewString ReadShotViewRows(const QList<QStringList>& rows, const QString& title);

// One sheet of a workbook export: its name and its cells as text, row by row.
struct WorkbookSheet {
    QString name;
    QList<QStringList> rows;
};
// Every sheet as one string, in the workbook's order; a sheet that is no ShotView string refuses the file.
ImportResult ReadShotViewSheets(const QList<WorkbookSheet>& sheets, const QString& readerName);
