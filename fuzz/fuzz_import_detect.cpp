// Arbitrary bytes through the detection and the reader it picks, and through the one way every shot file is
// read, under each kind of file name.
#include "core/number_format.h"
#include "files/shot_load.h"
#include "fuzz_import_support.h"

namespace {

// Read, refused with a reason, or not read with a reason: never two of them, never without a word.
void CheckLoaded(const LoadedShotFile& file, qsizetype maxShots) {
    FUZZ_CHECK(!(file.ok && file.refused));
    FUZZ_CHECK(file.ok || !file.error.isEmpty());
    FUZZ_CHECK(!file.cancelled);
    if (file.device) {
        FUZZ_CHECK(file.device->ok() == file.ok);
        CheckImport(*file.device, maxShots);
        FUZZ_CHECK(file.velocities.texts.isEmpty());
        return;
    }
    for (const QString& text : file.velocities.texts)
        FUZZ_CHECK(ReadShotValue(text).has_value());
    FUZZ_CHECK(file.times.isEmpty() || file.times.size() == file.velocities.texts.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* name : {"shots.csv", "shots.txt", "shots.fit", "shots.xlsx", "shots.xls", "shots"}) {
        const ImportReader reader = DetectImportReader(bytes, QString::fromLatin1(name));
        FUZZ_CHECK(!ImportReaderName(reader).isEmpty());
        const qsizetype maxShots = MaxShots(bytes.size(), reader == ImportReader::ShotViewXlsx);
        const ImportResult result = ReadShotStrings(bytes, QString::fromLatin1(name));
        CheckImport(result, maxShots);
        const bool device = reader != ImportReader::VeloraFile && reader != ImportReader::PlainText &&
                            reader != ImportReader::Unknown;
        FUZZ_CHECK(device || !result.ok());
        CheckLoaded(ReadShotFileBytes(bytes, QString::fromLatin1(name)), maxShots);
    }
    return 0;
}
