#include "app/ini_file.h"

#include "core/rtl_format.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <utility>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");
const QByteArray CrLf("\r\n");

// One line of the file exactly as stored: its bytes and its own line end (empty for a last line without one).
struct RawLine {
    QByteArray text;
    QByteArray end;
};

struct Document {
    QByteArray bom;
    QList<RawLine> lines;
};

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QString name;
    QString value;
};

// Where a key and its section sit in the lines; -1 when absent. `header` and `lastKey` refer to the first
// block of the section, which is where a new key goes.
struct KeyLocation {
    qsizetype keyLine = -1;
    QString value;
    qsizetype header = -1;
    qsizetype lastKey = -1;
};

Document SplitLines(const QByteArray& bytes) {
    Document doc;
    qsizetype pos = 0;
    if (bytes.startsWith(Utf8Bom)) {
        doc.bom = Utf8Bom;
        pos = Utf8Bom.size();
    }
    const qsizetype size = bytes.size();
    while (pos < size) {
        qsizetype stop = pos;
        while (stop < size && bytes[stop] != '\r' && bytes[stop] != '\n')
            ++stop;
        qsizetype next = stop;
        if (next < size)
            next += (bytes[next] == '\r' && next + 1 < size && bytes[next + 1] == '\n') ? 2 : 1;
        doc.lines.append({bytes.mid(pos, stop - pos), bytes.mid(stop, next - stop)});
        pos = next;
    }
    return doc;
}

QByteArray JoinLines(const Document& doc) {
    QByteArray bytes = doc.bom;
    for (const RawLine& line : doc.lines)
        bytes += line.text + line.end;
    return bytes;
}

QString Unquote(const QString& value) {
    if (value.size() < 2)
        return value;
    const QChar first = value.front();
    if ((first == u'"' || first == u'\'') && value.back() == first)
        return value.mid(1, value.size() - 2);
    return value;
}

ParsedLine ParseLine(const QByteArray& raw) {
    const QByteArray text = raw.trimmed();
    if (text.startsWith('[')) {
        const qsizetype close = text.lastIndexOf(']');
        const qsizetype nameEnd = close > 0 ? close : text.size();
        return {LineKind::Section, QString::fromUtf8(text.mid(1, nameEnd - 1)).trimmed(), {}};
    }
    if (text.startsWith(';'))
        return {};
    const qsizetype equals = text.indexOf('=');
    if (equals <= 0)
        return {};
    const QString key = QString::fromUtf8(text.left(equals)).trimmed();
    if (key.isEmpty())
        return {};
    return {LineKind::Key, key, Unquote(QString::fromUtf8(text.mid(equals + 1)).trimmed())};
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

KeyLocation Locate(const Document& doc, const QString& section, const QString& key) {
    KeyLocation found;
    bool inSection = false;
    bool inFirstBlock = false;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const ParsedLine line = ParseLine(doc.lines[i].text);
        if (line.kind == LineKind::Section) {
            inSection = SameName(line.name, section);
            inFirstBlock = inSection && found.header < 0;
            if (inFirstBlock)
                found.header = i;
            continue;
        }
        if (line.kind != LineKind::Key || !inSection)
            continue;
        if (inFirstBlock)
            found.lastKey = i;
        if (found.keyLine < 0 && SameName(line.name, key)) {
            found.keyLine = i;
            found.value = line.value;
        }
    }
    return found;
}

// A line break inside a value would split it into lines of its own, so it is written as a blank.
QString SingleLine(QString value) {
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

void EnsureLineEnd(RawLine& line) {
    if (line.end.isEmpty())
        line.end = CrLf;
}

void ApplyWrite(Document& doc, const IniWrite& write) {
    const QByteArray keyLine = (write.key + u'=' + SingleLine(write.value)).toUtf8();
    const KeyLocation at = Locate(doc, write.section, write.key);
    if (at.keyLine >= 0) {
        doc.lines[at.keyLine].text = keyLine;
        return;
    }
    if (at.header >= 0) {
        const qsizetype after = at.lastKey >= 0 ? at.lastKey : at.header;
        EnsureLineEnd(doc.lines[after]);
        doc.lines.insert(after + 1, {keyLine, CrLf});
        return;
    }
    if (!doc.lines.isEmpty())
        EnsureLineEnd(doc.lines.last());
    doc.lines.append({(u'[' + write.section + u']').toUtf8(), CrLf});
    doc.lines.append({keyLine, CrLf});
}

// The file's bytes; nothing when it is missing or cannot be read.
std::optional<QByteArray> ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The document to update: empty for a missing file, nothing when an existing file cannot be read (replacing
// it would lose its contents).
std::optional<Document> LoadForUpdate(const QString& path) {
    if (!QFileInfo::exists(path))
        return Document{};
    const std::optional<QByteArray> bytes = ReadBytes(path);
    if (!bytes)
        return std::nullopt;
    return SplitLines(*bytes);
}

bool ReplaceFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk) fails here: a buffered write only reaches the disk in
    // commit's flush, whose failure commit does not notice, and a truncated file would replace the settings.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int DigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return 99;
}

std::optional<int> ParseDigits(QStringView digits, int base, bool negative) {
    if (digits.isEmpty())
        return std::nullopt;
    const qint64 limit = negative ? qint64(2147483648) : qint64(2147483647);
    qint64 value = 0;
    for (QChar c : digits) {
        const int digit = DigitValue(c);
        if (digit >= base)
            return std::nullopt;
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    return int(negative ? -value : value);
}

// Splits an optional leading sign off the trimmed text.
std::pair<bool, QStringView> TakeSign(QStringView text) {
    if (text.startsWith(u'-'))
        return {true, text.mid(1)};
    if (text.startsWith(u'+'))
        return {false, text.mid(1)};
    return {false, text};
}

} // namespace

std::optional<int> ParseProfileInteger(const QString& text) {
    const QString trimmed = text.trimmed();
    const auto [negative, rest] = TakeSign(trimmed);
    if (rest.startsWith(u'$'))
        return ParseDigits(rest.mid(1), 16, negative);
    if (rest.startsWith(u"0x", Qt::CaseInsensitive))
        return ParseDigits(rest.mid(2), 16, negative);
    return ParseDigits(rest, 10, negative);
}

std::optional<int> ParseDecimalInteger(const QString& text) {
    const QString trimmed = text.trimmed();
    const auto [negative, rest] = TakeSign(trimmed);
    return ParseDigits(rest, 10, negative);
}

IniFile::IniFile(QString path) : filePath(std::move(path)) {}

bool IniFile::exists() const {
    return QFileInfo(filePath).isFile();
}

namespace {

KeyLocation Find(const QString& path, const QString& section, const QString& key) {
    const std::optional<QByteArray> bytes = ReadBytes(path);
    if (!bytes)
        return {};
    return Locate(SplitLines(*bytes), section, key);
}

} // namespace

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const KeyLocation at = Find(filePath, section, key);
    return at.keyLine >= 0 ? at.value : defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    const KeyLocation at = Find(filePath, section, key);
    if (at.keyLine < 0)
        return defaultValue;
    return ParseProfileInteger(at.value).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::keyExists(const QString& section, const QString& key) const {
    return Find(filePath, section, key).keyLine >= 0;
}

bool IniFile::sectionExists(const QString& section) const {
    return Find(filePath, section, QString()).header >= 0;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    return writeMany({{section, key, value}});
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::writeFloat(const QString& section, const QString& key, double value) {
    return writeString(section, key, FloatToStrFGeneral(value));
}

bool IniFile::writeMany(const QList<IniWrite>& writes) {
    std::optional<Document> doc = LoadForUpdate(filePath);
    if (!doc)
        return false;
    const QByteArray before = JoinLines(*doc);
    for (const IniWrite& write : writes)
        ApplyWrite(*doc, write);
    const QByteArray after = JoinLines(*doc);
    if (after == before)
        return true;
    return ReplaceFile(filePath, after);
}

bool IniFile::eraseSection(const QString& section) {
    std::optional<Document> doc = LoadForUpdate(filePath);
    if (!doc)
        return false;
    QList<RawLine> kept;
    bool erasing = false;
    for (const RawLine& line : doc->lines) {
        const ParsedLine parsed = ParseLine(line.text);
        if (parsed.kind == LineKind::Section)
            erasing = SameName(parsed.name, section);
        if (!erasing)
            kept.append(line);
    }
    if (kept.size() == doc->lines.size())
        return true;
    doc->lines = std::move(kept);
    return ReplaceFile(filePath, JoinLines(*doc));
}
