#include "core/units.h"

#include "core/number_format.h"
#include "core/rtl_format.h"
#include "support/decimal_separator_guard.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

UnitState Units(bool metric, bool mix, int useKmh) {
    UnitState units;
    units.metric = metric;
    units.mix = mix;
    units.useKmh = useKmh;
    return units;
}

TEST(Units, ClampUseKmhKeepsZeroToTwo) {
    EXPECT_EQ(ClampUseKmh(-5), 0);
    EXPECT_EQ(ClampUseKmh(0), 0);
    EXPECT_EQ(ClampUseKmh(1), 1);
    EXPECT_EQ(ClampUseKmh(2), 2);
    EXPECT_EQ(ClampUseKmh(std::numeric_limits<int>::max()), 2);
}

TEST(Units, VelocityFactorsAreTheDoublesOfTheTable) {
    EXPECT_EQ(VelocityFactor(true, false), 1.0);
    EXPECT_EQ(VelocityFactor(true, true), 1 / 3.6);
    EXPECT_EQ(VelocityFactor(true, true), 0.2777777777777778);
    EXPECT_EQ(VelocityFactor(false, false), 0.3048);
    EXPECT_EQ(VelocityFactor(false, true), 1 / 2.2369362920544);
    EXPECT_EQ(VelocityFactor(false, true), 0.4470400000000005);
}

TEST(Units, HundredMetresPerSecondInEachDisplayUnit) {
    EXPECT_EQ(ToDisplayVelocity(100, Units(true, false, 0)), 100);
    EXPECT_EQ(ToDisplayVelocity(100, Units(true, false, 1)), 360);
    EXPECT_DOUBLE_EQ(ToDisplayVelocity(100, Units(false, false, 1)), 223.69362920544);
    EXPECT_DOUBLE_EQ(ToDisplayVelocity(100, Units(false, false, 0)), 328.0839895013123);
    // Divided by the factor, never multiplied by the reciprocal constant.
    EXPECT_EQ(ToDisplayVelocity(100, Units(false, true, 2)), 100 / 0.4470400000000005);
}

TEST(Units, FromDisplayVelocityMultipliesByTheFactor) {
    for (int useKmh : {0, 1, 2}) {
        for (bool metric : {true, false}) {
            const UnitState units = Units(metric, false, useKmh);
            EXPECT_EQ(FromDisplayVelocity(250, units), 250 * VelocityFactor(metric, useKmh > 0));
            EXPECT_NEAR(FromDisplayVelocity(ToDisplayVelocity(312.5, units), units), 312.5, 1e-12);
        }
    }
}

TEST(Units, WeightSystemFollowsVelocityUnlessMixed) {
    EXPECT_FALSE(Units(true, false, 0).imperialWeight());
    EXPECT_TRUE(Units(false, false, 0).imperialWeight());
    EXPECT_TRUE(Units(true, true, 0).imperialWeight());
    EXPECT_FALSE(Units(false, true, 0).imperialWeight());
}

TEST(Units, WeightConversions) {
    EXPECT_EQ(GramsFromDisplayWeight(10, Units(false, false, 0)), 10 * 0.06479891);
    EXPECT_EQ(GramsFromDisplayWeight(2, Units(false, false, 1)), 2 * 453.59237);
    EXPECT_EQ(GramsFromDisplayWeight(2, Units(true, false, 1)), 2000);
    EXPECT_EQ(GramsFromDisplayWeight(7.5, Units(true, false, 0)), 7.5);
    EXPECT_EQ(GramsFromDisplayWeight(10, Units(true, true, 0)), 10 * 0.06479891);
    EXPECT_EQ(DisplayWeightFromGrams(0.6479891, Units(false, false, 0)), 0.6479891 / 0.06479891);
    EXPECT_EQ(DisplayWeightFromGrams(453.59237, Units(true, true, 2)), 1);
    EXPECT_EQ(DisplayWeightFromGrams(2500, Units(true, false, 2)), 2.5);
    EXPECT_EQ(DisplayWeightFromGrams(12.25, Units(false, true, 0)), 12.25);
}

// Ten grains at 300 m/s.
TEST(Units, EnergyOfTenGrainsAtThreeHundred) {
    const UnitState imperial = Units(false, false, 0);
    const double fps = ToDisplayVelocity(300, imperial);
    const double joules = ScreenEnergyJoules(10, fps * fps, imperial);
    EXPECT_EQ(FormatFloat("0.0000", joules, u'.'), "29.1595");
    EXPECT_EQ(DisplayEnergy(joules, Units(true, false, 0)), joules);
    EXPECT_EQ(DisplayEnergy(joules, Units(true, true, 1)), joules);
    EXPECT_EQ(DisplayEnergy(joules, Units(true, false, 2)), joules / 1000);
    EXPECT_EQ(FormatFloat("0.00000", DisplayEnergy(joules, Units(false, false, 0)), u'.'), "21.50695");
    // The energy unit follows the velocity system, not the weight system.
    EXPECT_EQ(DisplayEnergy(joules, Units(false, true, 2)), joules * 0.737562149);
}

// The same shot typed in every unit system gives the same joules; a velocity factor taken once instead of
// squared would not (every factor here is far from 1).
TEST(Units, ScreenEnergyIsTheSameShotInEveryUnitSystem) {
    const double grams = 0.6479891;
    const double mps = 300;
    const double expected = grams * mps * mps / 2000;
    const struct {
        bool metric, mix;
        int useKmh;
    } cases[] = {{true, false, 0},  {true, false, 1}, {true, false, 2}, {false, false, 0},
                 {false, false, 1}, {true, true, 0},  {false, true, 2}};
    for (const auto& c : cases) {
        const UnitState units = Units(c.metric, c.mix, c.useKmh);
        const double v = ToDisplayVelocity(mps, units);
        const double typed = DisplayWeightFromGrams(grams, units);
        EXPECT_NEAR(ScreenEnergyJoules(typed, v * v, units), expected, expected * 1e-12)
            << c.metric << c.mix << c.useKmh;
    }
    // A mean of squares, not a square of means: shots of 200 and 400 m/s carry the energy of sqrt(1e5) m/s.
    const UnitState metric = Units(true, false, 0);
    EXPECT_NEAR(ScreenEnergyJoules(1, (200.0 * 200 + 400.0 * 400) / 2, metric), 1e5 / 2000, 1e-9);
}

TEST(Units, PowerFactorOfTenGrainsAtThreeHundred) {
    const UnitState imperial = Units(false, false, 0);
    const double pf = PowerFactor(ToDisplayVelocity(300, imperial), imperial, "10");
    EXPECT_NEAR(pf, 9.8425197, 1e-6);
    EXPECT_EQ(FormatPowerFactor(pf, false), "9");
    const DecimalSeparatorGuard point(u'.');
    EXPECT_EQ(FormatPowerFactor(pf, true), "9.8");
    const UnitState metricWithGrains = Units(true, true, 0);
    EXPECT_NEAR(PowerFactor(300, metricWithGrains, " 10,0 "), pf, 1e-9);
}

TEST(Units, PowerFactorCountsBadInputsAsNothing) {
    const UnitState metric = Units(true, false, 0);
    EXPECT_EQ(PowerFactor(300, metric, "abc"), 0);
    EXPECT_EQ(PowerFactor(300, metric, ""), 0);
    EXPECT_EQ(PowerFactor(300, metric, "-5"), 0);
    EXPECT_EQ(PowerFactor(-300, metric, "5"), 0);
    EXPECT_EQ(PowerFactor(std::numeric_limits<double>::quiet_NaN(), metric, "5"), 0);
    EXPECT_EQ(PowerFactor(300, metric, QString(63, u'1')), 0);
    EXPECT_GT(PowerFactor(300, metric, "1e0"), 0);
}

struct CaptionCase {
    bool metric;
    bool mix;
    int useKmh;
    const char* velocity;
    const char* weight;
    const char* energy;
};

TEST(Units, CaptionsOfEveryUnitSet) {
    const CaptionCase cases[] = {
        {true, false, 0, "m/s", "g ", "J"},      {true, false, 1, "kmh", "kg", "J"},
        {true, false, 2, "kmh", "kg", "kJ"},     {true, true, 0, "m/s", "gr", "J"},
        {true, true, 2, "kmh", "lb", "kJ"},      {false, false, 0, "ft/s", "gr", "ft-lb"},
        {false, false, 1, "mph", "lb", "ft-lb"}, {false, false, 2, "mph", "lb", "ft-lb"},
        {false, true, 0, "ft/s", "g ", "ft-lb"}, {false, true, 2, "mph", "kg", "ft-lb"},
    };
    for (const CaptionCase& c : cases) {
        const UnitState units = Units(c.metric, c.mix, c.useKmh);
        SCOPED_TRACE(testing::Message() << c.metric << c.mix << c.useKmh);
        EXPECT_EQ(VelocityCaption(units), c.velocity);
        EXPECT_EQ(WeightCaption(units), c.weight);
        EXPECT_EQ(EnergyCaption(units, false), c.energy);
        EXPECT_EQ(EnergyCaption(units, true), "PF");
    }
}

} // namespace
