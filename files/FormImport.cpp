// Other chronographs' files in the window: the reader, the question which string to take, and LOAD of them.
#include "app/TForm1.h"
#include "files/import_load.h"

#include <QLabel>

DeviceStrings TForm1::ChooseDeviceStrings(const QString& path, const QString& caption) {
    DeviceStrings device;
    const std::optional<ImportResult> read = ReadDeviceFile(path);
    if (!read)
        return device;
    device.deviceFile = true;
    if (!read->ok()) {
        prompts().showMessage(this, read->error);
        return device;
    }
    if (read->strings.size() <= 1) {
        device.chosen = *read;
        return device;
    }
    const StringChoiceQuestion question{caption + QStringLiteral(": ") + read->readerName,
                                        VelocityCaption(Units()), StringChoiceRows(*read, Units())};
    if (const std::optional<int> choice = prompts().chooseString(this, question))
        device.chosen = ChosenStrings(*read, *choice);
    return device;
}

bool TForm1::LoadDeviceFile(const QString& path) {
    const DeviceStrings device = ChooseDeviceStrings(path, QStringLiteral("LOAD"));
    if (!device.deviceFile)
        return false;
    if (!device.chosen)
        return true;
    const ImportResult& chosen = *device.chosen;
    const QStringList texts = DisplayVelocityTexts(chosen, Units());
    if (texts.isEmpty()) {
        Label20->setText(ImportLoadStatusText(chosen, false, 0));
        return true;
    }
    AddLoadedTexts(texts, ShotDateTimes(chosen), [&chosen](bool filtered, qsizetype added, qsizetype) {
        return ImportLoadStatusText(chosen, filtered, added);
    });
    return true;
}
