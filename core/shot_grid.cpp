#include "core/shot_grid.h"

#include "core/number_format.h"
#include "core/rtl_format.h"

GridCaptions GridCaptionsFor(bool pfMode) {
    GridCaptions captions;
    if (pfMode)
        captions.energy = QStringLiteral("PAVG");
    return captions;
}

QString EnergyZeroText(const ReadoutState& readout) {
    if (!readout.pfMode)
        return FormatFitted(readout.maskE, 0);
    return readout.pfPlain ? FormatFloat(QStringLiteral("0.0"), 0) : QStringLiteral("0");
}

GridTexts ZeroGridTexts(const ReadoutState& readout) {
    const QString zero = FormatFitted(readout.maskVG, 0);
    return {zero, zero, zero, zero, zero, QStringLiteral("0"), EnergyZeroText(readout)};
}

GridTexts ShotGridTexts(const ShotStats& stats, const EnergyBasis& basis, const ReadoutContext& context) {
    if (stats.count < 1)
        return ZeroGridTexts(context.readout);
    const QString& mask = context.readout.maskVG;
    return {FormatFitted(mask, stats.mean),        FormatFitted(mask, stats.maximum),
            FormatFitted(mask, stats.minimum),     FormatFitted(mask, stats.spread()),
            FormatFitted(mask, stats.deviation()), FormatCount(stats.count),
            AverageEnergyText(stats, basis, context)};
}

QString AverageEnergyText(const ShotStats& stats, const EnergyBasis& basis, const ReadoutContext& context) {
    const ReadoutState& readout = context.readout;
    if (stats.count < 1)
        return EnergyZeroText(readout);
    if (readout.pfMode)
        return FormatPowerFactorAverage(PowerFactor(stats.mean, context.units, context.weightText),
                                        readout.pfPlain);
    const double joules =
        readout.cnvMode && basis.storedMeanSquare
            ? *basis.storedMeanSquare * readout.weightGrams / 2000
            : ScreenEnergyJoules(TypedWeight(context.weightText), basis.displayMeanSquare, context.units);
    return FormatFitted(readout.maskE, DisplayEnergy(joules, context.units));
}

QString NewestEnergyText(const NewestShot& newest, const ReadoutContext& context) {
    const ReadoutState& readout = context.readout;
    const UnitState& units = context.units;
    if (readout.pfMode) {
        return newest.display ? FormatPowerFactor(PowerFactor(*newest.display, units, context.weightText),
                                                  readout.pfPlain)
                              : EnergyZeroText(readout);
    }
    const double factor = VelocityFactor(units.metric, units.largeUnits());
    if (!readout.cnvMode) {
        if (!newest.display)
            return EnergyZeroText(readout);
        const double mps = *newest.display * factor;
        const double grams = GramsFromDisplayWeight(std::max(TypedWeight(context.weightText), 0.0), units);
        return FormatFitted(readout.maskE, DisplayEnergy(grams * mps * mps / 2000, units));
    }
    if (!newest.storedMps && !newest.display)
        return EnergyZeroText(readout);
    const double mps = newest.storedMps ? *newest.storedMps : *newest.display * factor;
    return FormatFitted(readout.maskE, DisplayEnergy(mps * readout.weightGrams * mps / 2000, units));
}

double TypedWeight(const QString& weightText) {
    double typed = 0;
    return ParseNumber(weightText, typed) ? typed : 0;
}

GridTexts WholeGridTexts(const ShotSession& session, const ReadoutContext& context) {
    const ShotStats& stats = session.stats();
    // Only the CNV energy is taken from the shots' own m/s values; the other modes need not walk them for
    // every new shot.
    const std::optional<double> stored =
        context.readout.cnvMode ? session.shownMpsMeanSquare() : std::nullopt;
    return ShotGridTexts(stats, {stats.count > 0 ? stats.sumOfSquares / stats.count : 0, stored}, context);
}

GridTexts SelectionGridTexts(const ShownSelection& inside, const ReadoutContext& context) {
    std::optional<double> stored;
    if (inside.stored >= 1)
        stored = inside.storedSquares / inside.stored;
    const double meanSquare = inside.stats.count > 0 ? inside.displaySquares / inside.stats.count : 0;
    return ShotGridTexts(inside.stats, {meanSquare, stored}, context);
}
