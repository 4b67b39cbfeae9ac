// Shot files and folders as rows of the strings table: every string of a file one row, through the readers
// LOAD uses, and a folder read recursively the way devices and phones write them.
#pragma once

#include "core/strings_model.h"
#include "files/stats_report.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One file's strings, or why it gave none (without the file's name).
struct SourceRead {
    QString path;
    QList<ShotStringRow> rows;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Reads a shot file of any kind LOAD reads: a device file through its reader (each string one row, in the
// file's order), or VELORA's own TXT/CSV (one row named after the file; TXT velocities in `txtUnit`).
SourceRead ReadStringSource(const QString& path, SpeedUnit txtUnit);

// SHA-1 of a file's bytes; empty when it cannot be read.
QByteArray FileDigest(const QString& path);

// The shot files of a folder and its subfolders, in path order, and what was left out unread.
struct FolderListing {
    QStringList files;
    int trackFiles = 0;   // LabRadar per-shot track files (a TRK folder, "... Track.csv")
    int unknownFiles = 0; // hidden files and names no shot file has (pictures, settings, ...)
    bool cancelled = false;
    QString error; // the folder cannot be read
};
// `cancelled`, when given, is asked now and then; true stops the listing.
FolderListing ListShotFiles(const QString& folder, const std::function<bool()>& cancelled = {});
// true for a LabRadar track file: one shot's radar track, not a string.
bool IsTrackFile(const QString& path);
// "12 track files and 3 unknown files skipped"; empty when nothing was skipped.
QString SkippedText(const FolderListing& listing);
