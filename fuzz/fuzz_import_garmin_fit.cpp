// Arbitrary bytes through ReadGarminFit.
#include "fuzz_import_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzReader(ReadGarminFit, data, size, "shots.fit");
}
