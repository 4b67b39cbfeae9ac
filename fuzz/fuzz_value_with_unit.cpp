// ParseValueWithUnit on arbitrary setting texts ("48 MHz", "0,1 m", ...).
#include "fuzz_support.h"
#include "links/meter_protocol.h"

#include <cmath>

namespace {

bool IsAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const QString text = RemainingText(in);
    double number = 0;
    QString unit;
    if (!ParseValueWithUnit(text, number, unit))
        return 0;
    FUZZ_CHECK(std::isfinite(number));
    FUZZ_CHECK(unit.isEmpty() || IsAsciiLetter(unit.front()));
    FUZZ_CHECK(!unit.contains(u' ') && !unit.contains(u'\t'));
    FUZZ_CHECK(unit == unit.toLower());
    // The number stands in front of the first letter, so the text up to there read again gives it back.
    qsizetype letter = 0;
    while (letter < text.size() && !IsAsciiLetter(text[letter]))
        ++letter;
    double again = 0;
    QString noUnit;
    FUZZ_CHECK(ParseValueWithUnit(text.left(letter), again, noUnit) && again == number && noUnit.isEmpty());
    return 0;
}
