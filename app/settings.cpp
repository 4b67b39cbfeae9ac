#include "app/settings.h"
#include "app/settings_keys.h"

#include "core/rtl_format.h"

#include <QDir>
#include <QStringList>

namespace {

const QStringList StyleNames = {QStringLiteral("Glow"), QStringLiteral("Charcoal Dark Slate"),
                                QStringLiteral("Tablet Dark"), QStringLiteral("Sapphire Kamri"),
                                QStringLiteral("Windows")};

QString Flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Every key of a new file, section by section, in the order the file lists them.
QList<IniWrite> DefaultSettings() {
    const QString s = IniSection::Settings;
    return {
        {s, "Style", "1"},
        {s, "TXT", "0"},
        {s, "Multiplier", FloatToStrFGeneral(1.0)},
        {s, "MultiplierG", "1.0"},
        {s, "CheckBoxScroll", "1"},
        {s, "ComPort", ""},
        {s, "OpenCom", ""},
        {s, "CheckBoxAuto", "0"},
        {s, "CheckBoxAuto50", "0"},
        {s, "CNV", "0"},
        {s, "useKmh", "0"},
        {s, "LabelVi", "0#"},
        {s, "LabelVG", "0#"},
        {s, "LabelE", "00"},
        {s, "ChartType", "0"},
        {s, "ChartColor", "1"},
        {s, "ChartLineWidth", "1"},
        {s, "ChartMarkerSize", "5"},
        {s, "ChartBarWidth", "35"},
        {s, "CheckBoxBTAuto", "0"},
        {s, "MU", "10"},
        {s, "FREQ", "0"},
        {s, "GATE", "0"},
        {s, "A", "0"},
        {IniSection::Ble, "Last", ""},
        {IniSection::Ble, "BLEP", "1"},
        {IniSection::Filter, "Filter", "0"},
        {IniSection::Filter, "Shots", "S(~)"},
        {IniSection::Filter, "Velocity", "V(~)"},
        {IniSection::ShotFiles, "Folder", "./MYSHOTS"},
        {IniSection::ShotFiles, "FileName", "Velora_$"},
        {IniSection::ShotFiles, "INDEX", "001"},
        {"IMG", "Folder", "./IMG"},
        {"IMG", "FileName", "Stat%_$"},
        {"IMG", "INDEX", "001"},
        {"AUTOSAVE", "AUT", "0"},
        {"AUTOSAVE", "Folder", "./AUTOSAVE"},
        {"AUTOSAVE", "FileName", "Velora_$"},
        {"AUTOSAVE", "INDEX", "001"},
    };
}

// The keys that files of older versions may lack, with the value each gets, in the order they are added.
QList<IniWrite> StartupKeys() {
    const QString s = IniSection::Settings;
    return {
        {s, "CNV", "0"},      {s, "useKmh", "0"},  {s, "LabelVi", "0#"},
        {s, "LabelVG", "0#"}, {s, "LabelE", "00"}, {IniSection::Ble, "BLEP", "1"},
        {s, "OpenCom", ""},
    };
}

} // namespace

QString SettingsPathFor(const QString& executableDir, const QString& executableBaseName) {
    return QDir(executableDir).filePath(executableBaseName + QStringLiteral(".ini"));
}

void WriteDefaultSettings(IniFile& ini) {
    if (ini.exists())
        return;
    ini.writeMany(DefaultSettings());
}

void AddMissingStartupKeys(IniFile& ini) {
    if (!ini.exists())
        return;
    QList<IniWrite> missing;
    for (const IniWrite& write : StartupKeys()) {
        if (!ini.keyExists(write.section, write.key))
            missing.append(write);
    }
    if (!missing.isEmpty())
        ini.writeMany(missing);
}

void EraseMarkerSection(IniFile& ini) {
    if (ini.exists())
        ini.eraseSection(IniSection::Markers);
}

QString StyleNameForSetting(int style) {
    if (style < 0 || style >= StyleNames.size())
        return StyleNames.front();
    return StyleNames[style];
}

int StyleSettingForName(const QString& name) {
    const qsizetype index = StyleNames.indexOf(name);
    return index < 0 ? 0 : int(index);
}

int ReadStyleSetting(const IniFile& ini) {
    if (!ini.exists())
        return 1;
    return ini.readInteger(IniSection::Settings, QStringLiteral("Style"), 1);
}

void WriteCloseSettings(IniFile& ini, const CloseSettings& values) {
    const QString s = IniSection::Settings;
    ini.writeInteger(s, QStringLiteral("Style"), values.style);
    QList<IniWrite> writes = {
        {s, "Multiplier", values.multiplier},
        {s, "MultiplierG", FloatToStrFGeneral(values.multiplierGrams)},
        {s, "ComPort", values.comPort},
        {s, "CheckBoxScroll", Flag(values.checkBoxScroll)},
        {s, "CheckBoxAuto", Flag(values.checkBoxAuto)},
        {s, "CheckBoxAuto50", Flag(values.checkBoxAuto50)},
    };
    if (values.checkBoxBTAuto)
        writes.append({s, "CheckBoxBTAuto", Flag(*values.checkBoxBTAuto)});
    writes.append({IniSection::Ble, "BLEP", Flag(values.blep)});
    writes.append({s, "MU", QString::number(values.mu)});
    ini.writeMany(writes);
}

int MuValue(bool metric, bool mix) {
    return (metric ? 10 : 0) + (mix ? 1 : 0);
}
