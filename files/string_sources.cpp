#include "files/string_sources.h"

#include "files/import_load.h"
#include "files/shot_load.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// What device files and VELORA's own files are called; anything else in a folder is not read.
const QStringList kShotFileSuffixes = {"csv", "txt", "xlsx", "xls", "fit"};

// Listing a huge tree asks whether to stop after this many entries.
constexpr int kEntriesBetweenCancelChecks = 64;

const QString kVeloraReader = QStringLiteral("VELORA file");

StringSource FileSource(const QString& path, int index, const QString& reader, const QByteArray& digest) {
    StringSource source;
    source.kind = StringSource::Kind::File;
    source.path = path;
    source.index = index;
    source.reader = reader;
    source.digest = digest;
    return source;
}

QList<ShotStringRow> DeviceRows(const ImportResult& result, const QString& path, const QByteArray& digest) {
    QList<ShotStringRow> rows;
    // Strings that share a title are told apart by their dates, as in the choice dialog and --stats.
    const QStringList labels = ImportedStringLabels(result);
    for (qsizetype i = 0; i < result.strings.size(); ++i) {
        const ImportedString& string = result.strings[i];
        ShotStringRow row;
        row.name = labels[i];
        row.when = string.date;
        row.metresPerSecond = string.velocitiesMps;
        row.notes = string.notes;
        row.source = FileSource(path, int(i), result.readerName, digest);
        rows.append(row);
    }
    return rows;
}

// The time of the first shot of a VELORA CSV that records shot times.
QDateTime FirstShotTime(const QString& path) {
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0)
        return {};
    const ShotFileLines lines = ReadShotFileLines(path);
    if (!lines.ok)
        return {};
    for (const std::optional<QDateTime>& time : CsvShotTimes(lines.lines)) {
        if (time && time->isValid())
            return *time;
    }
    return {};
}

QList<ShotStringRow> VeloraRows(const ShotStringsRead& read, const QString& path, const QByteArray& digest) {
    QList<ShotStringRow> rows;
    const QString baseName = QFileInfo(path).completeBaseName();
    for (qsizetype i = 0; i < read.strings.size(); ++i) {
        ShotStringRow row;
        row.name = read.strings[i].name.isEmpty() ? baseName : read.strings[i].name;
        row.metresPerSecond = read.strings[i].metresPerSecond;
        row.when = FirstShotTime(path);
        row.source = FileSource(path, int(i), kVeloraReader, digest);
        rows.append(row);
    }
    return rows;
}

// A dot file or anything inside a dot folder: macOS writes "._SR0001 Report.csv" beside every file it
// touches.
bool Hidden(const QString& relativePath) {
    const QStringList parts = relativePath.split(u'/');
    return std::any_of(parts.begin(), parts.end(), [](const QString& part) { return part.startsWith(u'.'); });
}

} // namespace

QByteArray FileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

SourceRead ReadStringSource(const QString& path, SpeedUnit txtUnit) {
    SourceRead read;
    read.path = QFileInfo(path).absoluteFilePath();
    const QByteArray digest = FileDigest(path);
    if (const std::optional<ImportResult> device = ReadDeviceFile(path)) {
        if (!device->ok())
            read.error = device->error;
        else
            read.rows = DeviceRows(*device, read.path, digest);
        return read;
    }
    const ShotStringsRead velora = ReadAnyShotStrings(path, txtUnit);
    if (!velora.ok)
        read.error = velora.error;
    else
        read.rows = VeloraRows(velora, read.path, digest);
    return read;
}

bool IsTrackFile(const QString& path) {
    const QFileInfo info(path);
    return info.dir().dirName().compare(QLatin1String("TRK"), Qt::CaseInsensitive) == 0 ||
           info.fileName().endsWith(QLatin1String(" Track.csv"), Qt::CaseInsensitive);
}

FolderListing ListShotFiles(const QString& folder, const std::function<bool()>& cancelled) {
    FolderListing listing;
    const QFileInfo root(folder);
    if (!root.isDir() || !root.isReadable()) {
        listing.error = root.exists() ? QStringLiteral("the folder cannot be read")
                                      : QStringLiteral("No such file or directory");
        return listing;
    }
    const QDir base(root.absoluteFilePath());
    QDirIterator it(root.absoluteFilePath(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    int seen = 0;
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (++seen % kEntriesBetweenCancelChecks == 0 && cancelled && cancelled()) {
            listing.cancelled = true;
            break;
        }
        if (IsTrackFile(info.filePath()))
            ++listing.trackFiles;
        else if (Hidden(base.relativeFilePath(info.filePath())) ||
                 !kShotFileSuffixes.contains(info.suffix().toLower()))
            ++listing.unknownFiles;
        else
            listing.files.append(info.filePath());
    }
    std::sort(listing.files.begin(), listing.files.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return listing;
}

QString SkippedText(const FolderListing& listing) {
    const auto count = [](int n, const char* what) {
        return QString::number(n) + u' ' + QLatin1String(what) + (n == 1 ? QString() : QStringLiteral("s"));
    };
    QStringList parts;
    if (listing.trackFiles > 0)
        parts.append(count(listing.trackFiles, "track file"));
    if (listing.unknownFiles > 0)
        parts.append(count(listing.unknownFiles, "unknown file"));
    if (parts.isEmpty())
        return {};
    return parts.join(QStringLiteral(" and ")) + QStringLiteral(" skipped");
}
