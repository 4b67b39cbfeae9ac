#include "files/import_text.h"

#include "files/text_trim.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace {

// Faster than any projectile a chronograph times; larger values are damage, not shots.
constexpr double kMaxPlausibleMps = 5000.0;
constexpr qsizetype kMaxNumberText = 40;

bool IsBlank(QChar c) {
    return c.unicode() <= 0x20 || c.isSpace();
}

struct MonthName {
    const char16_t* name;
    int month;
};

// Full month names of the languages the device apps write; a token matches a name it begins (three letters or
// more), so "Sep", "Sept." and "JULI" are found as well.
constexpr MonthName kMonthNames[] = {
    {u"january", 1},    {u"february", 2},   {u"march", 3},      {u"april", 4},     {u"may", 5},
    {u"june", 6},       {u"july", 7},       {u"august", 8},     {u"september", 9}, {u"october", 10},
    {u"november", 11},  {u"december", 12},  {u"januar", 1},     {u"februar", 2},   {u"märz", 3},
    {u"maerz", 3},      {u"mai", 5},        {u"juni", 6},       {u"juli", 7},      {u"oktober", 10},
    {u"dezember", 12},  {u"janvier", 1},    {u"février", 2},    {u"fevrier", 2},   {u"mars", 3},
    {u"avril", 4},      {u"juin", 6},       {u"juillet", 7},    {u"août", 8},      {u"aout", 8},
    {u"septembre", 9},  {u"octobre", 10},   {u"novembre", 11},  {u"décembre", 12}, {u"enero", 1},
    {u"febrero", 2},    {u"marzo", 3},      {u"abril", 4},      {u"mayo", 5},      {u"junio", 6},
    {u"julio", 7},      {u"agosto", 8},     {u"septiembre", 9}, {u"setiembre", 9}, {u"octubre", 10},
    {u"noviembre", 11}, {u"diciembre", 12}, {u"gennaio", 1},    {u"febbraio", 2},  {u"aprile", 4},
    {u"maggio", 5},     {u"giugno", 6},     {u"luglio", 7},     {u"settembre", 9}, {u"ottobre", 10},
    {u"dicembre", 12},  {u"janeiro", 1},    {u"fevereiro", 2},  {u"março", 3},     {u"maio", 5},
    {u"junho", 6},      {u"julho", 7},      {u"setembro", 9},   {u"outubro", 10},  {u"dezembro", 12},
    {u"januari", 1},    {u"februari", 2},   {u"maart", 3},      {u"mei", 5},       {u"augustus", 8},
};

std::optional<int> MonthFromWord(const QString& word) {
    const QString token = word.toLower();
    if (token.size() < 3)
        return std::nullopt;
    for (const MonthName& entry : kMonthNames) {
        const QString name = QString::fromUtf16(entry.name);
        if (name == token || (token.size() >= 3 && name.startsWith(token)))
            return entry.month;
    }
    return std::nullopt;
}

struct DateParts {
    int day = 0, month = 0, year = 0;
    QString timeText;
};

void TakeDateToken(const QString& token, DateParts& parts) {
    if (token.contains(u':')) {
        parts.timeText = token;
        return;
    }
    bool isNumber = false;
    const int number = token.toInt(&isNumber);
    if (isNumber && token.size() == 4)
        parts.year = number;
    else if (isNumber && number >= 1 && number <= 31 && parts.day == 0)
        parts.day = number;
    else if (!isNumber && parts.month == 0)
        parts.month = MonthFromWord(token).value_or(0);
}

bool IsAmPm(const QString& token) {
    const QString lower = token.toLower().remove(u'.');
    return lower == u"am" || lower == u"pm";
}

} // namespace

bool IsOleCompoundFile(const QByteArray& bytes) {
    return bytes.startsWith(QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

QString DecodeImportText(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        text = QString::fromLatin1(bytes);
    text.remove(QChar(0));
    text.remove(QChar(0xFEFF));
    return text;
}

ImportLines SplitImportLines(const QString& text) {
    ImportLines result;
    if (text.isEmpty())
        return result;
    result.lastLineOpen = !text.endsWith(u'\n') && !text.endsWith(u'\r');
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    if (normalized.endsWith(u'\n'))
        normalized.chop(1);
    result.lines = normalized.split(u'\n');
    return result;
}

CsvCells SplitCsvLine(const QString& line, QChar separator) {
    CsvCells result;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (true) {
        while (i < n && line[i] != separator && IsBlank(line[i]))
            ++i;
        QString cell;
        if (i < n && line[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == u'"' && i + 1 < n && line[i + 1] == u'"') {
                    cell += u'"';
                    i += 2;
                } else if (line[i] == u'"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    cell += line[i++];
                }
            }
            result.unclosedQuote = !closed;
            while (i < n && line[i] != separator)
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && line[i] != separator)
                ++i;
            cell = TrimText(line.mid(start, i - start));
        }
        result.cells.append(cell);
        if (i >= n)
            return result;
        ++i; // the separator
    }
}

QStringList CsvCellsOf(const QString& line, QChar separator) {
    return SplitCsvLine(line, separator).cells;
}

QString TextAfterFirstCell(const QString& line, QChar separator) {
    const qsizetype first = SplitCsvLine(line, separator).cells.size() > 1 ? line.indexOf(separator) : -1;
    if (first < 0)
        return {};
    QString text = TrimText(line.mid(first + 1));
    while (text.endsWith(separator))
        text = TrimText(text.chopped(1));
    const CsvCells cells = SplitCsvLine(text, separator);
    return text.startsWith(u'"') && cells.cells.size() == 1 ? cells.cells[0] : text;
}

std::optional<double> ParsePointNumber(const QString& text) {
    const QString trimmed = TrimText(text);
    if (trimmed.isEmpty() || trimmed.size() > kMaxNumberText || trimmed.contains(u','))
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> ParseDeviceNumber(const QString& text, bool commaIsDecimal) {
    QString number = TrimText(text);
    const qsizetype comma = number.lastIndexOf(u',');
    const qsizetype point = number.lastIndexOf(u'.');
    if (comma >= 0 && point >= 0) {
        const QChar group = comma < point ? u',' : u'.';
        number.remove(group);
        number.replace(u',', u'.');
    } else if (comma >= 0) {
        if (commaIsDecimal && number.count(u',') == 1)
            number.replace(u',', u'.');
        else
            number.remove(u',');
    }
    return ParsePointNumber(number);
}

bool CommaIsDecimal(const QStringList& velocityTexts) {
    bool decimalComma = false;
    for (const QString& text : velocityTexts) {
        if (text.contains(u'.'))
            return false;
        const qsizetype comma = text.lastIndexOf(u',');
        if (comma >= 0 && text.size() - comma - 1 != 3)
            decimalComma = true;
    }
    return decimalComma;
}

std::optional<int> ParseCount(const QString& text) {
    const QString trimmed = TrimText(text);
    if (trimmed.isEmpty() || trimmed.size() > 9)
        return std::nullopt;
    for (QChar c : trimmed)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return trimmed.toInt();
}

std::optional<double> MpsPerVelocityUnit(const QString& unit) {
    const QString u = TrimText(unit).toLower();
    if (u == u"fps" || u == u"ft/s" || u == u"ft/sec")
        return kMetresPerFoot;
    if (u == u"m/s" || u == u"mps" || u == u"m/sec")
        return 1.0;
    return std::nullopt;
}

QTime ParseTimeOfDay(const QString& text) {
    // Hours and minutes with a colon, or all three parts with points.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{1,2})(?::(\d{2})(?:[:.](\d{2})(?:\.\d+)?)?|\.(\d{2})\.(\d{2}))\s*)"
                       R"(([AaPp]\.?[Mm]\.?)?\s*$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    QString normalized = text;
    normalized.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
    const QRegularExpressionMatch match = pattern.match(normalized);
    if (!match.hasMatch())
        return {};
    int hour = match.captured(1).toInt();
    const QString marker = match.captured(6).toLower();
    if (!marker.isEmpty()) {
        if (hour < 1 || hour > 12)
            return {};
        hour = (hour % 12) + (marker.startsWith(u'p') ? 12 : 0);
    }
    const bool points = match.hasCaptured(4);
    const int minute = match.captured(points ? 4 : 2).toInt();
    const int second = match.captured(points ? 5 : 3).toInt();
    const QTime time(hour, minute, second);
    return time.isValid() ? time : QTime();
}

QDateTime ParseMonthNameDateTime(const QString& text) {
    QString normalized = text;
    normalized.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
    static const QRegularExpression separators(QStringLiteral(R"([\s,]+)"));
    const QStringList tokens = normalized.split(separators, Qt::SkipEmptyParts);
    DateParts parts;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        QString token = tokens[i];
        if (token.endsWith(u'.'))
            token.chop(1);
        if (token.contains(u':') && i + 1 < tokens.size() && IsAmPm(tokens[i + 1]))
            token += u' ' + tokens[++i];
        TakeDateToken(token, parts);
    }
    const QDate date(parts.year, parts.month, parts.day);
    if (!date.isValid())
        return {};
    const QTime time = parts.timeText.isEmpty() ? QTime(0, 0) : ParseTimeOfDay(parts.timeText);
    return QDateTime(date, time.isValid() ? time : QTime(0, 0));
}

QDateTime ParseNumericDateTime(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{1,4})([/.-])(\d{1,2})\2(\d{2,4})(?:[\sT]+(.*))?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    const int a = match.captured(1).toInt(), b = match.captured(3).toInt(), c = match.captured(4).toInt();
    const QChar separator = match.captured(2).at(0);
    QDate date;
    if (match.captured(1).size() == 4)
        date = QDate(a, b, c);
    else if (match.captured(4).size() == 4)
        date = separator == u'.' ? QDate(c, b, a) : QDate(c, a, b);
    const QString timeText = TrimText(match.captured(5));
    const QTime time = timeText.isEmpty() ? QTime(0, 0) : ParseTimeOfDay(timeText);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

ImportedString NamedString(const QString& name) {
    ImportedString string;
    string.name = name;
    return string;
}

void AddShot(ImportedString& string, double mps, const QTime& time) {
    if (mps == 0) {
        ++string.missedSkipped;
        return;
    }
    if (!std::isfinite(mps) || mps < 0 || mps > kMaxPlausibleMps)
        return;
    string.velocitiesMps.append(mps);
    string.times.append(time);
}

void FinishString(ImportedString& string) {
    const bool allTimed = std::all_of(string.times.cbegin(), string.times.cend(),
                                      [](const QTime& time) { return time.isValid(); });
    if (!allTimed || string.times.size() != string.velocitiesMps.size())
        string.times.clear();
}

std::optional<double> StatedSpreadMps(const StatedStatistics& stated) {
    if (stated.esMps)
        return stated.esMps;
    if (stated.minMps && stated.maxMps)
        return *stated.maxMps - *stated.minMps;
    return std::nullopt;
}

ImportResult RefusedImport(const QString& readerName, const QString& reason) {
    ImportResult result;
    result.readerName = readerName;
    result.error = reason;
    return result;
}

std::optional<ImportResult> RefuseOversized(const QByteArray& bytes, const QString& readerName) {
    if (bytes.size() <= kMaxImportBytes)
        return std::nullopt;
    return RefusedImport(readerName,
                         QStringLiteral("The file is larger than %1 MB; no shot file of this kind is "
                                        "that large, so it was not read.")
                             .arg(kMaxImportBytes / (1024 * 1024)));
}

QString FileTitle(const QString& fileName) {
    const QString base = QFileInfo(fileName).completeBaseName();
    return base.isEmpty() ? QStringLiteral("Shot list") : base;
}
