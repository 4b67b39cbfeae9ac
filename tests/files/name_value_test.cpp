#include "files/name_value.h"

#include <gtest/gtest.h>

TEST(WeightFromName, Table) {
    const struct {
        const char* name;
        std::optional<double> value;
        WeightUnit unit;
    } cases[] = {
        {"44.6gr", 44.6, WeightUnit::Grains},
        {"31,0 gt", 31.0, WeightUnit::Grains},
        {"2.89 g", 2.89, WeightUnit::Grams},
        {"H4350 44.6 grains", 44.6, WeightUnit::Grains},
        {"Varget 41.5gn seated long", 41.5, WeightUnit::Grains},
        {"N140 2,75g", 2.75, WeightUnit::Grams},
        {"44 GR", 44, WeightUnit::Grains},
        {"load 10 grams", 10, WeightUnit::Grams},
        {"7,5x55 44.6gr", 44.6, WeightUnit::Grains},
        // A bullet weight beside the charge: the one with decimals is the charge.
        {"308 Win 175gr SMK 44.5gr", 44.5, WeightUnit::Grains},
        // Nothing that reads as a weight.
        {"6.5x55", std::nullopt, WeightUnit::Grains},
        {"H4350", std::nullopt, WeightUnit::Grains},
        {"Series 3", std::nullopt, WeightUnit::Grains},
        {"44.6grx", std::nullopt, WeightUnit::Grains},
        {"0 gr", std::nullopt, WeightUnit::Grains},
        {"", std::nullopt, WeightUnit::Grains},
        // Two candidates alike: no guess.
        {"44.5gr or 44.8gr", std::nullopt, WeightUnit::Grains},
        {"140gr 175gr", std::nullopt, WeightUnit::Grains},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<NamedWeight> weight = WeightFromName(c.name);
        ASSERT_EQ(weight.has_value(), c.value.has_value());
        if (!weight)
            continue;
        EXPECT_DOUBLE_EQ(weight->value, *c.value);
        EXPECT_EQ(weight->unit, c.unit);
    }
}

TEST(WeightFromName, ConvertsIntoTheVariablesUnit) {
    const NamedWeight grams{2.89, WeightUnit::Grams};
    EXPECT_NEAR(WeightIn(grams, WeightUnit::Grains), 44.6, 0.005);
    EXPECT_DOUBLE_EQ(WeightIn(grams, WeightUnit::Grams), 2.89);
    EXPECT_NEAR(WeightIn({44.6, WeightUnit::Grains}, WeightUnit::Grams), 2.89, 0.0005);
    EXPECT_EQ(WeightUnitFromName(" gr"), WeightUnit::Grains);
    EXPECT_EQ(WeightUnitFromName("g"), WeightUnit::Grams);
    EXPECT_FALSE(WeightUnitFromName("in").has_value());
}
