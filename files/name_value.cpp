#include "files/name_value.h"

#include "core/weight_text.h"
#include "files/import_text.h"

#include <QList>
#include <QRegularExpression>

namespace {

struct Candidate {
    NamedWeight weight;
    bool decimals = false;
};

// A name's weight is a charge or a bullet: grains or grams, never kilograms or pounds.
std::optional<WeightUnit> UnitOfToken(const QString& token) {
    const std::optional<WeightWord> word = WeightWordOf(token);
    if (word == WeightWord::Grain)
        return WeightUnit::Grains;
    if (word == WeightWord::Gram)
        return WeightUnit::Grams;
    return std::nullopt;
}

QList<Candidate> Candidates(const QString& name) {
    // A number not glued to a letter or digit before it, a unit word not glued to a letter after it.
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![\p{L}\d.,])(\d+(?:[.,]\d+)?)\s?(\p{L}+)(?!\p{L}))"));
    QList<Candidate> found;
    auto it = pattern.globalMatch(name);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const std::optional<WeightUnit> unit = UnitOfToken(match.captured(2));
        if (!unit)
            continue;
        QString number = match.captured(1);
        const bool decimals = number.contains(u'.') || number.contains(u',');
        number.replace(u',', u'.');
        bool ok = false;
        const double value = number.toDouble(&ok);
        if (ok && value > 0)
            found.append({{value, *unit}, decimals});
    }
    return found;
}

} // namespace

std::optional<NamedWeight> WeightFromName(const QString& name) {
    const QList<Candidate> found = Candidates(name);
    if (found.size() == 1)
        return found.first().weight;
    std::optional<NamedWeight> withDecimals;
    for (const Candidate& candidate : found) {
        if (!candidate.decimals)
            continue;
        if (withDecimals)
            return std::nullopt;
        withDecimals = candidate.weight;
    }
    return withDecimals;
}

double WeightIn(const NamedWeight& weight, WeightUnit unit) {
    if (weight.unit == unit)
        return weight.value;
    return unit == WeightUnit::Grains ? weight.value * kGrainsPerGram : weight.value / kGrainsPerGram;
}

std::optional<WeightUnit> WeightUnitFromName(const QString& unitName) {
    const QString trimmed = unitName.trimmed().toLower();
    if (trimmed == QLatin1String("gr"))
        return WeightUnit::Grains;
    if (trimmed == QLatin1String("g"))
        return WeightUnit::Grams;
    return std::nullopt;
}

QString WeightUnitWord(WeightUnit unit) {
    return unit == WeightUnit::Grains ? QStringLiteral("grain") : QStringLiteral("gram");
}
