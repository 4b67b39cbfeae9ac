#include "core/number_format.h"

#include "core/rtl_format.h"
#include "support/decimal_separator_guard.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();

// Read-out texts are checked with "." unless a test says otherwise.
class NumberFormat : public testing::Test {
protected:
    DecimalSeparatorGuard point{u'.'};
};

TEST_F(NumberFormat, ShotLineAndLongNumberAlwaysUsePoint) {
    const DecimalSeparatorGuard comma(u',');
    EXPECT_EQ(FormatShotLine(345.678), "345.68");
    EXPECT_EQ(FormatShotLine(12.5), "12.5");
    EXPECT_EQ(FormatShotLine(3), "3");
    EXPECT_EQ(FormatShotLine(-0.001), "0");
    EXPECT_EQ(FormatNumberLong(0.6479891), "0.6479891");
    EXPECT_EQ(FormatNumberLong(1.0 / 3), "0.333333333333");
    EXPECT_EQ(FormatNumberLong(10), "10");
}

TEST_F(NumberFormat, Masks) {
    EXPECT_EQ(DecimalsMask(-1), "0");
    EXPECT_EQ(DecimalsMask(0), "0");
    EXPECT_EQ(DecimalsMask(1), "0.0");
    EXPECT_EQ(DecimalsMask(3), "0.000");
    EXPECT_EQ(ScientificMask(0), "0E+00");
    EXPECT_EQ(ScientificMask(1), "0.0E+00");
    EXPECT_EQ(ScientificMask(12), "0.000000000000E+00");
}

TEST_F(NumberFormat, FormatWithMaskPrefixesTheFraction) {
    EXPECT_EQ(FormatWithMask("0#", 0, true), "00.0");
    EXPECT_EQ(FormatWithMask("0#", 5.5, true), "05.5");
    EXPECT_EQ(FormatWithMask("0#", 812.456, false), "812.46");
    EXPECT_EQ(FormatWithMask("0#", 812.5, false), "812.5");
    EXPECT_EQ(FormatWithMask("00", 29.1595, false), "29.16");
    const DecimalSeparatorGuard comma(u',');
    EXPECT_EQ(FormatWithMask("00", 29.1595, false), "29,16");
}

struct FittedCase {
    const char* mask;
    double value;
    const char* expected;
};

TEST_F(NumberFormat, FormatFittedShortensStepByStep) {
    const FittedCase cases[] = {
        {"0#", 345.6, "345.6"},
        {"0#", 123456789012.345, "123456789012.3"},  // mask cut to "0"
        {"0000000000", 12345.678, "12345.67800000"}, // mask cut to eight places
        {"0#", 12345678901234.5, "12345678901235"},  // no decimals fit
        {"0#", 1e15, "1.00000000E+15"},              // scientific from twelve decimals down
        {"0#", -1e15, "-1.0000000E+15"},
        {"00", 123456789012345.0, "1.23456789E+14"},
        {"0#", 1.23456789012345e25, "1.23456789E+25"}, // the general format is too long as well
        {"0#", -kMax, "-1.797693E+308"},
        {"0#", 1e20, "1E20"},
        {"0#", kInf, "INF"},
        {"0#", kNaN, "NAN"},
    };
    for (const FittedCase& c : cases)
        EXPECT_EQ(FormatFitted(c.mask, c.value), QString::fromLatin1(c.expected)) << c.value;
}

TEST_F(NumberFormat, FormatFittedNeverReachesFifteenCharacters) {
    const char* masks[] = {"0", "0#", "00", "0000000000", "0#########"};
    const double values[] = {0,
                             -0.0,
                             1e-320,
                             -4.9e-324,
                             0.1,
                             -123.456,
                             99999999999999.95,
                             1e14,
                             -1e14,
                             1e17,
                             -9.99e17,
                             1e18,
                             -1e18,
                             1.2345678901234567e19,
                             1e100,
                             -1e-100,
                             1e-300,
                             kMax,
                             -kMax,
                             std::numeric_limits<double>::min()};
    for (const char* mask : masks) {
        for (double value : values) {
            const QString s = FormatFitted(mask, value);
            EXPECT_LT(s.size(), 15) << mask << " of " << value << " gave " << s.toStdString();
            EXPECT_FALSE(s.isEmpty());
        }
    }
}

TEST_F(NumberFormat, FormatCount) {
    EXPECT_EQ(FormatCount(12), "12");
    EXPECT_EQ(FormatCount(12345678901234), "12345678901234");
    EXPECT_EQ(FormatCount(123456789012345), "1.23456789E+14");
    EXPECT_EQ(FormatCount(-kMax), "-1.797693E+308");
}

TEST_F(NumberFormat, PowerFactorForms) {
    EXPECT_EQ(FormatPowerFactor(9.8425, false), "9");
    EXPECT_EQ(FormatPowerFactor(9.8425, true), "9.8");
    EXPECT_EQ(FormatPowerFactor(9.99, false), "9");
    EXPECT_EQ(FormatPowerFactor(9.99, true), "10.0");
    EXPECT_EQ(FormatPowerFactor(-3, false), "0");
    EXPECT_EQ(FormatPowerFactor(-3, true), "0.0");
    EXPECT_EQ(FormatPowerFactor(kNaN, true), "0.0");
    EXPECT_EQ(FormatPowerFactor(1e20, false), "1E20");
    const DecimalSeparatorGuard comma(u',');
    EXPECT_EQ(FormatPowerFactor(9.8425, true), "9,8");
}

TEST_F(NumberFormat, PowerFactorAverageFallsBackWhenTooLong) {
    EXPECT_EQ(FormatPowerFactorAverage(9.8425, true), "9.8");
    EXPECT_EQ(FormatPowerFactorAverage(9.8425, false), "9");
    EXPECT_EQ(FormatPowerFactorAverage(-1, true), "0.0");
    EXPECT_EQ(FormatPowerFactorAverage(kNaN, false), "0");
    EXPECT_EQ(FormatPowerFactorAverage(12345678901.25, true), "12345678901.3");
    EXPECT_EQ(FormatPowerFactorAverage(12345678901234.56, true), "12345678901235");
    EXPECT_EQ(FormatPowerFactorAverage(12345678901234.56, false), "12345678901234");
    EXPECT_EQ(FormatPowerFactorAverage(123456789012345.6, true), "1.23456789E+14");
    EXPECT_EQ(FormatPowerFactorAverage(123456789012345.6, false), "1.23456789E+14");
}

TEST_F(NumberFormat, HintTextIsFixedDecimalsAndUnit) {
    EXPECT_EQ(HintText(300 / 0.3048, 3, "ft/s"), "984.252 ft/s");
    EXPECT_EQ(HintText(0.6479891, 6, "g"), "0.647989 g");
    EXPECT_EQ(HintText(-0.0001, 3, "J"), "0.000 J");
    const DecimalSeparatorGuard comma(u',');
    EXPECT_EQ(HintText(10.5, 3, "kmh"), "10,500 kmh");
}

TEST(SanitizeMask, KeepsOnlyValidMasks) {
    const QString fallback = "0#";
    const struct {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"  00##  ", u"00##"},
        {u"\t0#\t", u"0#"},
        {u"0", u"0"},
        {u"0000000000", u"0000000000"},
        {u"0#########", u"0#########"},
        {u"00000000000", u"0#"},
        {u"#0", u"0#"},
        {u"0a", u"0#"},
        {u"0.0", u"0#"},
        {u"0 0", u"0#"},
        {u"", u"0#"},
        {u"   ", u"0#"},
        {u"\uFF10", u"0#"},
        {u"0\u00A7", u"0#"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SanitizeMask(QString::fromUtf16(c.text), fallback), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(ParseNumber, AcceptsCommaOrPoint) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {{"12,5", 12.5}, {"345.6", 345.6},   {" -0,25 ", -0.25},
                 {"1e5", 1e5},   {"1,5E-3", 0.0015}, {",5", 0.5}};
    for (const auto& c : cases) {
        double value = 0;
        ASSERT_TRUE(ParseNumber(c.text, value)) << c.text;
        EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
    }
}

TEST(ParseNumber, FailsWithoutTouchingTheValue) {
    const QString texts[] = {
        "",
        "nr",
        "1,234.5",
        "12,5,0",
        "12.5 m/s",
        "0x10",
        "inf",
        "1e400",
        QString(63, u'1'),
        QStringLiteral(" 1") + QString(61, u'0'),
        "\u00e912",
        "12\u0080",
        "1\x01"
        "2",
    };
    for (const QString& text : texts) {
        double value = 42;
        EXPECT_FALSE(ParseNumber(text, value)) << text.toStdString();
        EXPECT_EQ(value, 42);
    }
}

TEST(ParseNumber, SixtyTwoCharactersAreTheLimit) {
    double value = 0;
    const QString digits62 = QStringLiteral("0.") + QString(59, u'0') + QStringLiteral("5");
    ASSERT_EQ(digits62.size(), 62);
    EXPECT_TRUE(ParseNumber(digits62, value));
    EXPECT_DOUBLE_EQ(value, 5e-60);
    EXPECT_FALSE(ParseNumber(digits62 + QStringLiteral("1"), value));
    EXPECT_FALSE(ParseNumber(QString(62, u' ') + QStringLiteral("5"), value));
}

TEST(ParseNumberLenient, FallsBackToTheLastNumber) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"V=345.6 m/s", 345.6}, {"345,6 nr 12", 345.6}, {"1,234.5", 234.5},
        {"12,5", 12.5},         {"speed 5-3", -3},      {"1.2.3", 2.3},
        {"x.5 m/s", 0.5},       {"V 1.5e3 m/s", 3},     {"\u00e9\u00e8 812,4 \u00fc", 812.4},
    };
    for (const auto& c : cases) {
        double value = 0;
        ASSERT_TRUE(ParseNumberLenient(QString::fromUtf8(c.text), value)) << c.text;
        EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
    }
}

TEST(ParseNumberLenient, FailsWhenNoNumberIsFound) {
    const QString texts[] = {
        "", "nr", "nr 7", "no digits", "  nr 12", QString(100000, u'x'), QString(100, u'7')};
    for (const QString& text : texts) {
        double value = 42;
        EXPECT_FALSE(ParseNumberLenient(text, value)) << text.left(40).toStdString();
        EXPECT_EQ(value, 42);
    }
}

TEST(ParseNumberLenient, FindsTheNumberAtTheEndOfAVeryLongText) {
    double value = 0;
    EXPECT_TRUE(ParseNumberLenient(QString(100000, u'x') + QStringLiteral(" 812.5 m/s"), value));
    EXPECT_EQ(value, 812.5);
}

TEST(ExtractLastNumber, Table) {
    const struct {
        const char16_t* text;
        const char16_t* expected; // nullptr: nothing
    } cases[] = {
        {u"V=123.4 m/s nr 5", u"123.4"},
        {u"123,45", u"123,45"},
        {u"speed 5-3", u"-3"},
        {u"1.2.3", u"2.3"},
        {u"x.5 m/s", u".5"},
        {u"nr 7", nullptr},
        {u"no digits", nullptr},
        {u"", nullptr},
        {u"nr", nullptr},
        {u"  \tnr 5", nullptr},
        {u"abc nr 5", nullptr},
        {u"5\tnr 3", u"5"},
        {u"12 nr 34 nr 56", u"12"},
        {u"NR 5", u"5"},
        {u"x-,5", u"-,5"},
        {u"3--4", u"-4"},
        {u"1,2,3", u"2,3"},
        {u"1,234.5", u"234.5"},
        {u".5.", u".5"},
        {u"-5", u"-5"},
        {u"5-", u"5"},
        {u"7", u"7"},
        {u"\u00e912\u00fc", u"12"},
        {u"\u00805\u00ff", u"5"},
        {u"\uFF13\uFF14", nullptr},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const std::optional<QString> result = ExtractLastNumber(text);
        if (c.expected == nullptr) {
            EXPECT_FALSE(result.has_value()) << text.toStdString();
            continue;
        }
        ASSERT_TRUE(result.has_value()) << text.toStdString();
        EXPECT_EQ(*result, QString::fromUtf16(c.expected)) << text.toStdString();
    }
}

TEST(ExtractLastNumber, VeryLongTexts) {
    const QString digits(200000, u'9');
    EXPECT_EQ(ExtractLastNumber(digits + QStringLiteral(" m/s")), digits);
    EXPECT_EQ(ExtractLastNumber(QStringLiteral("1 ") + QString(200000, u'x')), "1");
    EXPECT_FALSE(ExtractLastNumber(QString(200000, u'.')).has_value());
}

TEST(ReadShotValue, ReadsExponentsAndNeverATailOfALongerNumber) {
    const struct {
        const char16_t* text;
        std::optional<double> expected;
    } cases[] = {
        {u"8.125e2", 812.5},
        {u"1e3", 1000},
        {u" 812,5 ", 812.5},
        {u"V 1.5e3 m/s", 1500},
        {u"t=1E-3 s", 0.001},
        {u"v 2e+2x", 200},
        {u"V=805 nr 3", 805},
        {u"81\u00072.5", 812.5},
        {u"812.4 m/s", 812.4},
        {u"x.5", 0.5},
        {u"-3", -3},
        {u"1.234.567", std::nullopt},
        {u"812,5,0", std::nullopt},
        {u"5-3", std::nullopt},
        {u"3--4", std::nullopt},
        {u"abc", std::nullopt},
        {u"nr 7", std::nullopt},
        {u"", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(ReadShotValue(text), c.expected) << text.toStdString();
    }
}

TEST(LocateShotNumber, GivesWhereTheNumberStandsBesideItsValue) {
    const struct {
        const char16_t* text;
        double value;
        qsizetype start;
        qsizetype end;
    } cases[] = {
        {u"812.5", 812.5, 0, 5},    {u" 812,5 ", 812.5, 0, 7},         {u"V 1.5e3 m/s", 1500, 2, 7},
        {u"V=805 nr 3", 805, 2, 5}, {u"count -500 ft/s", -500, 6, 10}, {u"ft/s: 2665.4", 2665.4, 6, 12},
        {u"V0 = abc", 0, 1, 2},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const std::optional<LocatedNumber> number = LocateShotNumber(text);
        ASSERT_TRUE(number.has_value()) << text.toStdString();
        EXPECT_EQ(number->value, c.value) << text.toStdString();
        EXPECT_EQ(number->start, c.start) << text.toStdString();
        EXPECT_EQ(number->end, c.end) << text.toStdString();
    }
    EXPECT_FALSE(LocateShotNumber(QStringLiteral("1.234.567")).has_value());
}

TEST(LocaleSeparator, ParsersAcceptTheLocaleOwnSeparator) {
    const DecimalSeparatorGuard arabic(u'\u066B');
    double value = 0;
    ASSERT_TRUE(ParseNumber(QStringLiteral("812\u066B25"), value));
    EXPECT_DOUBLE_EQ(value, 812.25);
    ASSERT_TRUE(ParseNumberLenient(QStringLiteral("V 812\u066B25 m/s"), value));
    EXPECT_DOUBLE_EQ(value, 812.25);
    EXPECT_EQ(ExtractLastNumber(QStringLiteral("v=812\u066B25")), QStringLiteral("812\u066B25"));
    EXPECT_EQ(ReadShotValue(QStringLiteral("812\u066B25")), 812.25);
    EXPECT_EQ(ReadShotValue(QStringLiteral("812,25")), 812.25);
}

TEST(LocaleSeparator, ShotFilesUseCommaOrPointOnly) {
    const struct {
        char16_t locale;
        char16_t file;
    } cases[] = {{u'.', u'.'}, {u',', u','}, {u'\u066B', u'.'}, {u'\u060C', u'.'}};
    for (const auto& c : cases) {
        const DecimalSeparatorGuard guard{QChar(c.locale)};
        EXPECT_EQ(ShotFileDecimalSeparator(), QChar(c.file)) << int(c.locale);
    }
}

TEST(StripControlChars, KeepsTabAndEverythingFromBlankUp) {
    const struct {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"a\u0001b\tc\r\n", u"ab\tc"},
        {u"\u001f \u007f", u" \u007f"},
        {u"\u0080\u00e9\u20ac\U0001F600", u"\u0080\u00e9\u20ac\U0001F600"},
        {u"\r\n\u0000", u""},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripControlChars(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected));
    const QString noise = QString(100000, QChar(u'\u0002')) + QStringLiteral("812.5");
    EXPECT_EQ(StripControlChars(noise), "812.5");
}

} // namespace
