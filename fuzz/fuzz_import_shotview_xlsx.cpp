// Arbitrary bytes through ReadShotViewXlsx.
#include "fuzz_import_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzReader(ReadShotViewXlsx, data, size, "sessions.xlsx", true);
}
