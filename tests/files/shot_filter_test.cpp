#include "files/shot_filter.h"

#include "support/decimal_separator_guard.h"
#include "support/file_bytes.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The values of `candidates` that the rule lets through.
std::vector<double> Passing(const FilterRule& rule, const std::vector<double>& candidates) {
    std::vector<double> passed;
    for (double d : candidates) {
        if (RulePasses(rule, d))
            passed.push_back(d);
    }
    return passed;
}

std::vector<double> ShotNumbers() {
    std::vector<double> numbers;
    for (int i = 1; i <= 12; ++i)
        numbers.push_back(i);
    return numbers;
}

ShotFilter FilterOf(const QString& shots, const QString& velocity, bool enabled = true) {
    ShotFilter filter;
    filter.enabled = enabled;
    filter.shots = ParseFilterRule(shots, true);
    filter.velocity = ParseFilterRule(velocity, false);
    filter.anyRule = filter.shots.active || filter.velocity.active;
    return filter;
}

TEST(FilterGrammar, TextsThatAreNoRule) {
    const struct {
        const char* text;
        bool onShots;
    } cases[] = {
        {"S(~)", true},       {"S", true},        {"S<~>", true},        {"", true},
        {"  ", true},         {"S(~)+", true},    {"S<~)", true},        {"s(5~10)", true},
        {"S[5~10]", true},    {"S(5~10", true},   {"S5~10)", true},      {"S(510)", true},
        {"V(5~10)", true},    {"S(5~10)", false}, {"V(abc~300)", false}, {"V(~3x)", false},
        {"V(1~2~3)", false},  {"V(1e~2)", false}, {"V(~)", false},       {"V( ~ )", false},
        {"V(300~) +", false}, {"S()", true},      {"S(>", true},
    };
    for (const auto& c : cases) {
        const FilterRule rule = ParseFilterRule(c.text, c.onShots);
        EXPECT_FALSE(rule.active) << c.text;
        EXPECT_EQ(rule.onShots, c.onShots) << c.text;
        EXPECT_TRUE(RulePasses(rule, -1e9)) << c.text;
    }
}

TEST(FilterGrammar, BoundsBracketsAndLiveMark) {
    const FilterRule rule = ParseFilterRule("  S< 5 ~ 20 )+ ", true);
    EXPECT_TRUE(rule.active);
    EXPECT_TRUE(rule.live);
    EXPECT_TRUE(rule.hasLower);
    EXPECT_TRUE(rule.hasUpper);
    EXPECT_DOUBLE_EQ(rule.lower, 5);
    EXPECT_DOUBLE_EQ(rule.upper, 20);
    EXPECT_TRUE(rule.lowerInclusive);
    EXPECT_FALSE(rule.upperInclusive);

    const FilterRule decimals = ParseFilterRule("V(299,5~300.5)", false);
    EXPECT_TRUE(decimals.active);
    EXPECT_FALSE(decimals.live);
    EXPECT_DOUBLE_EQ(decimals.lower, 299.5);
    EXPECT_DOUBLE_EQ(decimals.upper, 300.5);

    const FilterRule oneSided = ParseFilterRule("V<300~>", false);
    EXPECT_TRUE(oneSided.active);
    EXPECT_TRUE(oneSided.hasLower);
    EXPECT_FALSE(oneSided.hasUpper);
}

TEST(FilterEvaluation, ShotRanges) {
    const struct {
        const char* text;
        std::vector<double> passed;
    } cases[] = {
        {"S(5~10)", {6, 7, 8, 9}},
        {"S<5~10>", {5, 6, 7, 8, 9, 10}},
        {"S<5~10)", {5, 6, 7, 8, 9}},
        {"S(10~5)", {1, 2, 3, 4, 11, 12}},
        {"S<10~5>", {1, 2, 3, 4, 5, 10, 11, 12}},
        {"S(~3>", {1, 2, 3}},
        {"S(9~)", {10, 11, 12}},
        {"S(~)", ShotNumbers()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Passing(ParseFilterRule(c.text, true), ShotNumbers()), c.passed) << c.text;
}

TEST(FilterEvaluation, VelocityRanges) {
    const std::vector<double> velocities{199.9, 200, 299.5, 299.99, 300, 300.01, 300.5, 400, 400.1};
    const struct {
        const char* text;
        std::vector<double> passed;
    } cases[] = {
        {"V(~300)", {199.9, 200, 299.5, 299.99}},
        {"V<300~>", {300, 300.01, 300.5, 400, 400.1}},
        {"V(299,5~300.5)", {299.99, 300, 300.01}},
        {"V(400~200)", {199.9, 400.1}},
        {"V<300~300>", {300}},
        {"V(300~300)", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Passing(ParseFilterRule(c.text, false), velocities), c.passed) << c.text;
}

TEST(FilterEvaluation, BothRulesMustPassAndEnabledIsNotLookedAt) {
    const ShotFilter filter = FilterOf("S(1~)", "V(300~)", false);
    EXPECT_TRUE(FilterAccepts(filter, 2, 301));
    EXPECT_FALSE(FilterAccepts(filter, 1, 301));
    EXPECT_FALSE(FilterAccepts(filter, 2, 300));
    EXPECT_TRUE(FilterAccepts(ShotFilter(), 0, -5));
}

TEST(FilterEvaluation, LiveFilterNeedsEnabledAndAPlus) {
    EXPECT_FALSE(LiveFilterOn(FilterOf("S(~)", "V(300~)")));
    EXPECT_TRUE(LiveFilterOn(FilterOf("S(~)", "V(300~)+")));
    EXPECT_TRUE(LiveFilterOn(FilterOf("S(2~)+", "V(~)")));
    EXPECT_FALSE(LiveFilterOn(FilterOf("S(~)", "V(300~)+", false)));
}

TEST(FilterTextsTest, EveryTextUsesAShotNumber) {
    EXPECT_EQ(FilterTexts({"310", "abc", "290"}, FilterOf("", "V(300~)"), 1), QStringList({"310"}));
    EXPECT_EQ(FilterTexts({"a", "100", "200"}, FilterOf("S(2~)", ""), 1), QStringList({"200"}));
    // A load appends: with five shots listed the loaded texts are shots 6, 7 and 8.
    EXPECT_EQ(FilterTexts({"100", "200", "300"}, FilterOf("S(6~)", ""), 6), QStringList({"200", "300"}));
    EXPECT_EQ(FilterTexts({"V=310 m/s", " 320 "}, FilterOf("", "V(300~)"), 1),
              QStringList({"V=310 m/s", " 320 "}));
}

TEST(FilterTextsTest, NoActiveRuleKeepsEverything) {
    const QStringList texts{"310", "abc", ""};
    EXPECT_EQ(FilterTexts(texts, FilterOf("S(~)", "V<~>"), 1), texts);
    EXPECT_EQ(FilterPositions(texts, FilterOf("S(~)", "V<~>"), 1), QList<qsizetype>({0, 1, 2}));
}

TEST(FilterTextsTest, PositionsNameTheKeptTexts) {
    EXPECT_EQ(FilterPositions({"310", "abc", "290", "305"}, FilterOf("", "V(300~)"), 1),
              QList<qsizetype>({0, 3}));
    EXPECT_EQ(FilterPositions({"100", "200", "300"}, FilterOf("S(6~)", ""), 6), QList<qsizetype>({1, 2}));
}

TEST(FilterDescription, Rules) {
    const struct {
        const char* text;
        bool onShots;
        const char* description;
    } cases[] = {
        {"S(5~20)+", true, "S(5~20)+"},
        {"V<300~>", false, "V<300~>"},
        {"V(299,5~300.5)", false, "V(299.5~300.5)"},
        {"V(~ 1.005 >", false, "V(~1>"},
        {"S(10~5)", true, "S(10~5)"},
        {"S(x~5)", true, "S(~)"},
        {"junk", false, "V(~)"},
        {"V<1.456~2.999>", false, "V<1.46~3>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeFilterRule(ParseFilterRule(c.text, c.onShots)), QString(c.description)) << c.text;
}

TEST(FilterDescription, BoundsUseTheLocaleSeparator) {
    DecimalSeparatorGuard comma(',');
    EXPECT_EQ(DescribeFilterRule(ParseFilterRule("V(299.5~300,5)", false)), "V(299,5~300,5)");
}

TEST(FilterDescription, WholeFilterAndStatusTexts) {
    const struct {
        const char* shots;
        const char* velocity;
        bool enabled;
        const char* description;
        const char* loadStatus;
        bool loadFilters;
    } cases[] = {
        {"S(5~20)+", "V<300~>", true, "Shots:S(5~20)+ Velocity:V<300~>",
         "FILTER: Shots:S(5~20)+ Velocity:V<300~>", true},
        {"S(5~20)", "", true, "Shots:S(5~20)", "FILTER: Shots:S(5~20)", true},
        {"", "V(300~)", false, "Velocity:V(300~)", "FILTER MASK: Velocity:V(300~)", false},
        {"S(~)", "V(~)", true, "BYPASS", "", false},
        {"S(~)", "V(~)", false, "BYPASS", "", false},
    };
    for (const auto& c : cases) {
        const ShotFilter filter = FilterOf(c.shots, c.velocity, c.enabled);
        EXPECT_EQ(DescribeFilter(filter), QString(c.description));
        EXPECT_EQ(LoadFilterStatusText(filter), QString(c.loadStatus));
        EXPECT_EQ(LoadAppliesFilter(filter), c.loadFilters);
    }
    EXPECT_EQ(FilterToolStatusText(1, FilterOf("", "V(300~)")), "FILTER: 1 points | Velocity:V(300~)");
    EXPECT_EQ(FilterToolStatusText(3, FilterOf("", "")), "FILTER: 3 points | BYPASS");
    EXPECT_EQ(LoadFilterRejectedMessage(), "The filter rejected all data. Check INI [FILTER].");
    EXPECT_EQ(FilterToolRejectedMessage(), "The filter rejected all data. Check the INI [FILTER].");
}

class FilterSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }
    QString Path() const { return temp.filePath("velora.ini"); }
    IniFile WriteIni(const QByteArray& content) {
        WriteFileBytes(Path(), content);
        return IniFile(Path());
    }
    QTemporaryDir temp;
};

TEST_F(FilterSettingsTest, NormalizeNeedsAnExistingFile) {
    IniFile ini(Path());
    NormalizeFilterSettings(ini);
    EXPECT_FALSE(QFileInfo::exists(Path()));
}

TEST_F(FilterSettingsTest, NormalizeFilterSwitch) {
    const struct {
        const char* value;
        const char* normalized;
    } cases[] = {{"1", "1"}, {"0", "0"}, {" 1x ", "1"}, {"yes", "0"}, {"", "0"}, {"10", "1"}, {"2", "0"}};
    for (const auto& c : cases) {
        IniFile ini =
            WriteIni(QByteArray("[FILTER]\r\nFilter=") + c.value + "\r\nShots=S(1~)\r\nVelocity=V(~)\r\n");
        NormalizeFilterSettings(ini);
        EXPECT_EQ(ini.readString("FILTER", "Filter", "?"), QString(c.normalized)) << c.value;
        EXPECT_EQ(ini.readString("FILTER", "Shots", "?"), "S(1~)");
    }
}

TEST_F(FilterSettingsTest, NormalizeLeavesATidySectionByteForByte) {
    const QByteArray content = "[FILTER]\r\nFilter=1\r\nShots=junk\r\nVelocity=\r\n";
    IniFile ini = WriteIni(content);
    NormalizeFilterSettings(ini);
    EXPECT_EQ(ReadFileBytes(Path()), content);
}

TEST_F(FilterSettingsTest, NormalizeAddsMissingKeys) {
    IniFile ini = WriteIni("[Settings]\r\nTXT=0\r\n");
    NormalizeFilterSettings(ini);
    EXPECT_EQ(ini.readString("FILTER", "Filter", "?"), "0");
    EXPECT_EQ(ini.readString("FILTER", "Shots", "?"), "S(~)");
    EXPECT_EQ(ini.readString("FILTER", "Velocity", "?"), "V(~)");
}

TEST_F(FilterSettingsTest, LoadShotFilter) {
    IniFile missing(Path());
    const ShotFilter none = LoadShotFilter(missing);
    EXPECT_FALSE(none.enabled);
    EXPECT_FALSE(none.anyRule);

    IniFile ini = WriteIni("[FILTER]\r\nFilter= 1\r\nShots=S(5~10)\r\nVelocity=V(300~)+\r\n");
    const ShotFilter filter = LoadShotFilter(ini);
    EXPECT_TRUE(filter.enabled);
    EXPECT_TRUE(filter.anyRule);
    EXPECT_TRUE(filter.shots.onShots);
    EXPECT_FALSE(filter.velocity.onShots);
    EXPECT_EQ(DescribeFilter(filter), "Shots:S(5~10) Velocity:V(300~)+");

    IniFile off = WriteIni("[FILTER]\r\nFilter=0\r\nVelocity=V(abc~300)\r\n");
    const ShotFilter bypass = LoadShotFilter(off);
    EXPECT_FALSE(bypass.enabled);
    EXPECT_FALSE(bypass.anyRule);
}

} // namespace
