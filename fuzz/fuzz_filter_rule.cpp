// ParseFilterRule on arbitrary rule texts, the rule applied by FilterAccepts, and its description read again.
#include "files/shot_filter.h"
#include "fuzz_support.h"

#include <cmath>

namespace {

void CheckRule(const FilterRule& rule, bool onShots) {
    FUZZ_CHECK(rule.onShots == onShots);
    if (!rule.active)
        return;
    FUZZ_CHECK(rule.hasLower || rule.hasUpper);
    FUZZ_CHECK(!rule.hasLower || std::isfinite(rule.lower));
    FUZZ_CHECK(!rule.hasUpper || std::isfinite(rule.upper));
    // The description shows the bounds rounded, but it is a rule of the same shape.
    const FilterRule again = ParseFilterRule(DescribeFilterRule(rule), onShots);
    FUZZ_CHECK(again.active && again.live == rule.live && again.hasLower == rule.hasLower &&
               again.hasUpper == rule.hasUpper && again.lowerInclusive == rule.lowerInclusive &&
               again.upperInclusive == rule.upperInclusive);
}

// A bound itself passes exactly when its side is inclusive, unless the other bound decides.
void CheckBounds(const FilterRule& rule) {
    if (!rule.active || !rule.hasLower || !rule.hasUpper || rule.lower >= rule.upper)
        return;
    FUZZ_CHECK(RulePasses(rule, rule.lower) == rule.lowerInclusive);
    FUZZ_CHECK(RulePasses(rule, rule.upper) == rule.upperInclusive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool onShots = in.ConsumeBool();
    const int shotNumber = in.ConsumeIntegral<int>();
    const double velocity = in.ConsumeFloatingPoint<double>();
    const QString text = RemainingText(in);

    ShotFilter filter;
    FilterRule& rule = onShots ? filter.shots : filter.velocity;
    rule = ParseFilterRule(text, onShots);
    filter.anyRule = rule.active;
    CheckRule(rule, onShots);
    CheckBounds(rule);

    const bool accepted = FilterAccepts(filter, shotNumber, velocity);
    FUZZ_CHECK(accepted == RulePasses(rule, onShots ? double(shotNumber) : velocity));
    if (!rule.active)
        FUZZ_CHECK(accepted);
    FUZZ_CHECK(!DescribeFilter(filter).isEmpty());
    return 0;
}
