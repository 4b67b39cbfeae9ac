// Arbitrary bytes through ReadLabRadar.
#include "fuzz_import_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzReader(ReadLabRadar, data, size, "Report.csv");
}
