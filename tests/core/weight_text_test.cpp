// The weight box's text: plain numbers, numbers with a unit of their own, and texts that are no weight.
#include "core/weight_text.h"
#include "decimal_separator_guard.h"

#include <gtest/gtest.h>

namespace {

constexpr UnitState kGrams{true, false, 0};
constexpr UnitState kGrains{false, false, 0};
constexpr UnitState kKilograms{true, false, 1};
constexpr UnitState kPounds{false, false, 1};

} // namespace

TEST(WeightText, ReadsNumbersAndConvertsATypedUnit) {
    const DecimalSeparatorGuard point(u'.');
    const struct {
        const char* text;
        UnitState units;
        double display;
        const char* number;
    } cases[] = {
        {"10.9", kGrams, 10.9, "10.9"},
        {" 10,9 ", kGrams, 10.9, "10,9"},
        {"10.9 g", kGrams, 10.9, "10.9"},
        {"10.9G", kGrams, 10.9, "10.9"},
        {"168gr", kGrains, 168, "168"},
        {"168 Grains", kGrains, 168, "168"},
        {"168gt", kGrains, 168, "168"},
        {"1 grain", kGrains, 1, "1"},
        {"168gr", kGrams, 10.88621688, "10.88621688"},
        {"10 grams", kGrains, 154.32358352941430, "154.323583529414"},
        {"0.5 kg", kGrams, 500, "500"},
        {"1 lb", kGrains, 7000, "7000"},
        {"500 g", kKilograms, 0.5, "0.5"},
        {"7000 gr", kPounds, 1, "1"},
        {"1e3", kGrams, 1000, "1e3"},
        {"-5", kGrams, -5, "-5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<TypedWeightEntry> entry = ReadWeightText(QString::fromUtf8(c.text), c.units);
        ASSERT_TRUE(entry.has_value());
        EXPECT_NEAR(entry->display, c.display, 1e-9);
        EXPECT_EQ(entry->number, QString::fromLatin1(c.number));
    }
}

TEST(WeightText, TextsThatAreNoWeightGiveNothing) {
    for (const char* text : {"", "   ", "1o.9", "abc", "g", "10 oz", "10 g gr", "10.9.1 g", "gr 10"})
        EXPECT_FALSE(ReadWeightText(QString::fromLatin1(text), kGrams).has_value()) << text;
}

TEST(WeightText, UnitWordsAndTheRefusal) {
    EXPECT_EQ(WeightWordOf("GRS"), WeightWord::Grain);
    EXPECT_EQ(WeightWordOf("Gram"), WeightWord::Gram);
    EXPECT_EQ(WeightWordOf("lbs"), WeightWord::Pound);
    EXPECT_EQ(WeightWordOf("kg"), WeightWord::Kilogram);
    EXPECT_FALSE(WeightWordOf("oz").has_value());
    EXPECT_EQ(WeightRefusalText(" 1o.9 ", "10.9 g"),
              "WEIGHT: \"1o.9\" not read (type 10.9, 168gr or 10.9 g): 10.9 g kept");
    EXPECT_EQ(WeightRefusalText("", "168 gr"), "WEIGHT: empty (type 10.9, 168gr or 10.9 g): 168 gr kept");
}
