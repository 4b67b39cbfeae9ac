#include "app/command_line.h"
#include "files/shot_file.h"

#include <QTextStream>
#include <gtest/gtest.h>

namespace {

CommandLine Parse(const QStringList& arguments) {
    return ParseCommandLine(QStringList{"velora"} + arguments);
}

} // namespace

TEST(CommandLineParse, Actions) {
    const struct {
        QStringList arguments;
        CommandAction action;
        QStringList files;
        QString settings;
    } cases[] = {
        {{}, CommandAction::Window, {}, {}},
        {{"a.csv", "b.txt"}, CommandAction::Window, {"a.csv", "b.txt"}, {}},
        {{"--settings", "two.ini", "a.csv"}, CommandAction::Window, {"a.csv"}, "two.ini"},
        {{"--settings=two.ini"}, CommandAction::Window, {}, "two.ini"},
        {{"--help"}, CommandAction::Help, {}, {}},
        {{"-h", "--stats", "a.csv"}, CommandAction::Help, {"a.csv"}, {}},
        {{"--version"}, CommandAction::Version, {}, {}},
        {{"-v"}, CommandAction::Version, {}, {}},
        {{"--stats", "a.csv", "b.txt"}, CommandAction::Stats, {"a.csv", "b.txt"}, {}},
        {{"a.csv", "--stats"}, CommandAction::Stats, {"a.csv"}, {}},
        {{"--stats", "--", "--odd-name.csv"}, CommandAction::Stats, {"--odd-name.csv"}, {}},
        // Qt's own window options are the window's business.
        {{"-platform", "offscreen", "a.csv"}, CommandAction::Window, {"a.csv"}, {}},
        {{"--platform=xcb", "-reverse", "-style", "Fusion"}, CommandAction::Window, {}, {}},
        // A Qt option with its value attached takes no file after it.
        {{"--name=Velora", "a.csv"}, CommandAction::Window, {"a.csv"}, {}},
        {{"-style=Fusion", "--stats", "a.csv"}, CommandAction::Stats, {"a.csv"}, {}},
    };
    for (const auto& c : cases) {
        const CommandLine command = Parse(c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(command.action, c.action) << command.error.toStdString();
        EXPECT_EQ(command.files, c.files);
        EXPECT_EQ(command.settingsPath, c.settings);
    }
}

TEST(CommandLineParse, Units) {
    CommandLine command = Parse({"--stats", "--unit", "ft/s", "--input-unit=km/h", "a.txt"});
    ASSERT_EQ(command.action, CommandAction::Stats);
    EXPECT_EQ(command.unit, SpeedUnit::FeetPerSecond);
    EXPECT_EQ(command.inputUnit, SpeedUnit::KilometresPerHour);
    command = Parse({"--stats", "a.txt"});
    EXPECT_EQ(command.unit, SpeedUnit::MetresPerSecond);
    EXPECT_EQ(command.inputUnit, SpeedUnit::MetresPerSecond);
}

TEST(CommandLineParse, MistakesAreErrorsThatSayWhat) {
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{"--stats"}, "--stats needs at least one file"},
        {{"--stats", "--unit", "fps", "a.csv"}, "fps"},
        {{"--stats", "--input-unit", "", "a.csv"}, "input-unit"},
        {{"--frobnicate"}, "frobnicate"},
        {{"--settings"}, "settings"},
    };
    for (const auto& c : cases) {
        const CommandLine command = Parse(c.arguments);
        EXPECT_EQ(command.action, CommandAction::Error) << c.says;
        EXPECT_TRUE(command.error.contains(c.says)) << command.error.toStdString();

        QString outText;
        QString errText;
        QTextStream out(&outText);
        QTextStream err(&errText);
        EXPECT_EQ(RunWithoutWindow(command, out, err), 2);
        EXPECT_TRUE(outText.isEmpty());
        EXPECT_TRUE(errText.startsWith("velora: " + command.error + "\n")) << errText.toStdString();
    }
}

TEST(CommandLineRun, HelpAndVersion) {
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    EXPECT_EQ(RunWithoutWindow(Parse({"--version"}), out, err), 0);
    EXPECT_TRUE(outText.startsWith("velora " VELORA_VERSION "\nLicense " VELORA_LICENSE ": ")) << outText.toStdString();
    EXPECT_TRUE(outText.endsWith(".\n"));
    outText.clear();
    EXPECT_EQ(RunWithoutWindow(Parse({"--help"}), out, err), 0);
    EXPECT_TRUE(outText.startsWith("Usage: velora [options] [FILE...]\n")) << outText.toStdString();
    for (const char* option : {"--help", "--version", "--settings <path>", "--stats", "--unit <unit>",
                               "--input-unit <unit>", "[FILE...]"})
        EXPECT_TRUE(outText.contains(option)) << option;
    EXPECT_TRUE(errText.isEmpty());
}

// Started by its path, the program still names itself in the help as it is typed; a renamed copy by its name.
TEST(CommandLineRun, HelpNamesTheProgramWithoutItsFolder) {
    for (const auto& [program, usage] : {std::pair{"/usr/bin/velora", "Usage: velora [options]"},
                                         std::pair{"./build/velora", "Usage: velora [options]"},
                                         std::pair{"/opt/meter two/chrono", "Usage: chrono [options]"}}) {
        const CommandLine command = ParseCommandLine({program, "--help"});
        EXPECT_TRUE(command.helpText.startsWith(usage)) << command.helpText.toStdString();
    }
}

TEST(CommandLineFiles, FileFormatFollowsTheName) {
    EXPECT_EQ(TxtModeForFile("/x/shots.txt"), true);
    EXPECT_EQ(TxtModeForFile("shots.TXT"), true);
    EXPECT_EQ(TxtModeForFile("shots.Csv"), false);
    EXPECT_EQ(TxtModeForFile("shots.tsv"), std::nullopt);
    EXPECT_EQ(TxtModeForFile("txt"), std::nullopt);
}

TEST(CommandLineParse, CompareAndItsOptions) {
    CommandLine command = Parse({"--compare", "a.csv=44.6", "card", "--out", "g.svg", "--size", "640x480"});
    ASSERT_EQ(command.action, CommandAction::Compare) << command.error.toStdString();
    EXPECT_EQ(command.files, (QStringList{"a.csv=44.6", "card"}));
    EXPECT_EQ(command.outPath, "g.svg");
    EXPECT_EQ(command.outSize, QSize(640, 480));
    command = Parse({"--compare", "a.csv"});
    EXPECT_EQ(command.outSize, QSize(kDefaultGraphWidth, kDefaultGraphHeight));
    const struct {
        QStringList arguments;
        const char* says;
    } mistakes[] = {
        {{"--compare"}, "--compare needs at least one source"},
        {{"--compare", "--stats", "a.csv"}, "do not go together"},
        {{"--compare", "a.csv", "--out", "g.jpg"}, ".png, .svg or .pdf"},
        {{"--compare", "a.csv", "--out", "g.png", "--size", "big"}, "--size takes WIDTHxHEIGHT"},
        {{"--compare", "a.csv", "--out", "g.png", "--size", "50x50"}, "--size takes WIDTHxHEIGHT"},
    };
    for (const auto& c : mistakes) {
        const CommandLine wrong = Parse(c.arguments);
        EXPECT_EQ(wrong.action, CommandAction::Error) << c.says;
        EXPECT_TRUE(wrong.error.contains(c.says)) << wrong.error.toStdString();
    }
}

// Without --out the comparison prints its table; with it and no painter it says it cannot draw.
TEST(CommandLineRun, CompareWithoutAPainterRefusesTheGraph) {
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    EXPECT_EQ(RunWithoutWindow(Parse({"--compare", "/nonexistent/a.csv", "--out", "/tmp/g.png"}), out, err),
              1);
    EXPECT_TRUE(errText.contains("cannot draw graphs")) << errText.toStdString();
    int drawn = 0;
    const StringsGraphWriter writer = [&drawn](const StringsGraphData&, const QString&, const QSize&) {
        ++drawn;
        return QString();
    };
    errText.clear();
    EXPECT_EQ(
        RunWithoutWindow(Parse({"--compare", "/nonexistent/a.csv", "--out", "/tmp/g.png"}), out, err, writer),
        1);
    EXPECT_EQ(drawn, 1);
    EXPECT_TRUE(outText.isEmpty());
    EXPECT_TRUE(errText.startsWith("velora: /nonexistent/a.csv: ")) << errText.toStdString();
}
