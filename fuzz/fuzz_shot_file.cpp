// Arbitrary shot file bytes through decoding, line splitting, both velocity column rules and the value step.
#include "core/number_format.h"
#include "files/shot_load.h"
#include "fuzz_support.h"

#include <cmath>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

void CheckTexts(const QStringList& texts) {
    for (const QString& text : texts) {
        FUZZ_CHECK(!text.isEmpty() && IsTrimmedText(text));
        double value = 0;
        FUZZ_CHECK(ParseNumberLenient(text, value) && std::isfinite(value));
    }
    const QList<double> values = SeriesValuesFromTexts(texts);
    FUZZ_CHECK(values.size() <= texts.size());
    for (double value : values)
        FUZZ_CHECK(std::isfinite(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString text;
    if (!DecodeShotFileText(bytes, text))
        return 0;
    // Accepted bytes are UTF-8: encoding the text again gives them back, less the byte order mark.
    FUZZ_CHECK(text.toUtf8() == (bytes.startsWith(kBom) ? bytes.mid(kBom.size()) : bytes));

    const QStringList lines = SplitShotFileLines(text);
    for (const QString& line : lines)
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
    FUZZ_CHECK(lines.size() <= text.size());

    const QStringList txt = ExtractVelocityTexts(lines, false);
    const QStringList csv = ExtractVelocityTexts(lines, true);
    FUZZ_CHECK(txt.size() <= lines.size() && csv.size() <= lines.size());
    CheckTexts(txt);
    CheckTexts(csv);
    ReadMemoValues(lines);
    return 0;
}
