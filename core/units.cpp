#include "core/units.h"

#include "core/number_format.h"

#include <algorithm>

namespace {

// Sizes of the display units in the storage units. km/h and mph are the doubles of 1/3.6 and
// 1/2.2369362920544, written out so display values come from one division.
constexpr double kKmhFactor = 0.2777777777777778;
constexpr double kMphFactor = 0.4470400000000005;
constexpr double kKilogramFactor = 1000;

// Negative or NaN inputs count as nothing rather than giving a negative power factor.
double PositiveOrZero(double x) {
    return x > 0 ? x : 0;
}

} // namespace

int ClampUseKmh(int useKmh) {
    return std::clamp(useKmh, 0, 2);
}

double VelocityFactor(bool metric, bool largeUnits) {
    if (metric)
        return largeUnits ? kKmhFactor : 1.0;
    return largeUnits ? kMphFactor : kMetresPerFoot;
}

double ToDisplayVelocity(double metresPerSecond, const UnitState& units) {
    return metresPerSecond / VelocityFactor(units.metric, units.largeUnits());
}

std::vector<double> FromDisplayVelocities(const QList<double>& displayValues, const UnitState& units) {
    std::vector<double> series;
    series.reserve(static_cast<std::size_t>(displayValues.size()));
    for (double v : displayValues)
        series.push_back(FromDisplayVelocity(v, units));
    return series;
}

double FromDisplayVelocity(double displayValue, const UnitState& units) {
    return displayValue * VelocityFactor(units.metric, units.largeUnits());
}

double WeightFactor(bool imperialWeight, bool largeUnits) {
    if (imperialWeight)
        return largeUnits ? kGramsPerPound : kGramsPerGrain;
    return largeUnits ? kKilogramFactor : 1.0;
}

double GramsFromDisplayWeight(double weight, const UnitState& units) {
    return weight * WeightFactor(units.imperialWeight(), units.largeUnits());
}

double DisplayWeightFromGrams(double grams, const UnitState& units) {
    return grams / WeightFactor(units.imperialWeight(), units.largeUnits());
}

double ScreenEnergyJoules(double typedWeight, double meanSquareDisplayVelocity, const UnitState& units) {
    const double f = VelocityFactor(units.metric, units.largeUnits());
    return GramsFromDisplayWeight(typedWeight, units) * f * f * meanSquareDisplayVelocity / 2000;
}

double DisplayEnergy(double joules, const UnitState& units) {
    if (!units.metric)
        return joules * kFootPoundsPerJoule;
    if (ClampUseKmh(units.useKmh) == 2)
        return joules / 1000;
    return joules;
}

double PowerFactor(double displayVelocity, const UnitState& units, const QString& weightText) {
    double weight = 0; // stays 0 when the box holds no number
    ParseNumber(weightText, weight);
    const double feetPerSecond = PositiveOrZero(FromDisplayVelocity(displayVelocity, units) / kMetresPerFoot);
    const double grains = PositiveOrZero(GramsFromDisplayWeight(weight, units) / kGramsPerGrain);
    return grains * feetPerSecond / 1000;
}

QString VelocityCaption(const UnitState& units) {
    if (units.metric)
        return units.largeUnits() ? QStringLiteral("kmh") : QStringLiteral("m/s");
    return units.largeUnits() ? QStringLiteral("mph") : QStringLiteral("ft/s");
}

QString EnergyCaption(const UnitState& units, bool pfMode) {
    if (pfMode)
        return QStringLiteral("PF");
    if (!units.metric)
        return QStringLiteral("ft-lb");
    return ClampUseKmh(units.useKmh) == 2 ? QStringLiteral("kJ") : QStringLiteral("J");
}

QString WeightCaption(const UnitState& units) {
    if (units.imperialWeight())
        return units.largeUnits() ? QStringLiteral("lb") : QStringLiteral("gr");
    return units.largeUnits() ? QStringLiteral("kg") : QStringLiteral("g ");
}
