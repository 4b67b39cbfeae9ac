// Arbitrary bytes through ReadShotMarker.
#include "fuzz_import_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzReader(ReadShotMarker, data, size, "shotslog.csv");
}
