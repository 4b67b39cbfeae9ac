// Arbitrary bytes through ReadShotViewXls (FreeXL underneath).
#include "fuzz_import_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzReader(ReadShotViewXls, data, size, "sessions.xls");
}
