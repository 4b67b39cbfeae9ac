// The variable's value that a string's name gives: a number with a weight unit ("44.6gr", "2.89 g").
#pragma once

#include <QString>
#include <optional>

enum class WeightUnit { Grains, Grams };

struct NamedWeight {
    double value = 0;
    WeightUnit unit = WeightUnit::Grains;
};

// The one weight the name holds. Grains: gr, grs, grn, gn, gt (a slip for gr next to it on the keyboard),
// grain(s); grams: g, gram(s); the number may use "." or "," and a space may stand before the unit. A name
// with several weights ("175gr SMK 44.5gr") gives the only one with decimals (a charge, not a bullet);
// nothing when that still leaves more or fewer than one.
std::optional<NamedWeight> WeightFromName(const QString& name);

// The weight in `unit`.
double WeightIn(const NamedWeight& weight, WeightUnit unit);

// "gr" or "g"; nothing for any other variable unit (the name rule fills only a weight).
std::optional<WeightUnit> WeightUnitFromName(const QString& unitName);
// The unit in words after a slope: "grain", "gram".
QString WeightUnitWord(WeightUnit unit);
