// Arbitrary bytes through the detection and the reader it picks, under each kind of file name.
#include "fuzz_import_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* name : {"shots.csv", "shots.txt", "shots.fit", "shots.xlsx", "shots"}) {
        const ImportReader reader = DetectImportReader(bytes, QString::fromLatin1(name));
        FUZZ_CHECK(!ImportReaderName(reader).isEmpty());
        const ImportResult result = ReadShotStrings(bytes, QString::fromLatin1(name));
        CheckImport(result, MaxShots(bytes.size(), reader == ImportReader::ShotViewXlsx));
        const bool device = reader != ImportReader::VeloraFile && reader != ImportReader::PlainText &&
                            reader != ImportReader::Unknown;
        FUZZ_CHECK(device || !result.ok());
    }
    return 0;
}
