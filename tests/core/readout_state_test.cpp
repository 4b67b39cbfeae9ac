// The read-out's power-factor keys from every mode, and the units it hands out.
#include "core/readout_state.h"

#include <gtest/gtest.h>

namespace {

enum class Shown { Energy, Ipsc, Plain };

Shown ShownBy(const ReadoutState& r) {
    if (!r.pfMode)
        return Shown::Energy;
    return r.pfPlain ? Shown::Plain : Shown::Ipsc;
}

ReadoutState Showing(Shown shown) {
    ReadoutState r;
    r.pfMode = shown != Shown::Energy;
    r.pfPlain = shown == Shown::Plain;
    return r;
}

} // namespace

TEST(ReadoutState, PowerFactorKeysFromEveryMode) {
    const struct {
        Shown from;
        bool plainKey;
        Shown to;
    } cases[] = {
        {Shown::Energy, false, Shown::Ipsc}, {Shown::Ipsc, false, Shown::Energy},
        {Shown::Plain, false, Shown::Ipsc},  {Shown::Energy, true, Shown::Plain},
        {Shown::Plain, true, Shown::Energy}, {Shown::Ipsc, true, Shown::Plain},
    };
    for (const auto& c : cases) {
        ReadoutState r = Showing(c.from);
        if (c.plainKey)
            r.TogglePowerFactorPlain();
        else
            r.TogglePowerFactorIpsc();
        EXPECT_EQ(ShownBy(r), c.to) << int(c.from) << " " << c.plainKey;
    }
}

TEST(ReadoutState, UnitsCarryTheVelocityUnitSetting) {
    ReadoutState r;
    r.useKmh = 2;
    const UnitState units = r.UnitsFor(false, true);
    EXPECT_FALSE(units.metric);
    EXPECT_TRUE(units.mix);
    EXPECT_EQ(units.useKmh, 2);
    EXPECT_TRUE(r.largeUnits());
    r.useKmh = 0;
    EXPECT_FALSE(r.largeUnits());
}
