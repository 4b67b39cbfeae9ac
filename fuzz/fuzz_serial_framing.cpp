// Serial framing fed in random chunks, each line through the value phase with a timing taken from the input.
#include "core/number_format.h"
#include "fuzz_support.h"
#include "links/meter_protocol.h"

#include <QStringList>
#include <cmath>

namespace {

// The display-to-m/s factors of the velocity units.
constexpr double kFactors[] = {1.0, 0.3048, 1 / 3.6, 0.44704};

// Settings as LoadMeterTiming hands them over: positive, finite clock and gate, any count offset.
MeterTiming ConsumeTiming(FuzzedDataProvider& in) {
    MeterTiming timing;
    timing.enabled = in.ConsumeBool();
    timing.countOffset = in.ConsumeIntegral<int>();
    timing.clockHz = in.ConsumeFloatingPointInRange<double>(1e-3, 1e12);
    timing.gateMetres = in.ConsumeFloatingPointInRange<double>(1e-6, 1e3);
    return timing;
}

QStringList FrameAll(const QByteArray& bytes, const std::vector<size_t>& chunkSizes) {
    QStringList lines;
    SerialFramer framer([&lines](const QString& line) { lines.append(line); });
    qsizetype pos = 0;
    for (size_t chunk : chunkSizes) {
        const qsizetype size = std::min<qsizetype>(qsizetype(chunk), bytes.size() - pos);
        framer.feed(bytes.constData() + pos, size);
        pos += size;
    }
    framer.feed(bytes.constData() + pos, bytes.size() - pos);
    framer.discard();
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const MeterTiming timing = ConsumeTiming(in);
    const double factor = kFactors[in.ConsumeIntegralInRange<size_t>(0, std::size(kFactors) - 1)];
    std::vector<size_t> chunkSizes(in.ConsumeIntegralInRange<size_t>(0, 16));
    for (size_t& chunk : chunkSizes)
        chunk = in.ConsumeIntegralInRange<size_t>(0, 40);
    const QByteArray bytes = ConsumeByteArray(in, 4096);

    const QStringList lines = FrameAll(bytes, chunkSizes);
    // However the bytes arrive, the same lines come out.
    FUZZ_CHECK(lines == FrameAll(bytes, {}));
    for (const QString& line : lines) {
        FUZZ_CHECK(!line.contains(u'\n') && !line.contains(u'\r'));
        // Either a velocity above zero or, for a line that is not blank, the reason for the log.
        const MeterVerdict verdict = ReadMeterLine(line, timing, factor);
        if (verdict.velocity)
            FUZZ_CHECK(std::isfinite(*verdict.velocity) && *verdict.velocity > 0 &&
                       verdict.refusal.isEmpty());
        else
            FUZZ_CHECK(verdict.refusal.isEmpty() == StripControlChars(line).trimmed().isEmpty());
    }
    return 0;
}
