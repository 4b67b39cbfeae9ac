// The question which string of a device file to take: one line per string (name, date, shots, VELORA's mean,
// SD and ES, and what the file states about it), one or all of them.
#pragma once

#include "app/Prompts.h"

#include <QDialog>
#include <optional>

class QLabel;
class QTreeWidget;

class StringChoiceDialog : public QDialog {
public:
    StringChoiceDialog(QWidget* parent, const StringChoiceQuestion& question);
    // Runs the dialog: the chosen row, kAllStrings, or nothing when cancelled (Escape or closing).
    std::optional<int> ask();
    QTreeWidget* list() const { return rows; }
    // The note that the file's SD is the population deviation; null when no string states one.
    QLabel* note() const { return populationNote; }

private:
    QTreeWidget* rows = nullptr;
    QLabel* populationNote = nullptr;
    bool allChosen = false;
};
