// Other chronographs' files: one reader per device family, all of the same shape, and the detection that
// picks one.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

// What a file states about one of its strings, velocities in m/s: each figure only where the file gives a
// number.
struct StatedStatistics {
    std::optional<double> meanMps;
    std::optional<double> sdMps;
    std::optional<double> esMps;
    std::optional<double> minMps;
    std::optional<double> maxMps;
    bool populationSd = false; // the file's SD divides by n (ShotView); VELORA's divides by n - 1
};
// The spread the file states, else its highest minus its lowest velocity.
std::optional<double> StatedSpreadMps(const StatedStatistics& stated);

// One shot string as a device file holds it, velocities already in m/s.
struct ImportedString {
    QString name;
    QDateTime date;              // when the string was shot; invalid when the file does not say
    QList<double> velocitiesMps; // missed shots (velocity 0) and sighters left out
    QList<QTime> times;          // one time of day per velocity, or empty; UTC for FIT files, else local
    std::optional<double> weightGrains;
    QString notes;
    StatedStatistics stated;
    int missedSkipped = 0;
    int sightersSkipped = 0;
    int unreadableRows = 0; // shot rows whose velocity cell holds no number VELORA can read
};

struct ImportResult {
    QString readerName;            // shown in the status line, e.g. "LabRadar report"
    QList<ImportedString> strings; // in the file's order
    QString error;                 // why the file is not of this kind or cannot be read; empty when read
    bool truncated = false;        // the file ended early; the complete shots before the cut are kept
    bool sideFile = false; // refused as what a device writes beside its strings (a radar track): a folder
                           // scan may pass over it quietly
    bool ok() const { return error.isEmpty(); }
};

struct ImportOptions {
    bool includeSighters = false;
};

// Files above this size are refused before any parsing.
constexpr qsizetype kMaxImportBytes = 64 * 1024 * 1024;

// Every reader takes the whole file and its name (the name only supplies a title where the file has none).
ImportResult ReadLabRadar(const QByteArray& bytes, const QString& fileName,
                          const ImportOptions& options = {});
ImportResult ReadShotViewCsv(const QByteArray& bytes, const QString& fileName,
                             const ImportOptions& options = {});
ImportResult ReadShotViewXlsx(const QByteArray& bytes, const QString& fileName,
                              const ImportOptions& options = {});
ImportResult ReadShotViewXls(const QByteArray& bytes, const QString& fileName,
                             const ImportOptions& options = {});
ImportResult ReadGarminFit(const QByteArray& bytes, const QString& fileName,
                           const ImportOptions& options = {});
ImportResult ReadMagnetoSpeed(const QByteArray& bytes, const QString& fileName,
                              const ImportOptions& options = {});
ImportResult ReadProChrono(const QByteArray& bytes, const QString& fileName,
                           const ImportOptions& options = {});
ImportResult ReadShotMarker(const QByteArray& bytes, const QString& fileName,
                            const ImportOptions& options = {});

enum class ImportReader {
    VeloraFile, // VELORA's own TXT/CSV: its header, or nothing but numbers
    LabRadar,
    ShotViewCsv,
    ShotViewXlsx,
    ShotViewXls,
    GarminFit,
    MagnetoSpeed,
    ProChrono,
    ShotMarker,
    PlainText, // text no device reader claims: VELORA's TXT/CSV rules decide whether it holds shots
    Unknown,   // binary that no reader claims: refuse
};

// Looks at the extension, byte order marks, the first lines and magic bytes; VELORA's own files come first.
ImportReader DetectImportReader(const QByteArray& bytes, const QString& fileName);
// The reader's name for the status line ("LabRadar report").
QString ImportReaderName(ImportReader reader);
// Runs one device reader; VeloraFile, PlainText and Unknown give a result with an error (they are not
// devices).
ImportResult ReadWithReader(ImportReader reader, const QByteArray& bytes, const QString& fileName,
                            const ImportOptions& options = {});
// The LOAD status line after a device file: "LOAD: LabRadar report, 3 added", then what was left out and
// whether the file ended early.
QString ImportStatusText(const ImportResult& result, qsizetype added);

// Detection and the chosen reader in one step.
ImportResult ReadShotStrings(const QByteArray& bytes, const QString& fileName,
                             const ImportOptions& options = {});
