#include "core/rtl_format.h"

#include "support/decimal_separator_guard.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct MaskCase {
    const char* mask;
    double value;
    const char* expected;
};

void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << '"' << c.mask << "\" of " << c.value;
}

class FormatFloatTest : public testing::TestWithParam<MaskCase> {};

TEST_P(FormatFloatTest, WritesTheMaskedDigits) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromLatin1(c.mask), c.value, u'.'), QString::fromLatin1(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Placeholders, FormatFloatTest,
                         testing::Values(MaskCase{"0.##", 3, "3"}, MaskCase{"0.##", 3.1, "3.1"},
                                         MaskCase{"00.00", 123.456, "123.46"}, MaskCase{"00.0#", 5.5, "05.5"},
                                         MaskCase{"0.###", 812.5, "812.5"}, MaskCase{"0.0#", 3.14159, "3.14"},
                                         MaskCase{"0.0", 0, "0.0"}, MaskCase{"0.00", 7, "7.00"},
                                         MaskCase{"0.############", 1.0 / 3, "0.333333333333"},
                                         MaskCase{"0.##", 123456789012.345, "123456789012.35"},
                                         MaskCase{"0", 0.3, "0"}, MaskCase{"#.##", 0.5, ".5"},
                                         MaskCase{"0.", 3.7, "4"}, MaskCase{"", 10.5, "10.5"}));

// Rounding is half up on the 18-digit expansion, so doubles just below a tie round down.
INSTANTIATE_TEST_SUITE_P(Rounding, FormatFloatTest,
                         testing::Values(MaskCase{"0.##", 0.125, "0.13"}, MaskCase{"0", 2.5, "3"},
                                         MaskCase{"0", 0.5, "1"}, MaskCase{"0", -0.5, "-1"},
                                         MaskCase{"0.0", 0.25, "0.3"}, MaskCase{"0.0", 0.05, "0.1"},
                                         MaskCase{"0.##", 1.005, "1"}, MaskCase{"0.00", 1.005, "1.00"},
                                         MaskCase{"0.##", 2.675, "2.67"}, MaskCase{"0.00", 2.675, "2.67"},
                                         MaskCase{"0.0", 0.95, "0.9"}, MaskCase{"0.0", 0.15, "0.1"},
                                         MaskCase{"0.00", 9.995, "9.99"}, MaskCase{"0.0", 9.96, "10.0"},
                                         MaskCase{"0", 999999.5, "1000000"},
                                         MaskCase{"0.###", 0.0005, "0.001"}, MaskCase{"0.##", 0.004, "0"}));

INSTANTIATE_TEST_SUITE_P(Signs, FormatFloatTest,
                         testing::Values(MaskCase{"0.0", -0.04, "0.0"}, MaskCase{"0.0", -0.0, "0.0"},
                                         MaskCase{"0", -0.4, "0"}, MaskCase{"0.##", -0.001, "0"},
                                         MaskCase{"0.##", -12.345, "-12.35"}, MaskCase{"0.0", -0.05, "-0.1"},
                                         MaskCase{"0E+00", -0.0, "0E+00"}));

INSTANTIATE_TEST_SUITE_P(
    Scientific, FormatFloatTest,
    testing::Values(MaskCase{"0E+00", 123456, "1E+05"}, MaskCase{"0E+00", 9.6, "1E+01"},
                    MaskCase{"0E+00", 0.000123, "1E-04"}, MaskCase{"0E+00", 0, "0E+00"},
                    MaskCase{"0.00E+00", 0.000123, "1.23E-04"},
                    MaskCase{"0.0000E+00", 123456.789, "1.2346E+05"},
                    MaskCase{"0.0E+00", -0.00001234, "-1.2E-05"}, MaskCase{"0.00E+00", 9.999, "1.00E+01"},
                    MaskCase{"0E+00", 1e-300, "1E-300"}, MaskCase{"0.0E+00", 1.5e300, "1.5E+300"},
                    MaskCase{"00E+00", 123456, "12E+04"}, MaskCase{"0.0E-00", 1234, "1.2E03"},
                    MaskCase{"0.0E+0", 1234, "1.2E+3"}, MaskCase{"0.0#E+00", 1000, "1.0E+03"}));

// Beyond 18 integer digits a plain mask gives the 15-digit general format.
INSTANTIATE_TEST_SUITE_P(HugeValues, FormatFloatTest,
                         testing::Values(MaskCase{"0.##", 1e18, "1E18"}, MaskCase{"0", 1e20, "1E20"},
                                         MaskCase{"0.0", -1e20, "-1E20"}, MaskCase{"0", 1.5e300, "1.5E300"},
                                         MaskCase{"0", 999999999999999872.0, "999999999999999872"}));

INSTANTIATE_TEST_SUITE_P(NonFinite, FormatFloatTest,
                         testing::Values(MaskCase{"0.##", kNaN, "NAN"}, MaskCase{"0.##", kInf, "INF"},
                                         MaskCase{"0E+00", -kInf, "-INF"}));

TEST(FormatFloatSeparator, UsesTheForcedOrOverriddenSeparator) {
    EXPECT_EQ(FormatFloat("0.00", 1.5, u','), "1,50");
    EXPECT_EQ(FormatFloat("0.00E+00", 0.000123, u','), "1,23E-04");
    EXPECT_EQ(FormatFloat("0", 1.5e300, u','), "1,5E300");
    const DecimalSeparatorGuard comma(u',');
    EXPECT_EQ(DecimalSeparator(), u',');
    EXPECT_EQ(FormatFloat("0.##", 12.5), "12,5");
    EXPECT_EQ(FormatFloat("0.##", 12.5, u'.'), "12.5");
}

TEST(FormatFloatSeparator, DefaultsToTheSystemLocale) {
    SetDecimalSeparatorOverride(std::nullopt);
    const QChar expected = QLocale::system().decimalPoint().front();
    EXPECT_EQ(DecimalSeparator(), expected);
    EXPECT_EQ(FormatFloat("0.0", 2.5), QStringLiteral("2") + expected + QStringLiteral("5"));
}

struct FixedCase {
    double value;
    int digits;
    const char* expected;
};

TEST(FloatToStrFFixed, AlwaysWritesTheDecimals) {
    const FixedCase cases[] = {
        {300 / 0.3048, 3, "984.252"},
        {1, 3, "1.000"},
        {10.5, 3, "10.500"},
        {-0.0001, 3, "0.000"},
        {-0.0, 3, "0.000"},
        {0.0005, 3, "0.001"},
        {1.0005, 3, "1.000"},
        {2.0005, 3, "2.001"},
        {-2.0005, 3, "-2.001"},
        {0.6479891, 6, "0.647989"},
        {453.59237, 6, "453.592370"},
        {999.9996, 3, "1000.000"},
        {12.7, 0, "13"},
        {kNaN, 3, "NAN"},
        {-kInf, 3, "-INF"},
        {1e20, 3, "1E20"},
    };
    for (const FixedCase& c : cases)
        EXPECT_EQ(FloatToStrFFixed(c.value, c.digits, u'.'), QString::fromLatin1(c.expected))
            << c.value << " with " << c.digits;
}

TEST(FloatToStrFFixed, TakesTheLocaleSeparatorUnlessGiven) {
    const DecimalSeparatorGuard comma(u',');
    EXPECT_EQ(FloatToStrFFixed(10.5, 3), "10,500");
    EXPECT_EQ(FloatToStrFFixed(10.5, 3, u'.'), "10.500");
}

struct GeneralCase {
    double value;
    const char* expected;
};

TEST(FloatToStrFGeneral, RoundsToFifteenDigits) {
    const GeneralCase cases[] = {
        {1.0, "1"},
        {10.5, "10.5"},
        {984.251968503937, "984.251968503937"},
        {300 / 0.3048, "984.251968503937"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-10, "1.5E-10"},
        {-1.5e-10, "-1.5E-10"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {0, "0"},
        {-0.0, "0"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345, "123456789012345"},
        {999999999999999.9, "1E15"},
        {6.479891, "6.479891"},
        {1.23456789012345e25, "1.23456789012345E25"},
        {kNaN, "NAN"},
        {kInf, "INF"},
    };
    for (const GeneralCase& c : cases)
        EXPECT_EQ(FloatToStrFGeneral(c.value), QString::fromLatin1(c.expected)) << c.value;
}

TEST(FloatToStrFGeneral, AlwaysWritesAPoint) {
    const DecimalSeparatorGuard comma(u',');
    EXPECT_EQ(FloatToStrFGeneral(10.5), "10.5");
    EXPECT_EQ(FloatToStrFGeneral(1.5e-10), "1.5E-10");
}

struct ParseCase {
    const char* text;
    double expected;
};

TEST(StrToFloat, AcceptsTheNumberGrammar) {
    const ParseCase cases[] = {
        {"5", 5},
        {"5.", 5},
        {".5", 0.5},
        {" 12.5 ", 12.5},
        {"+3", 3},
        {"-3", -3},
        {"1e3", 1000},
        {"1E+3", 1000},
        {"2.5e-3", 0.0025},
        {"-.5e1", -5},
        {"007", 7},
        {"0.000", 0},
        {"1e-400", 0},
        {"1e0000000000000000000005", 1e5},
        {"1.7976931348623157e308", 1.7976931348623157e308},
    };
    for (const ParseCase& c : cases) {
        double value = -1;
        ASSERT_TRUE(StrToFloat(QString::fromLatin1(c.text), value)) << c.text;
        EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
    }
}

TEST(StrToFloat, RejectsEverythingElseAndLeavesTheValue) {
    const char16_t* texts[] = {
        u"",
        u" ",
        u"+",
        u"-",
        u".",
        u"-.",
        u"0x1F",
        u"inf",
        u"nan",
        u"1e",
        u"1e+",
        u"e5",
        u"1.2.3",
        u"12,5",
        u"1 2",
        u"\t5",
        u"5\n",
        u"--5",
        u"+-5",
        u"5e3.0",
        u"1e400",
        u"-1e400",
        u"1e99999999999999999999",
        u"\u0663",
        u"\uFF15",
        u"5 m/s",
        u"nr",
    };
    for (const char16_t* text : texts) {
        double value = 42;
        EXPECT_FALSE(StrToFloat(QString::fromUtf16(text), value)) << QString::fromUtf16(text).toStdString();
        EXPECT_EQ(value, 42);
    }
}

TEST(StrToFloat, HandlesVeryLongTexts) {
    double value = 0;
    EXPECT_TRUE(StrToFloat(QString(300, u'9'), value));
    EXPECT_DOUBLE_EQ(value, 1e300);
    EXPECT_FALSE(StrToFloat(QString(100000, u'9'), value)); // beyond the double range
    EXPECT_TRUE(StrToFloat(QStringLiteral("0.") + QString(100000, u'0') + QStringLiteral("1"), value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(StrToFloat(QString(100000, u'x'), value));
}

} // namespace
