#include "files/naming.h"

#include "support/file_bytes.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class NamingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        QDir(temp.path()).mkpath("app");
        locations = {temp.filePath("app"), temp.filePath("docs")};
    }

    QString App(const QString& relative = QString()) const { return temp.filePath("app/" + relative); }
    QString Docs(const QString& relative = QString()) const { return temp.filePath("docs/" + relative); }

    IniFile WriteIni(const QByteArray& content) {
        WriteFileBytes(App("velora.ini"), content);
        return IniFile(App("velora.ini"));
    }

    QTemporaryDir temp;
    FileLocations locations;
};

TEST(NamingText, WithTrailingDelimiter) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"  ", ""},
        {"/data", "/data/"},
        {"/data/", "/data/"},
        {"C:\\x\\", "C:\\x\\"},
        {" /data \t", "/data/"},
        {"rel", "rel/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithTrailingDelimiter(c.text), QString(c.expected)) << c.text;
}

TEST_F(NamingTest, ResolveFolderForms) {
    const QString app = App();
    const QString docs = Docs();
    const struct {
        const char* text;
        QString expected;
    } cases[] = {
        {"/srv/shots", "/srv/shots/"},
        {"//server/share", "//server/share/"},
        {"Shots", app + "Shots/"},
        {"./Shots", app + "Shots/"},
        {".\\Shots", app + "Shots/"},
        {"./", app},
        {".\\", app},
        {"sub\\dir", app + "sub/dir/"},
        {"\\Shots", app + "Shots/"},
        {"\\\\server\\share", "//server/share/"},
        {".", docs},
        {"", docs},
        {"  Shots  ", app + "Shots/"},
        {"../up", app + "../up/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveFolder(c.text, locations), c.expected) << c.text;
}

TEST(NamingText, ExpandNamePattern) {
    const struct {
        const char* pattern;
        const char* index;
        const char* tag;
        const char* expected;
    } cases[] = {
        {"Velora_$", "001", "", "Velora_001"},
        {"Velora_$", "", "", "Velora"},
        {"Run_$", "", "", "Run"},
        {"Run$", "", "", "Run"},
        {"a-$-b", "", "", "ab"},
        {"a__$__b", "", "", "a__b"},
        {"$", "", "", ""},
        {"Stat%_$", "004", "CMP", "StatCMP_004"},
        {"Stat%_$", "004", "", "Stat_004"},
        {"%%$$", "7", "SYM", "SYM%7$"},
        {"Run", "005", "", "Run"},
        {"Run_$", " 01", "", "Run_ 01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandNamePattern(c.pattern, c.index, c.tag), QString(c.expected)) << c.pattern;
}

TEST(NamingText, CleanFileNameKeepsNamesInsideTheFolder) {
    const struct {
        QString name;
        const char* fallback;
        const char* expected;
    } cases[] = {
        {"a:b?c", "F", "a_b_c"},
        {"x\"*/<>|\\y", "F", "x_______y"},
        {QString("a") + QChar(1) + "b" + QChar(0x1F) + "c", "F", "a_b_c"},
        {"...", "Velora", "Velora"},
        {"..", "Velora", "Velora"},
        {"  name. . ", "F", "name"},
        {"../../etc/passwd", "F", ".._.._etc_passwd"},
        {"   ", "Stat", "Stat"},
        {"...", "Velora_a/b", "Velora_a_b"},
        {QString::fromUtf8("Zielony łuk"), "F", "Zielony łuk"},
    };
    for (const auto& c : cases) {
        const QString cleaned = CleanFileName(c.name, c.fallback);
        EXPECT_EQ(cleaned, QString::fromUtf8(c.expected)) << c.name.toStdString();
        EXPECT_FALSE(cleaned.contains('/'));
    }
}

TEST(NamingText, DefaultsPerSection) {
    EXPECT_EQ(DefaultFolderFor("IMG"), "./IMG");
    EXPECT_EQ(DefaultFolderFor("AUTOSAVE"), "./AUTOSAVE");
    EXPECT_EQ(DefaultFolderFor("TXTCSV"), "./MYSHOTS");
    EXPECT_EQ(DefaultFolderFor("OTHER"), "./MYSHOTS");
    EXPECT_EQ(DefaultPatternFor("IMG"), "Stat%_$");
    EXPECT_EQ(DefaultPatternFor("TXTCSV"), "Velora_$");
    EXPECT_EQ(DefaultPatternFor("AUTOSAVE"), "Velora_$");
}

TEST_F(NamingTest, AdvanceIndexKeepsTheWidth) {
    const struct {
        const char* index;
        const char* expected;
    } cases[] = {{"001", "002"},   {"009", "010"}, {"999", "1000"}, {"7", "8"},
                 {"0099", "0100"}, {"abc", "abc"}, {"1.5", "1.5"},  {"-3", "-3"}};
    for (const auto& c : cases) {
        IniFile ini = WriteIni(QByteArray("[TXTCSV]\r\nFileName=Velora_$\r\nINDEX=") + c.index + "\r\n");
        AdvanceIndex(ini, "TXTCSV");
        EXPECT_EQ(ini.readString("TXTCSV", "INDEX", "?"), QString(c.expected)) << c.index;
    }
}

TEST_F(NamingTest, IndexInUseNeedsDollarAndIndex) {
    const struct {
        const char* content;
        bool inUse;
    } cases[] = {
        {"[S]\nFileName=Velora_$\nINDEX=001\n", true},
        {"[S]\nFileName= Run$ \nINDEX= 5 \n", true},
        {"[S]\nFileName=Run_$\n", false},
        {"[S]\nFileName=Run$\nINDEX=\n", false},
        {"[S]\nFileName=Run\nINDEX=001\n", false},
        {"[S]\nINDEX=001\n", false},
    };
    for (const auto& c : cases) {
        IniFile ini = WriteIni(c.content);
        EXPECT_EQ(IndexInUse(ini, "S"), c.inUse) << c.content;
    }
}

TEST_F(NamingTest, AdvanceIndexLeavesAnUnusedIndexAlone) {
    IniFile noIndex = WriteIni("[TXTCSV]\r\nFileName=Run_$\r\n");
    AdvanceIndex(noIndex, "TXTCSV");
    EXPECT_FALSE(noIndex.keyExists("TXTCSV", "INDEX"));

    IniFile noDollar = WriteIni("[TXTCSV]\r\nFileName=Run\r\nINDEX=004\r\n");
    AdvanceIndex(noDollar, "TXTCSV");
    EXPECT_EQ(noDollar.readString("TXTCSV", "INDEX", ""), "004");
}

TEST_F(NamingTest, BuildOutputPathWithDefaults) {
    IniFile ini = WriteIni("[TXTCSV]\r\nFolder=./MYSHOTS\r\nFileName=Velora_$\r\nINDEX=001\r\n");
    const OutputPath first = BuildOutputPath(ini, "TXTCSV", ".csv", "", locations);
    EXPECT_EQ(first.path, App("MYSHOTS/Velora_001.csv"));
    EXPECT_TRUE(first.indexInUse);
    EXPECT_TRUE(QFileInfo(App("MYSHOTS")).isDir());

    AdvanceIndex(ini, "TXTCSV");
    EXPECT_EQ(ini.readString("TXTCSV", "INDEX", ""), "002");
    EXPECT_EQ(BuildOutputPath(ini, "TXTCSV", ".csv", "", locations).path, App("MYSHOTS/Velora_002.csv"));
}

TEST_F(NamingTest, BuildOutputPathNames) {
    const struct {
        const char* content;
        const char* section;
        const char* tag;
        const char* name;
        bool indexInUse;
    } cases[] = {
        {"[TXTCSV]\nFolder=out\nFileName=Run_$\n", "TXTCSV", "", "Run.csv", false},
        {"[TXTCSV]\nFolder=out\nFileName=Run$\nINDEX=\n", "TXTCSV", "", "Run.csv", false},
        {"[TXTCSV]\nFolder=out\nFileName=a:b?c\nINDEX=001\n", "TXTCSV", "", "a_b_c.csv", false},
        {"[TXTCSV]\nFolder=out\nFileName=...\nINDEX=001\n", "TXTCSV", "", "Velora.csv", false},
        {"[TXTCSV]\nFolder=out\nFileName=..$\nINDEX=001\n", "TXTCSV", "", "..001.csv", true},
        {"[IMG]\nFolder=out\nFileName=Stat%_$\nINDEX=004\n", "IMG", "CMP", "StatCMP_004.csv", true},
        {"[IMG]\nFolder=out\nFileName=Stat%_$\nINDEX=004\n", "IMG", "", "Stat_004.csv", true},
        {"[TXTCSV]\nFolder=out\nFileName=$\nINDEX=../../x\n", "TXTCSV", "", ".._.._x.csv", true},
    };
    for (const auto& c : cases) {
        IniFile ini = WriteIni(c.content);
        const OutputPath result = BuildOutputPath(ini, c.section, ".csv", c.tag, locations);
        EXPECT_EQ(result.path, App("out/") + c.name) << c.content;
        EXPECT_EQ(result.indexInUse, c.indexInUse) << c.content;
    }
}

TEST_F(NamingTest, BuildOutputPathAddsNoIndexWhenThePatternWasPresent) {
    IniFile ini = WriteIni("[TXTCSV]\r\nFolder=out\r\nFileName=Run_$\r\n");
    BuildOutputPath(ini, "TXTCSV", ".txt", "", locations);
    EXPECT_FALSE(ini.keyExists("TXTCSV", "INDEX"));
}

TEST_F(NamingTest, BuildOutputPathRepairsEmptyKeys) {
    IniFile ini = WriteIni("[AUTOSAVE]\r\nFolder=\r\nFileName=  \r\n");
    const OutputPath result = BuildOutputPath(ini, "AUTOSAVE", ".txt", "", locations);
    EXPECT_EQ(result.path, App("AUTOSAVE/Velora_001.txt"));
    EXPECT_EQ(ini.readString("AUTOSAVE", "Folder", ""), "./AUTOSAVE");
    EXPECT_EQ(ini.readString("AUTOSAVE", "FileName", ""), "Velora_$");
    EXPECT_EQ(ini.readString("AUTOSAVE", "INDEX", ""), "001");
}

TEST_F(NamingTest, BuildOutputPathFolderForms) {
    const QString absolute = temp.filePath("elsewhere/deep");
    const struct {
        QString folder;
        QString dir;
    } cases[] = {
        {absolute, absolute + "/"},
        {"Shots", App("Shots/")},
        {"./Shots", App("Shots/")},
        {".", Docs()},
    };
    for (const auto& c : cases) {
        IniFile ini =
            WriteIni("[TXTCSV]\r\nFolder=" + c.folder.toUtf8() + "\r\nFileName=Velora_$\r\nINDEX=001\r\n");
        EXPECT_EQ(BuildOutputPath(ini, "TXTCSV", ".csv", "", locations).path, c.dir + "Velora_001.csv")
            << c.folder.toStdString();
        EXPECT_TRUE(QFileInfo(c.dir).isDir()) << c.folder.toStdString();
    }
}

TEST_F(NamingTest, BuildOutputPathFallsBackToDefaultFolderThenDocuments) {
    WriteFileBytes(App("blocked"), "a file in the way");
    IniFile ini = WriteIni("[TXTCSV]\r\nFolder=./blocked/sub\r\nFileName=Velora_$\r\nINDEX=001\r\n");
    EXPECT_EQ(BuildOutputPath(ini, "TXTCSV", ".csv", "", locations).path, App("MYSHOTS/Velora_001.csv"));

    QDir(App()).rmdir("MYSHOTS");
    WriteFileBytes(App("MYSHOTS"), "another file in the way");
    EXPECT_EQ(BuildOutputPath(ini, "TXTCSV", ".csv", "", locations).path, Docs("Velora_001.csv"));
    EXPECT_TRUE(QFileInfo(Docs()).isDir());
    EXPECT_EQ(ini.readString("TXTCSV", "Folder", ""), "./blocked/sub");
}

TEST_F(NamingTest, InitFileSettingsWritesMissingSections) {
    IniFile ini = WriteIni("[Settings]\r\nTXT=0\r\n");
    InitFileSettings(ini, locations);
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } expected[] = {
        {"TXTCSV", "Folder", "./MYSHOTS"},
        {"TXTCSV", "FileName", "Velora_$"},
        {"TXTCSV", "INDEX", "001"},
        {"IMG", "Folder", "./IMG"},
        {"IMG", "FileName", "Stat%_$"},
        {"IMG", "INDEX", "001"},
        {"AUTOSAVE", "AUT", "0"},
        {"AUTOSAVE", "Folder", "./AUTOSAVE"},
        {"AUTOSAVE", "FileName", "Velora_$"},
        {"AUTOSAVE", "INDEX", "001"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(ini.readString(e.section, e.key, "<none>"), QString(e.value)) << e.section << " " << e.key;
    EXPECT_FALSE(QFileInfo(App("AUTOSAVE")).exists());
}

TEST_F(NamingTest, InitFileSettingsRepairsPresentSections) {
    IniFile ini = WriteIni("[TXTCSV]\r\nFileName=Mine_$\r\nINDEX=017\r\n"
                           "[IMG]\r\nFolder=pics\r\nFileName=\r\n"
                           "[AUTOSAVE]\r\nFolder=\r\nFileName=Run\r\n");
    InitFileSettings(ini, locations);
    // A missing Folder restores the whole section, INDEX included.
    EXPECT_EQ(ini.readString("TXTCSV", "Folder", ""), "./MYSHOTS");
    EXPECT_EQ(ini.readString("TXTCSV", "FileName", ""), "Velora_$");
    EXPECT_EQ(ini.readString("TXTCSV", "INDEX", ""), "001");
    // An empty FileName gets its default and an INDEX.
    EXPECT_EQ(ini.readString("IMG", "Folder", ""), "pics");
    EXPECT_EQ(ini.readString("IMG", "FileName", ""), "Stat%_$");
    EXPECT_EQ(ini.readString("IMG", "INDEX", ""), "001");
    // An empty autosave Folder stays; a pattern without "$" gets no INDEX.
    EXPECT_TRUE(ini.keyExists("AUTOSAVE", "Folder"));
    EXPECT_EQ(ini.readString("AUTOSAVE", "Folder", "x"), "");
    EXPECT_EQ(ini.readString("AUTOSAVE", "FileName", ""), "Run");
    EXPECT_FALSE(ini.keyExists("AUTOSAVE", "INDEX"));
}

TEST_F(NamingTest, InitFileSettingsMovesTheAutosaveIntervalFromOlderPlaces) {
    const struct {
        const char* content;
        const char* aut;
    } cases[] = {
        {"[AUTOSHOT]\nAUT=4\n[TXTCSV]\nAUT=5\n[Settings]\nAUT=6\n", "4"},
        {"[TXTCSV]\nAUT=5\n[Settings]\nAUT=6\n", "5"},
        {"[Settings]\nAUT=6\n", "6"},
        {"[AUTOSHOT]\nAUT=x\n[Settings]\nAUT=6\n", "0"},
        {"[AUTOSAVE]\nAUT=9\n[Settings]\nAUT=6\n", "9"},
    };
    for (const auto& c : cases) {
        IniFile ini = WriteIni(c.content);
        InitFileSettings(ini, locations);
        EXPECT_EQ(ini.readString("AUTOSAVE", "AUT", ""), QString(c.aut)) << c.content;
    }
}

TEST_F(NamingTest, InitFileSettingsCreatesTheAutosaveFolderWhenAutosaveIsOn) {
    IniFile ini = WriteIni("[AUTOSAVE]\r\nAUT=3\r\nFolder=auto/nested\r\n");
    InitFileSettings(ini, locations);
    EXPECT_TRUE(QFileInfo(App("auto/nested")).isDir());
}

} // namespace

TEST_F(NamingTest, ResolveFolderTildeMeansHomeWhereverTheProgramIs) {
    const QString home = QDir::homePath() + "/";
    const struct {
        const char* text;
        QString expected;
    } cases[] = {
        {"~/Shots", home + "Shots/"},
        {"~\\Shots\\today", home + "Shots/today/"},
        {" ~/ ", home},
        {"~", home},
        {"~Shots", App() + "~Shots/"},
        {"./~/Shots", App() + "~/Shots/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveFolder(c.text, locations), c.expected) << c.text;
    locations.executableDir = temp.filePath("elsewhere");
    EXPECT_EQ(ResolveFolder("~/Shots", locations), home + "Shots/");
}
