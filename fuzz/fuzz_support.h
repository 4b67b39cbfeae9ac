// Helpers shared by the fuzz targets: turning fuzz bytes into texts and failing loudly on a broken invariant.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

// A broken invariant aborts, so libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "Invariant broken at %s:%d: %s\n", __FILE__, __LINE__, #condition);         \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

// Bytes as text three ways, so both well-formed text and lone surrogates or stray high bytes reach the
// parsers.
inline QString TextFromBytes(const QByteArray& bytes, uint8_t mode) {
    switch (mode % 3) {
    case 0:
        return QString::fromUtf8(bytes);
    case 1:
        return QString::fromLatin1(bytes);
    default:
        return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    }
}

inline QByteArray ConsumeByteArray(FuzzedDataProvider& in, size_t maxBytes) {
    const std::string bytes = in.ConsumeRandomLengthString(maxBytes);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

inline QString ConsumeText(FuzzedDataProvider& in, size_t maxBytes) {
    const uint8_t mode = in.ConsumeIntegral<uint8_t>();
    return TextFromBytes(ConsumeByteArray(in, maxBytes), mode);
}

inline QString RemainingText(FuzzedDataProvider& in) {
    const uint8_t mode = in.ConsumeIntegral<uint8_t>();
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    return TextFromBytes(QByteArray(bytes.data(), qsizetype(bytes.size())), mode);
}

// Every character up to U+0020 counts as blank at the ends of the protocol's and the files' texts.
inline bool IsTrimmedText(const QString& text) {
    return text.isEmpty() || (text.front().unicode() > 0x20 && text.back().unicode() > 0x20);
}
