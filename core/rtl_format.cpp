#include "core/rtl_format.h"

#include <QLocale>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace {

// 0 means "no override": the separator then comes from the system locale.
std::atomic<char16_t> separatorOverride{0};

constexpr int kExpansionDigits = 18;
constexpr int kGeneralDigits = 15;
constexpr double kFixedLimit = 1e18;

// |value| = 0.d1d2d3... x 10^point, where digits holds d1d2d3... without a sign.
struct Digits {
    std::string digits;
    int point = 0;
    bool negative = false;
};

// The exact double written with 18 significant digits, correctly rounded. std::to_chars gives the same text
// as printf("%.17e") but never depends on the C locale, which a Qt application sets from the environment.
Digits Expand(double value) {
    char buffer[48];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, kExpansionDigits - 1);
    const std::string_view text(buffer, result.ptr - buffer); // "d.ddddddddddddddddde+XX"
    const std::size_t e = text.find('e');
    Digits d;
    d.negative = std::signbit(value);
    d.digits.reserve(kExpansionDigits + 1);
    d.digits += text[0];
    d.digits.append(text.substr(2, e - 2));
    int exponent = 0;
    const char* first = text.data() + e + 1;
    if (*first == '+')
        ++first;
    std::from_chars(first, text.data() + text.size(), exponent);
    d.point = exponent + 1;
    return d;
}

bool AllZero(const std::string& digits) {
    return digits.find_first_not_of('0') == std::string::npos;
}

// Keeps the first `keep` digits, rounding half up (away from zero) on the next one.
void RoundDigits(Digits& d, int keep) {
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (!up)
        return;
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9')
        d.digits[i--] = '0';
    if (i >= 0) {
        ++d.digits[i];
        return;
    }
    d.digits.insert(d.digits.begin(), '1');
    ++d.point;
}

// The digit worth 10^(point - 1 - index); places outside the stored digits are zeros.
char DigitAt(const Digits& d, int index) {
    if (index < 0 || index >= static_cast<int>(d.digits.size()))
        return '0';
    return d.digits[index];
}

QString DigitRange(const Digits& d, int from, int to) {
    QString text;
    text.reserve(std::max(0, to - from));
    for (int i = from; i < to; ++i)
        text += QLatin1Char(DigitAt(d, i));
    return text;
}

void TrimTrailingZeros(QString& text, int keep) {
    qsizetype size = text.size();
    while (size > keep && text[size - 1] == u'0')
        --size;
    text.truncate(size);
}

QString NonFiniteText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString WithSign(const Digits& d, const QString& body) {
    if (d.negative && !AllZero(d.digits))
        return QLatin1Char('-') + body;
    return body;
}

QString GeneralText(double value, QChar separator) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    if (value == 0)
        return QStringLiteral("0");
    Digits d = Expand(value);
    RoundDigits(d, kGeneralDigits);
    QString mantissa = QString::fromLatin1(d.digits);
    TrimTrailingZeros(mantissa, 1);
    if (d.point >= -3 && d.point <= kGeneralDigits) {
        const QString integer = d.point > 0 ? DigitRange(d, 0, d.point) : QStringLiteral("0");
        const QString fraction = DigitRange(d, d.point, static_cast<int>(mantissa.size()));
        const QString body = fraction.isEmpty() ? integer : integer + separator + fraction;
        return WithSign(d, body);
    }
    QString body = mantissa.left(1);
    if (mantissa.size() > 1)
        body += separator + mantissa.mid(1);
    body += QLatin1Char('E') + QString::number(d.point - 1);
    return WithSign(d, body);
}

// What a FormatFloat mask asks for.
struct MaskLayout {
    int intPlaces = 0; // '0'/'#' before the point
    int minInt = 0;    // integer digits always written: from the first '0' before the point on
    int decPlaces = 0; // '0'/'#' after the point
    int minDec = 0;    // decimals always written: up to the last '0' after the point
    bool scientific = false;
    bool plusSign = false; // "E+" writes the sign of positive exponents too, "E-" only a minus
    int expDigits = 0;     // minimum width of the exponent
};

bool IsExponentAt(const QString& mask, qsizetype i) {
    return (mask[i] == u'E' || mask[i] == u'e') && i + 1 < mask.size() &&
           (mask[i + 1] == u'+' || mask[i + 1] == u'-');
}

MaskLayout ParseMask(const QString& mask) {
    MaskLayout layout;
    bool afterPoint = false;
    int firstIntZero = -1;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (IsExponentAt(mask, i)) {
            layout.scientific = true;
            layout.plusSign = mask[i + 1] == u'+';
            for (qsizetype j = i + 2; j < mask.size() && mask[j] == u'0'; ++j)
                ++layout.expDigits;
            break;
        }
        if (c == u'.') {
            afterPoint = true;
            continue;
        }
        if (c != u'0' && c != u'#')
            continue;
        if (afterPoint) {
            ++layout.decPlaces;
            if (c == u'0')
                layout.minDec = layout.decPlaces;
            continue;
        }
        if (c == u'0' && firstIntZero < 0)
            firstIntZero = layout.intPlaces;
        ++layout.intPlaces;
    }
    layout.minInt = firstIntZero < 0 ? 0 : layout.intPlaces - firstIntZero;
    return layout;
}

QString JoinParts(const QString& integer, QString fraction, int minDec, QChar separator) {
    TrimTrailingZeros(fraction, minDec);
    return fraction.isEmpty() ? integer : integer + separator + fraction;
}

QString FormatFixedMask(const MaskLayout& layout, double value, QChar separator) {
    Digits d = Expand(value);
    RoundDigits(d, d.point + layout.decPlaces);
    QString integer = d.point > 0 ? DigitRange(d, 0, d.point) : QString();
    qsizetype leadingZeros = 0;
    while (leadingZeros < integer.size() && integer[leadingZeros] == u'0')
        ++leadingZeros;
    integer.remove(0, leadingZeros);
    if (integer.size() < layout.minInt)
        integer = QString(layout.minInt - integer.size(), u'0') + integer;
    const QString fraction = DigitRange(d, d.point, d.point + layout.decPlaces);
    return WithSign(d, JoinParts(integer, fraction, layout.minDec, separator));
}

QString ExponentText(int exponent, const MaskLayout& layout) {
    QString digits = QString::number(std::abs(exponent));
    if (digits.size() < layout.expDigits)
        digits = QString(layout.expDigits - digits.size(), u'0') + digits;
    if (exponent < 0)
        return QLatin1Char('-') + digits;
    return layout.plusSign ? QLatin1Char('+') + digits : digits;
}

QString FormatScientificMask(const MaskLayout& layout, double value, QChar separator) {
    Digits d = Expand(value);
    const int significant = layout.intPlaces + layout.decPlaces;
    int exponent = 0;
    if (!AllZero(d.digits)) {
        RoundDigits(d, significant);
        exponent = d.point - layout.intPlaces;
    }
    const QString integer = DigitRange(d, 0, layout.intPlaces);
    const QString fraction = DigitRange(d, layout.intPlaces, significant);
    const QString body = JoinParts(integer, fraction, layout.minDec, separator);
    return WithSign(d, body + QLatin1Char('E') + ExponentText(exponent, layout));
}

QString FixedDecimals(double value, int digits, QChar separator) {
    if (!std::isfinite(value) || std::fabs(value) >= kFixedLimit)
        return GeneralText(value, separator);
    MaskLayout layout;
    layout.minInt = 1;
    layout.decPlaces = layout.minDec = std::max(0, digits);
    return FormatFixedMask(layout, value, separator);
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A number text checked against the StrToFloat grammar, rewritten in ASCII for std::from_chars.
struct NumberText {
    std::string ascii;
    long long exponent = 0;  // the written exponent, saturated far beyond the double range
    int integerDigits = 0;   // digits before the point, leading zeros not counted
    int zerosAfterPoint = 0; // zeros right after the point before the first other digit (no integer digits)
};

// Reads the digits of the mantissa starting at i; false when there is none at all.
bool ReadMantissa(const QString& text, qsizetype& i, qsizetype end, NumberText& number) {
    bool point = false;
    bool significant = false;
    int digits = 0;
    for (; i < end; ++i) {
        const QChar c = text[i];
        if (c == u'.' && !point) {
            point = true;
            number.ascii += '.';
            continue;
        }
        if (!IsDigit(c))
            break;
        ++digits;
        number.ascii += static_cast<char>(c.unicode());
        significant = significant || c != u'0';
        if (!point && significant)
            ++number.integerDigits;
        if (point && !significant && number.integerDigits == 0)
            ++number.zerosAfterPoint;
    }
    return digits > 0;
}

bool ReadExponent(const QString& text, qsizetype& i, qsizetype end, NumberText& number) {
    if (i == end || (text[i] != u'e' && text[i] != u'E'))
        return true;
    ++i;
    bool negative = false;
    if (i < end && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    const qsizetype first = i;
    for (; i < end && IsDigit(text[i]); ++i)
        number.exponent = std::min(number.exponent * 10 + (text[i].unicode() - u'0'), 1'000'000'000LL);
    if (i == first)
        return false;
    if (negative)
        number.exponent = -number.exponent;
    number.ascii += 'e' + std::to_string(number.exponent);
    return true;
}

std::optional<NumberText> ScanNumber(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    NumberText number;
    qsizetype i = begin;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            number.ascii += '-';
        ++i;
    }
    if (!ReadMantissa(text, i, end, number) || !ReadExponent(text, i, end, number) || i != end)
        return std::nullopt;
    return number;
}

// Whether a text from_chars found out of range lies below the smallest double (rather than above the
// largest): its decimal magnitude is then negative.
bool Underflows(const NumberText& number) {
    const long long magnitude = number.integerDigits > 0 ? number.exponent + number.integerDigits
                                                         : number.exponent - number.zerosAfterPoint;
    return magnitude < 0;
}

} // namespace

QChar DecimalSeparator() {
    const char16_t forced = separatorOverride.load(std::memory_order_relaxed);
    if (forced != 0)
        return QChar(forced);
    // The locale is fixed for the life of the process, and parsers ask for it on every number.
    static const QChar system = [] {
        const QString point = QLocale::system().decimalPoint();
        return point.isEmpty() ? QChar(u'.') : point.front();
    }();
    return system;
}

QChar ShotFileDecimalSeparator() {
    const QChar separator = DecimalSeparator();
    return separator == u',' ? separator : QChar(u'.');
}

void SetDecimalSeparatorOverride(std::optional<QChar> separator) {
    separatorOverride.store(separator ? separator->unicode() : char16_t{0}, std::memory_order_relaxed);
}

QString FormatFloat(const QString& mask, double value) {
    return FormatFloat(mask, value, DecimalSeparator());
}

QString FormatFloat(const QString& mask, double value, QChar separator) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    const MaskLayout layout = ParseMask(mask);
    if (layout.scientific)
        return FormatScientificMask(layout, value, separator);
    // A mask without placeholders, or a value with more integer digits than the expansion holds, falls back
    // to the general format.
    if (layout.intPlaces + layout.decPlaces == 0 || std::fabs(value) >= kFixedLimit)
        return GeneralText(value, separator);
    return FormatFixedMask(layout, value, separator);
}

QString FloatToStrFFixed(double value, int digits) {
    return FixedDecimals(value, digits, DecimalSeparator());
}

QString FloatToStrFFixed(double value, int digits, QChar separator) {
    return FixedDecimals(value, digits, separator);
}

QString FloatToStrFGeneral(double value) {
    return GeneralText(value, QChar(u'.'));
}

bool StrToFloat(const QString& text, double& value) {
    const std::optional<NumberText> number = ScanNumber(text);
    if (!number)
        return false;
    const char* first = number->ascii.data();
    const char* last = first + number->ascii.size();
    double result = 0;
    const auto [ptr, error] = std::from_chars(first, last, result);
    if (error == std::errc::result_out_of_range && Underflows(*number)) {
        value = number->ascii.front() == '-' ? -0.0 : 0.0;
        return true;
    }
    if (error != std::errc() || ptr != last || !std::isfinite(result))
        return false;
    value = result;
    return true;
}
