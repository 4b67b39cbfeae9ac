// ParseNumber, ParseNumberLenient and ExtractLastNumber on arbitrary text, checked against the C library's
// strtod.
#include "core/number_format.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr qsizetype kMaxNumberText = 62;

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// strtod in the C locale reads the accepted grammar the same way; both round correctly, so the values agree.
void CheckAgainstStrtod(const QString& text, double value) {
    QString copy = text;
    copy.replace(u',', u'.');
    const std::string ascii = copy.trimmed().toStdString();
    char* end = nullptr;
    const double expected = std::strtod(ascii.c_str(), &end);
    FUZZ_CHECK(end == ascii.c_str() + ascii.size());
    FUZZ_CHECK(value == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const QString text = RemainingText(in);

    double value = 0;
    const bool strict = ParseNumber(text, value);
    if (strict) {
        FUZZ_CHECK(std::isfinite(value));
        CheckAgainstStrtod(text, value);
        double lenient = 0;
        FUZZ_CHECK(ParseNumberLenient(text, lenient) && lenient == value);
    }

    double lenient = 0;
    if (ParseNumberLenient(text, lenient))
        FUZZ_CHECK(std::isfinite(lenient));

    const std::optional<QString> last = ExtractLastNumber(text);
    if (last) {
        FUZZ_CHECK(!last->isEmpty() && IsDigit(last->back()));
        FUZZ_CHECK(text.contains(*last));
        // What ExtractLastNumber cuts out is always a number, unless it is too long to be taken for one.
        double number = 0;
        if (last->size() <= kMaxNumberText)
            FUZZ_CHECK(ParseNumber(*last, number));
    }
    const QString stripped = StripControlChars(text);
    for (QChar c : stripped)
        FUZZ_CHECK(c.unicode() >= 0x20 || c == u'\t');
    return 0;
}
