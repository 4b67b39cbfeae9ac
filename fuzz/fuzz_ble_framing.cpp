// Bluetooth LE framing over a sequence of notification payloads, some arriving while intake is paused.
#include "fuzz_support.h"
#include "links/meter_protocol.h"

#include <QRegularExpression>

namespace {

bool IsHexDump(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-F]{2}( [0-9A-F]{2})*$"));
    return pattern.match(text).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    QString buffer;
    bool paused = false;
    const auto push = [&paused](const QString& line) {
        FUZZ_CHECK(!paused);
        FUZZ_CHECK(!line.isEmpty() && IsTrimmedText(line));
        FUZZ_CHECK(!line.contains(u'\n') && !line.contains(u'\r'));
    };
    const auto log = [](const QString& line) { FUZZ_CHECK(IsHexDump(line)); };
    while (in.remaining_bytes() > 0) {
        paused = in.ConsumeIntegralInRange<int>(0, 15) == 0;
        const QByteArray payload = ConsumeByteArray(in, 64);
        FrameBlePayload(payload, buffer, paused, push, log);
        // Only an unfinished line waits for the next payload.
        FUZZ_CHECK(!buffer.contains(u'\n') && !buffer.contains(u'\r'));
        FUZZ_CHECK(!paused || buffer.isEmpty());
    }
    return 0;
}
