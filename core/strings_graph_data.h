// What the strings graph shows: the analysed ladder, the units, the graph choices and the title block.
#pragma once

#include "core/strings_analysis.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

enum class StringsGraphMode { Shots, MeanSd, MeanCi };

// "shots", "sd", "ci" as the strings file and the command line write them; nothing for another text.
QString StringsGraphModeName(StringsGraphMode mode);
std::optional<StringsGraphMode> StringsGraphModeFromName(const QString& name);

struct StringsGraphChoices {
    StringsGraphMode mode = StringsGraphMode::MeanSd;
    bool fitLine = true;
    bool flatSpots = true;
};

// The typed details of the title block, by key.
using StringsDetails = QMap<QString, QString>;
// The keys in the order the title block shows them: rifle, cartridge, bullet, powder, primer, brass, coal,
// date, temperature, notes.
const QStringList& StringsDetailKeys();
// "Rifle", "COAL", ...
QString StringsDetailLabel(const QString& key);
// "Rifle: Tikka T3x   Cartridge: 6.5 Creedmoor   ..." of the details that are filled in.
QString StringsTitleLine(const StringsDetails& details);

struct StringsGraphData {
    LadderAnalysis analysis;
    QString unit;         // velocity caption
    QString variableName; // "Charge weight"
    QString variableUnit; // "gr", or empty
    StringsDetails details;
    StringsGraphChoices choices;
    // Ticked strings left off the graph, its steps and its slope because others have values and they have none
    // (at their row numbers, which mean nothing on the variable's scale).
    QList<LadderPoint> withoutValue;
};

class StringsModel;
// The graph's data of the model's ticked rows in its unit. While no row has a value the row numbers stand in
// ("String", no unit); once some have, the others are left off and listed in `withoutValue`.
StringsGraphData MakeStringsGraphData(const StringsModel& model, const StringsDetails& details,
                                      const StringsGraphChoices& choices);
