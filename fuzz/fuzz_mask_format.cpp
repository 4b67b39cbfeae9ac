// The mask formatters: read-out masks stay within the read-out's width, and FormatFloat with any mask of the
// supported characters writes a number that reads back within its rounding.
#include "core/number_format.h"
#include "core/rtl_format.h"
#include "fuzz_support.h"

#include <cmath>

namespace {

constexpr qsizetype kFittedLimit = 15;

QString ConsumeMask(FuzzedDataProvider& in, const char* alphabet, size_t alphabetSize, size_t maxLength) {
    QString mask;
    const size_t length = in.ConsumeIntegralInRange<size_t>(0, maxLength);
    for (size_t i = 0; i < length; ++i)
        mask += QLatin1Char(alphabet[in.ConsumeIntegralInRange<size_t>(0, alphabetSize - 1)]);
    return mask;
}

// Values of every size: plain doubles, and mantissa times a power of ten around the limits of the formats.
double ConsumeValue(FuzzedDataProvider& in) {
    if (in.ConsumeBool())
        return in.ConsumeFloatingPoint<double>();
    const double mantissa = in.ConsumeFloatingPointInRange<double>(-10, 10);
    return mantissa * std::pow(10.0, in.ConsumeIntegralInRange<int>(-30, 30));
}

struct FixedMask {
    bool scientific = false;
    int placeholders = 0;
    int decimals = 0;
};

FixedMask ReadMask(const QString& mask) {
    FixedMask result;
    bool afterPoint = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if ((c == u'E' || c == u'e') && i + 1 < mask.size() && (mask[i + 1] == u'+' || mask[i + 1] == u'-')) {
            result.scientific = true;
            return result;
        }
        afterPoint = afterPoint || c == u'.';
        if (c == u'0' || c == u'#') {
            ++result.placeholders;
            result.decimals += afterPoint ? 1 : 0;
        }
    }
    return result;
}

// A fixed mask rounds at its last decimal place: the text read again lies within half a unit of that place.
void CheckFixed(const QString& mask, double x) {
    const FixedMask layout = ReadMask(mask);
    if (layout.scientific || layout.placeholders == 0 || std::fabs(x) >= 1e18)
        return;
    const QString text = FormatFloat(mask, x, QChar(u'.'));
    double back = 0;
    // "#" masks write nothing at all for zero.
    FUZZ_CHECK(text.isEmpty() ? std::fabs(x) < 1 : StrToFloat(text, back));
    const double tolerance = 0.5 * std::pow(10.0, -layout.decimals) * (1 + 1e-9) + std::fabs(x) * 1e-15;
    FUZZ_CHECK(std::fabs(back - x) <= tolerance);
}

void CheckFitted(const QString& mask, double x) {
    const QString text = FormatFitted(mask, x);
    FUZZ_CHECK(!std::isfinite(x) || text.size() < kFittedLimit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    static const char readoutAlphabet[] = {'0', '#'};
    static const char maskAlphabet[] = {'0', '#', '.', 'E', 'e', '+', '-', '0', '#'};
    const double x = ConsumeValue(in);

    const QString readoutMask = ConsumeMask(in, readoutAlphabet, sizeof readoutAlphabet, 16);
    CheckFitted(readoutMask, x);
    CheckFitted(SanitizeMask(ConsumeText(in, 16), QStringLiteral("0#")), x);
    FormatWithMask(readoutMask, x, in.ConsumeBool());
    FormatCount(x);
    FormatPowerFactorAverage(x, in.ConsumeBool());

    const QString mask = ConsumeMask(in, maskAlphabet, sizeof maskAlphabet, 40);
    FormatFloat(mask, x);
    CheckFixed(mask, x);
    FloatToStrFGeneral(x);
    FloatToStrFFixed(x, in.ConsumeIntegralInRange<int>(-2, 20));
    return 0;
}
