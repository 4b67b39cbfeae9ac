#include "links/meter_protocol.h"

#include "app/settings_keys.h"
#include "core/number_format.h"
#include "core/rtl_format.h"

#include <cmath>
#include <span>
#include <utility>

namespace {

// Each byte becomes one UTF-16 unit by sign extension; only 7-bit text keeps its meaning.
QString WidenBytes(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char byte : bytes)
        *out++ = QChar(ushort(short(static_cast<signed char>(byte))));
    return text;
}

bool IsTextByte(uchar byte) {
    return byte == 0x09 || byte == 0x0A || byte == 0x0D || (byte >= 0x20 && byte <= 0x7E);
}

bool IsTextPayload(const QByteArray& payload) {
    for (char byte : payload) {
        if (!IsTextByte(uchar(byte)))
            return false;
    }
    return true;
}

// Trims characters up to U+0020 at both ends.
QString TrimControlAndBlank(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.sliced(begin, end - begin).toString();
}

struct UnitFactor {
    const char16_t* word;
    double factor;
};

// The setting's value in base units, or 0 when it is missing, unreadable, in an unknown unit or not above 0.
double SettingInUnits(const QString& text, std::span<const UnitFactor> units) {
    double number = 0;
    QString word;
    if (text.isEmpty() || !ParseValueWithUnit(text, number, word))
        return 0;
    for (const UnitFactor& unit : units) {
        if (word != QStringView(unit.word))
            continue;
        const double value = number * unit.factor;
        return value > 0 && std::isfinite(value) ? value : 0;
    }
    return 0;
}

const UnitFactor FrequencyUnits[] = {{u"", 1}, {u"hz", 1}, {u"khz", 1000}, {u"mhz", 1000000}};
const UnitFactor LengthUnits[] = {{u"", 1}, {u"m", 1}, {u"mm", 0.001}, {u"cm", 0.01}};

bool IsAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

} // namespace

SerialFramer::SerialFramer(PushLine push) : push(std::move(push)) {
    serialLine.reserve(256);
}

void SerialFramer::feed(const char* data, qsizetype size) {
    const char* const end = data + size;
    while (data < end) {
        const char* stop = data;
        while (stop < end && *stop != '\r' && *stop != '\n')
            ++stop;
        serialLine.append(data, stop - data);
        if (stop == end)
            return;
        if (*stop == '\n') {
            const QString line = WidenBytes(serialLine);
            serialLine.resize(0);
            push(line);
        }
        data = stop + 1;
    }
}

qsizetype SerialFramer::discard() {
    const qsizetype dropped = serialLine.size();
    serialLine.resize(0);
    return dropped;
}

void FrameBlePayload(const QByteArray& payload, QString& bleTextBuffer, bool paused, const PushLine& push,
                     const std::function<void(const QString&)>& log) {
    if (paused) {
        bleTextBuffer.clear();
        return;
    }
    if (payload.isEmpty())
        return;
    if (!IsTextPayload(payload)) {
        log(HexDump(payload));
        return;
    }
    const qsizetype searchFrom = bleTextBuffer.size();
    bleTextBuffer += QString::fromUtf8(payload);
    qsizetype lineStart = 0;
    for (qsizetype lf = bleTextBuffer.indexOf(u'\n', searchFrom); lf >= 0;
         lf = bleTextBuffer.indexOf(u'\n', lineStart)) {
        const QString line =
            TrimControlAndBlank(QStringView(bleTextBuffer).sliced(lineStart, lf + 1 - lineStart));
        lineStart = lf + 1;
        if (!line.isEmpty())
            push(line);
    }
    bleTextBuffer.remove(0, lineStart);
}

QString HexDump(const QByteArray& payload) {
    return QString::fromLatin1(payload.toHex(' ').toUpper());
}

MeterTiming LoadMeterTiming(const IniFile& ini) {
    MeterTiming timing;
    if (!ini.exists())
        return timing;
    const QString& section = IniSection::Settings;
    timing.clockHz = SettingInUnits(ini.readString(section, IniKey::Freq, QString()), FrequencyUnits);
    timing.gateMetres = SettingInUnits(ini.readString(section, IniKey::Gate, QString()), LengthUnits);
    timing.countOffset =
        ParseDecimalInteger(ini.readString(section, IniKey::CountOffset, QStringLiteral("0"))).value_or(0);
    timing.enabled = timing.gateMetres > 0 && timing.clockHz > 0;
    return timing;
}

bool ParseValueWithUnit(const QString& text, double& number, QString& unitWord) {
    const QString trimmed = TrimControlAndBlank(text);
    qsizetype letter = 0;
    while (letter < trimmed.size() && !IsAsciiLetter(trimmed[letter]))
        ++letter;
    QString numberText = TrimControlAndBlank(QStringView(trimmed).left(letter));
    QString word = trimmed.mid(letter);
    word.remove(u' ');
    word.remove(u'\t');
    double value = 0;
    if (!StrToFloat(numberText.replace(u',', u'.'), value))
        return false;
    number = value;
    unitWord = word.toLower();
    return true;
}

std::optional<double> MeterLineValue(const QString& line, const MeterTiming& timing, double factor) {
    const std::optional<QString> numberText = ExtractLastNumber(StripControlChars(line));
    if (!numberText)
        return std::nullopt;
    double value = 0;
    if (!ParseNumberLenient(*numberText, value))
        return std::nullopt;
    if (!timing.enabled)
        return value;
    const double count = timing.countOffset + value;
    if (count == 0)
        return value;
    return std::fabs(timing.clockHz * timing.gateMetres / count) / factor;
}
