// The strings file: the strings window's rows with their sources, values and notes, the variable, the title
// block's details and the graph choices, as JSON with its own suffix and a format version.
#pragma once

#include "core/strings_graph_data.h"
#include "core/strings_model.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

inline const QString kStringsFileSuffix = QStringLiteral("velstrings");
// The version this build writes; a file of a newer version is refused rather than half read.
constexpr int kStringsFileVersion = 1;

struct StringsDocument {
    StringsVariable variable;
    StringsDetails details;
    StringsGraphChoices choices;
    QList<ShotStringRow> rows; // the live row of a ladder is not kept
};

// The document as the file's bytes; file sources are written relative to `filePath`'s folder (and
// absolute), so that a folder moved as a whole still finds them.
QByteArray WriteStringsDocument(const StringsDocument& document, const QString& filePath);

struct StringsFileRead {
    StringsDocument document;
    QString error;       // why the file is refused; nothing of it is taken then
    QStringList notices; // sources moved or changed since the file was written; their rows keep their shots
    bool ok() const { return error.isEmpty(); }
};
// Parses the bytes of a strings file at `filePath` and checks each file source against the disk.
StringsFileRead ParseStringsDocument(const QByteArray& bytes, const QString& filePath);
// Reads and parses the file; a missing or unreadable file is refused with its reason.
StringsFileRead ReadStringsFile(const QString& path);
// Writes the file in one step (a crash leaves the old file or the new one); the error, or empty.
QString SaveStringsFile(const StringsDocument& document, const QString& path);

// true for a name ending in the strings file's suffix (any case).
bool IsStringsFile(const QString& path);
