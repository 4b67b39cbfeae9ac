// What every device file reader must hold to on any bytes: a refusal with no strings, or strings of real
// shots.
#pragma once

#include "files/import.h"
#include "fuzz_support.h"

#include <cmath>

inline void CheckImport(const ImportResult& result, qsizetype maxShots) {
    FUZZ_CHECK(!result.readerName.isEmpty());
    if (!result.ok()) {
        FUZZ_CHECK(result.strings.isEmpty());
        return;
    }
    qsizetype shots = 0;
    for (const ImportedString& string : result.strings) {
        for (double mps : string.velocitiesMps)
            FUZZ_CHECK(std::isfinite(mps) && mps > 0 && mps <= 5000);
        FUZZ_CHECK(string.times.isEmpty() || string.times.size() == string.velocitiesMps.size());
        for (const QTime& time : string.times)
            FUZZ_CHECK(time.isValid());
        FUZZ_CHECK(string.missedSkipped >= 0 && string.sightersSkipped >= 0);
        FUZZ_CHECK(!string.weightGrains || std::isfinite(*string.weightGrains));
        shots += string.velocitiesMps.size() + string.missedSkipped + string.sightersSkipped;
    }
    FUZZ_CHECK(shots <= maxShots);
}

// Every shot needs bytes of its own; more shots than that would mean invented data. Compressed workbooks may
// hold up to deflate's ratio (about 1032:1) more.
inline qsizetype MaxShots(qsizetype inputSize, bool compressed) {
    return compressed ? inputSize * 1100 : inputSize;
}

// The whole input as one file for `read`, with and without sighters.
template <typename Reader>
int FuzzReader(Reader read, const uint8_t* data, size_t size, const char* fileName, bool compressed = false) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype maxShots = MaxShots(bytes.size(), compressed);
    CheckImport(read(bytes, QString::fromLatin1(fileName), ImportOptions{}), maxShots);
    ImportOptions sighters;
    sighters.includeSighters = true;
    CheckImport(read(bytes, QString::fromLatin1(fileName), sighters), maxShots);
    return 0;
}
