// The question which string of a device file to take: one line per string (name, date, shots, mean), one or
// all of them.
#pragma once

#include "app/Prompts.h"

#include <QDialog>
#include <optional>

class QTreeWidget;

class StringChoiceDialog : public QDialog {
public:
    StringChoiceDialog(QWidget* parent, const StringChoiceQuestion& question);
    // Runs the dialog: the chosen row, kAllStrings, or nothing when cancelled (Escape or closing).
    std::optional<int> ask();
    QTreeWidget* list() const { return rows; }

private:
    QTreeWidget* rows = nullptr;
    bool allChosen = false;
};
