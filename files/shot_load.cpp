#include "files/shot_load.h"

#include "core/number_format.h"
#include "files/shot_time.h"
#include "files/text_trim.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kCsvFirstDataLine = 3; // 0-based: the header and two empty lines come first
constexpr QChar kQuote = u'"';
constexpr qint64 kReadBlock = 1 << 20;         // bytes read between two progress reports
constexpr qsizetype kLinesPerReport = 1 << 16; // lines split or read between two progress reports

// Maps the 0 .. 1 of one step of a longer job onto its share [from, to] of the whole.
ShotFileProgress Stage(const ShotFileProgress& progress, double from, double to) {
    if (!progress)
        return {};
    return [progress, from, to](double done) { return progress(from + (to - from) * done); };
}

// The first c of the text that lies outside a quoted field; -1 when there is none.
qsizetype FirstUnquoted(QStringView text, QChar c) {
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == kQuote)
            quoted = !quoted;
        else if (text[i] == c && !quoted)
            return i;
    }
    return -1;
}

qsizetype CountUnquoted(QStringView text, QChar c) {
    qsizetype count = 0;
    for (qsizetype at = FirstUnquoted(text, c); at >= 0; at = FirstUnquoted(text, c)) {
        ++count;
        text = text.mid(at + 1);
    }
    return count;
}

// TAB, else ";", else ","; -1 when the text has none of them outside quotes.
qsizetype ColumnSeparator(QStringView text) {
    for (QChar separator : {QChar(u'\t'), QChar(u';'), QChar(u',')}) {
        const qsizetype at = FirstUnquoted(text, separator);
        if (at >= 0)
            return at;
    }
    return -1;
}

// Trimming as TrimText does, without a copy.
QStringView TrimView(QStringView text) {
    while (!text.isEmpty() && text.front().unicode() <= 0x20)
        text = text.mid(1);
    while (!text.isEmpty() && text.back().unicode() <= 0x20)
        text.chop(1);
    return text;
}

// A column with its quotes removed ("" inside stands for one quote); nothing when a quote is left open.
std::optional<QString> Unquoted(QStringView column) {
    if (!column.startsWith(kQuote))
        return column.toString();
    if (column.size() < 2 || !column.endsWith(kQuote))
        return std::nullopt;
    QString inner = column.mid(1, column.size() - 2).toString();
    inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return TrimText(inner);
}

// The second column of a trimmed CSV line, or nothing when the line has no separator.
std::optional<QString> SecondColumn(QStringView line) {
    const qsizetype first = ColumnSeparator(line);
    if (first < 0)
        return std::nullopt;
    const QStringView rest = line.mid(first + 1);
    const qsizetype next = ColumnSeparator(rest);
    return Unquoted(TrimView(next < 0 ? rest : rest.left(next)));
}

bool HoldsNumber(const QString& text) {
    return !text.isEmpty() && ReadShotValue(text).has_value();
}

bool AllDigits(QStringView text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A comma-separated row with more columns than its header, whose velocity is a whole number followed by a
// column of digits, had a decimal comma cut its velocity in two ("7,812,5,40" under "Nr,V,E").
bool DecimalCommaSplit(QStringView line, qsizetype headerCommas) {
    if (headerCommas == 0)
        return false;
    const qsizetype separator = ColumnSeparator(line); // a row of one column has none
    if (separator < 0 || line.at(separator) != u',' || CountUnquoted(line, u',') <= headerCommas)
        return false;
    const QList<QStringView> columns = line.split(u',');
    return columns.size() > 2 && AllDigits(TrimView(columns[1])) && AllDigits(TrimView(columns[2]));
}

// Commas in the header when the header is comma-separated, else 0 (no check).
qsizetype HeaderCommas(QStringView header) {
    header = TrimView(header);
    const qsizetype at = ColumnSeparator(header);
    return at >= 0 && header.at(at) == u',' ? CountUnquoted(header, u',') : 0;
}

// Takes a file's lines one by one and keeps the velocity texts under TXT or CSV rules.
class VelocityCollector {
public:
    explicit VelocityCollector(bool csvRules) : csv(csvRules) {}

    // Room for this many texts at once, instead of the list growing step by step.
    void expect(qsizetype lines) { result.texts.reserve(lines); }

    void add(QStringView line) {
        const qsizetype index = next++;
        if (csv && index == 0)
            headerCommas = HeaderCommas(line);
        if (csv && index < kCsvFirstDataLine)
            return;
        line = TrimView(line);
        if (line.isEmpty())
            return;
        const std::optional<QString> text = csv ? CsvText(line) : line.toString();
        if (text && HoldsNumber(*text))
            result.texts.append(*text);
        else
            ++result.skipped;
    }

    VelocityTexts result;

private:
    std::optional<QString> CsvText(QStringView line) const {
        if (DecimalCommaSplit(line, headerCommas))
            return std::nullopt;
        return SecondColumn(line);
    }

    bool csv;
    qsizetype next = 0;
    qsizetype headerCommas = 0;
};

// Hands every line of the text to `take` in one pass; false when the progress callback stopped it.
template <typename Take> bool ForEachLine(QStringView text, const ShotFileProgress& progress, Take&& take) {
    const qsizetype size = text.size();
    qsizetype begin = 0;
    for (qsizetype line = 0; begin < size; ++line) {
        if (progress && line % kLinesPerReport == 0 && !progress(double(begin) / double(size)))
            return false;
        qsizetype end = begin;
        while (end < size && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        take(text.mid(begin, end - begin));
        if (end < size && text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n')
            ++end;
        begin = end + 1;
    }
    return true;
}

QString CannotRead(const QString& path, int error) {
    return QStringLiteral("Cannot read the file \"%1\": %2")
        .arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

// Closes the descriptor it holds.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

// Why a file of this kind and size is not read, or an empty text.
QString RefusalOf(const QString& path, const struct stat& info) {
    if (!S_ISREG(info.st_mode))
        return QStringLiteral(
                   "\"%1\" is not a regular file (a folder, a device or a pipe); nothing was loaded.")
            .arg(path);
    if (info.st_size > kMaxShotFileBytes)
        return QStringLiteral(
                   "The file \"%1\" is larger than %2 MB, far more than any shot file; nothing was loaded.")
            .arg(path)
            .arg(kMaxShotFileBytes / (1024 * 1024));
    return {};
}

// The bytes of a regular file of sensible size; the descriptor is opened without blocking so that a pipe
// never holds the caller.
struct FileBytes {
    bool ok = false;
    bool cancelled = false;
    QByteArray bytes;
    QString error;
};

FileBytes ReadRegularFile(const QString& path, const ShotFileProgress& progress) {
    FileBytes result;
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0) {
        result.error = CannotRead(path, errno);
        return result;
    }
    result.error = RefusalOf(path, info);
    if (!result.error.isEmpty())
        return result;
    result.bytes.resize(info.st_size);
    qint64 done = 0;
    while (done < info.st_size) {
        if (progress && !progress(double(done) / double(info.st_size))) {
            result.cancelled = true;
            return result;
        }
        const ssize_t n =
            ::read(file.fd, result.bytes.data() + done, std::min(kReadBlock, info.st_size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = CannotRead(path, errno);
            return result;
        }
        if (n == 0)
            break; // the file shrank while it was read
        done += n;
    }
    result.bytes.truncate(done);
    result.ok = true;
    return result;
}

// The decoded text of a regular shot file; false with the error or the cancellation set otherwise.
bool ReadShotFileText(const QString& path, const ShotFileProgress& progress, QString& text, bool& cancelled,
                      QString& error) {
    const FileBytes file = ReadRegularFile(path, progress);
    cancelled = file.cancelled;
    error = file.error;
    if (!file.ok)
        return false;
    if (!DecodeShotFileText(file.bytes, text)) {
        error = QStringLiteral("The file \"%1\" is not UTF-8 text; nothing was loaded.").arg(path);
        return false;
    }
    return true;
}

} // namespace

bool DecodeShotFileText(const QByteArray& bytes, QString& text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    text = decoded;
    return true;
}

QStringList SplitShotFileLines(const QString& text) {
    QStringList lines;
    ForEachLine(text, {}, [&lines](QStringView line) { lines.append(line.toString()); });
    return lines;
}

ShotFileLines ReadShotFileLines(const QString& path, const ShotFileProgress& progress) {
    ShotFileLines result;
    QString text;
    if (!ReadShotFileText(path, Stage(progress, 0, 0.5), text, result.cancelled, result.error))
        return result;
    const bool whole = ForEachLine(text, Stage(progress, 0.5, 1),
                                   [&result](QStringView line) { result.lines.append(line.toString()); });
    result.cancelled = !whole;
    result.ok = whole;
    if (!whole)
        result.lines.clear();
    return result;
}

LoadedShotFile LoadShotFile(const QString& path, bool csvRules, const ShotFileProgress& progress) {
    LoadedShotFile result;
    QString text;
    if (!ReadShotFileText(path, Stage(progress, 0, 0.3), text, result.cancelled, result.error))
        return result;
    VelocityCollector collector(csvRules);
    collector.expect(text.count(u'\n') + 1);
    const bool whole =
        ForEachLine(text, Stage(progress, 0.3, 1), [&collector](QStringView line) { collector.add(line); });
    result.cancelled = !whole;
    result.ok = whole;
    if (!whole)
        return result;
    result.velocities = std::move(collector.result);
    if (csvRules && CsvTimeColumn(text.section(u'\n', 0, 0).trimmed()) >= 0)
        result.lines = SplitShotFileLines(text);
    return result;
}

VelocityTexts ExtractVelocityColumn(const QStringList& lines, bool csvRules) {
    VelocityCollector collector(csvRules);
    for (const QString& line : lines)
        collector.add(line);
    return std::move(collector.result);
}

QStringList ExtractVelocityTexts(const QStringList& lines, bool csvRules) {
    return ExtractVelocityColumn(lines, csvRules).texts;
}

QList<std::optional<QDateTime>> CsvShotTimes(const QStringList& lines) {
    const qsizetype column = lines.isEmpty() ? -1 : CsvTimeColumn(lines.first());
    QList<std::optional<QDateTime>> times;
    // The same lines as CsvVelocityTexts takes, so that the two lists pair up.
    for (qsizetype i = kCsvFirstDataLine; i < lines.size(); ++i) {
        const QString line = TrimText(lines[i]);
        const auto velocity = line.isEmpty() ? std::nullopt : SecondColumn(line);
        if (velocity && HoldsNumber(*velocity))
            times.append(CsvRowTime(line, column));
    }
    return times;
}

QStringList ReadShotFileValues(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    const ShotFileLines file = ReadShotFileLines(path);
    if (!file.ok)
        return {};
    const bool txt = QFileInfo(path).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0;
    return ExtractVelocityTexts(file.lines, !txt);
}

QStringList NumericTexts(const QStringList& lines) {
    return ExtractVelocityColumn(lines, false).texts;
}

QList<double> ReadMemoValues(const QStringList& memoLines) {
    QList<double> values;
    for (const QString& line : memoLines) {
        if (const auto v = ReadShotValue(TrimText(line)))
            values.append(*v);
    }
    return values;
}

QList<double> SeriesValuesFromTexts(const QStringList& texts) {
    return SeriesValuesWithTimes(texts, {}).values;
}

TimedValues SeriesValuesWithTimes(const QStringList& texts, const QList<QDateTime>& times) {
    TimedValues result;
    for (const QString& text : texts) {
        if (const auto v = ReadShotValue(text))
            result.values.append(*v);
    }
    result.times = times.size() == result.values.size() ? times : QList<QDateTime>(result.values.size());
    if (result.values.size() > kMaxSeriesValues) {
        const qsizetype excess = result.values.size() - kMaxSeriesValues;
        result.values.remove(0, excess);
        result.times.remove(0, excess);
    }
    return result;
}

QString LoadStatusText(bool filtered, qsizetype added, qsizetype total, qsizetype skipped) {
    QString text = (filtered ? QStringLiteral("LOAD/FILTER: ") : QStringLiteral("LOAD: ")) +
                   QString::number(added) + QStringLiteral(" added, total ") + QString::number(total) +
                   QStringLiteral(" points");
    if (skipped > 0)
        text += QStringLiteral(", ") + QString::number(skipped) +
                (skipped == 1 ? QStringLiteral(" row skipped") : QStringLiteral(" rows skipped"));
    return text;
}

QString LoadProposedFileName(bool txtMode) {
    return txtMode ? QStringLiteral("Velora.txt") : QStringLiteral("Velora.csv");
}
