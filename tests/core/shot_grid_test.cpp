// The read-out's texts: the grid in energy and power-factor mode, the stored or typed weight behind the average
// energy, and the newest shot's energy.
#include "core/shot_grid.h"
#include "decimal_separator_guard.h"

#include <gtest/gtest.h>

namespace {

ShotStats StatsOf(std::initializer_list<double> values) {
    ShotStats stats;
    for (double v : values) {
        AccumulateShot(stats, v);
        stats.sumOfSquares += v * v;
    }
    return stats;
}

ReadoutContext Context(bool pf, bool plain, bool cnv, const QString& weight = QStringLiteral("10")) {
    ReadoutContext context;
    context.readout.pfMode = pf;
    context.readout.pfPlain = plain;
    context.readout.cnvMode = cnv;
    context.readout.weightGrams = 10;
    context.units = {true, false, 0};
    context.weightText = weight;
    return context;
}

} // namespace

TEST(ShotGrid, ShotsGiveTheirFiguresInTheMasks) {
    const DecimalSeparatorGuard point(u'.');
    const ShotStats stats = StatsOf({300, 302, 310});
    const EnergyBasis basis{stats.sumOfSquares / 3, std::nullopt};
    const GridTexts texts = ShotGridTexts(stats, basis, Context(false, false, false));
    EXPECT_EQ(texts, (GridTexts{"304.0", "310.0", "300.0", "10.0", "5.29", "3", "462.17"}));

    ReadoutContext wide = Context(false, false, false);
    wide.readout.maskVG = QStringLiteral("000");
    EXPECT_EQ(ShotGridTexts(stats, basis, wide).mean, "304.000");
}

TEST(ShotGrid, TheAverageEnergyTakesStoredValuesOnlyInCnvMode) {
    const DecimalSeparatorGuard point(u'.');
    const ShotStats stats = StatsOf({300, 310});
    // Stored m/s values of 100: 10 g at 100 m/s is 50 J, whatever the screen shows.
    const EnergyBasis stored{stats.sumOfSquares / 2, 100.0 * 100.0};
    const struct {
        const char* name;
        ReadoutContext context;
        EnergyBasis basis;
        QString energy;
    } cases[] = {
        {"cnv, stored", Context(false, false, true), stored, "50.00"},
        {"cnv, nothing stored", Context(false, false, true), {stats.sumOfSquares / 2, std::nullopt}, "465.25"},
        {"typed weight", Context(false, false, false), stored, "465.25"},
        {"weight that reads as no number", Context(false, false, false, "abc"), stored, "0.00"},
        // 10 g are 154.32 grains; 305 m/s are 1000.66 ft/s.
        {"power factor IPSC", Context(true, false, false), stored, "154"},
        {"power factor plain", Context(true, true, false), stored, "154.4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AverageEnergyText(stats, c.basis, c.context), c.energy);
    }
}

TEST(ShotGrid, NoShotsGiveTheZeroTexts) {
    const DecimalSeparatorGuard point(u'.');
    const struct {
        bool pf, plain;
        QString energy;
    } cases[] = {{false, false, "0.00"}, {true, false, "0"}, {true, true, "0.0"}};
    for (const auto& c : cases) {
        const ReadoutContext context = Context(c.pf, c.plain, false);
        const GridTexts texts = ShotGridTexts({}, {}, context);
        EXPECT_EQ(texts, (GridTexts{"0.0", "0.0", "0.0", "0.0", "0.0", "0", c.energy}));
        EXPECT_EQ(texts, ZeroGridTexts(context.readout));
    }
    EXPECT_EQ(GridCaptionsFor(true).energy, "PAVG");
    EXPECT_EQ(GridCaptionsFor(false).energy, "EAVG");
}

TEST(ShotGrid, TheNewestEnergyFollowsTheMode) {
    const DecimalSeparatorGuard point(u'.');
    const struct {
        const char* name;
        ReadoutContext context;
        NewestShot newest;
        QString text;
    } cases[] = {
        {"typed weight", Context(false, false, false), {300.0, 100.0}, "450.00"},
        {"negative weight counts as none", Context(false, false, false, "-3"), {300.0, std::nullopt}, "0.00"},
        {"no newest", Context(false, false, false), {std::nullopt, std::nullopt}, "0.00"},
        {"cnv takes the stored value", Context(false, false, true), {300.0, 100.0}, "50.00"},
        {"cnv without a stored value", Context(false, false, true), {300.0, std::nullopt}, "450.00"},
        {"power factor", Context(true, true, false), {300.0, 100.0}, "151.9"},
        {"power factor without newest", Context(true, false, false), {std::nullopt, 100.0}, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NewestEnergyText(c.newest, c.context), c.text);
    }
}
