// ExpandNamePattern and CleanFileName as BuildOutputPath uses them, with pattern, index and tag from the
// input: the file stays in its folder.
#include "files/naming.h"
#include "fuzz_support.h"

#include <QDir>

namespace {

constexpr const char* kSections[] = {"TXTCSV", "AUTOSAVE", "IMG"};
constexpr const char* kExtensions[] = {".txt", ".csv", ".jpg"};

bool HasControlChar(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x20)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const QString section = QString::fromLatin1(kSections[in.ConsumeIntegralInRange<size_t>(0, 2)]);
    const QString extension = QString::fromLatin1(kExtensions[in.ConsumeIntegralInRange<size_t>(0, 2)]);
    const QString indexText = ConsumeText(in, 24);
    const QString tag = ConsumeText(in, 24);
    const QString pattern = RemainingText(in);

    const QString fallback = ExpandNamePattern(DefaultPatternFor(section), indexText, tag);
    const QString name = CleanFileName(ExpandNamePattern(pattern, indexText, tag), fallback);
    FUZZ_CHECK(!name.isEmpty());
    FUZZ_CHECK(!name.contains(u'/') && !name.contains(u'\\') && !HasControlChar(name));
    FUZZ_CHECK(name != u"." && name != u"..");
    FUZZ_CHECK(!name.endsWith(u'.') && !name.endsWith(u' '));

    const QString folder = QStringLiteral("/tmp/velora-out/");
    const QString path = QDir::cleanPath(folder + name + extension);
    FUZZ_CHECK(path.startsWith(folder));
    FUZZ_CHECK(!path.mid(folder.size()).contains(u'/'));
    return 0;
}
