// The read-out's figures as texts: the statistics grid (VAVG, VMAX, VMIN, dV, SV, NR and EAVG or PAVG) and the
// newest shot's energy, made from the numbers of the shots and the read-out's masks and modes, so that the
// grid, the CSV file's statistics row and the statistics image carry the same bytes.
#pragma once

#include "core/readout_state.h"
#include "core/shot_session.h"
#include "core/shot_stats.h"
#include "core/units.h"

#include <QString>
#include <optional>

// The read-out's inputs besides the numbers: masks and modes, the units and the weight box as typed.
struct ReadoutContext {
    ReadoutState readout;
    UnitState units;
    QString weightText;
};

// What an average energy is taken from.
struct EnergyBasis {
    double displayMeanSquare = 0;           // mean of the squared display velocities
    std::optional<double> storedMeanSquare; // mean of the squared m/s values, where the shots' own are known
};

struct GridTexts {
    QString mean;
    QString maximum;
    QString minimum;
    QString spread;
    QString deviation;
    QString count;
    QString energy; // EAVG, or PAVG in power-factor mode

    friend bool operator==(const GridTexts&, const GridTexts&) = default;
};

// The grid's captions, in the order of its rows.
struct GridCaptions {
    QString mean = QStringLiteral("VAVG");
    QString maximum = QStringLiteral("VMAX");
    QString minimum = QStringLiteral("VMIN");
    QString spread = QStringLiteral("dV");
    QString deviation = QStringLiteral("SV");
    QString count = QStringLiteral("NR");
    QString energy = QStringLiteral("EAVG"); // "PAVG" in power-factor mode
};
GridCaptions GridCaptionsFor(bool pfMode);

// The statistics image's figures: the grid's texts with the median, the CV and the weight beside them.
struct StatsImageFigures {
    GridTexts grid;
    bool powerFactor = false;
    QString median;
    QString cv;
    QString weight; // the number and its unit
};

// "0" in the energy mask, or the power factor's zero.
QString EnergyZeroText(const ReadoutState& readout);
// The grid without shots.
GridTexts ZeroGridTexts(const ReadoutState& readout);
// The grid of shots with these statistics; the zero grid without shots.
GridTexts ShotGridTexts(const ShotStats& stats, const EnergyBasis& basis, const ReadoutContext& context);
// The average energy (or power factor) of shots with these statistics.
QString AverageEnergyText(const ShotStats& stats, const EnergyBasis& basis, const ReadoutContext& context);

// The newest shot as the energy read-out takes it: its display velocity (none: the read-out shows no number)
// and, in CNV mode, the m/s value stored for it.
struct NewestShot {
    std::optional<double> display;
    std::optional<double> storedMps;
};
// The newest shot's energy or power factor.
QString NewestEnergyText(const NewestShot& newest, const ReadoutContext& context);
// The weight box as the screen's energies read it: a number, 0 when it holds none.
double TypedWeight(const QString& weightText);

// The grid's texts of every shown value, and of the shown values a selection holds (the A-B range).
GridTexts WholeGridTexts(const ShotSession& session, const ReadoutContext& context);
GridTexts SelectionGridTexts(const ShownSelection& inside, const ReadoutContext& context);
