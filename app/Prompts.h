// The window's questions to the user (message boxes, file dialogs, the range-cut confirmation), replaceable
// in tests.
#pragma once

#include "files/import_load.h"

#include <QList>
#include <QString>
#include <optional>

class QWidget;

struct FileDialogRequest {
    QString title;
    QString filter;         // "CSV (*.csv)|..." style filters are converted by the dialog implementation
    QString defaultSuffix;  // without the dot; a save dialog adds the chosen filter's suffix instead
    QString folder;         // proposed folder
    QString fileName;       // proposed name
    QString selectedFilter; // the filter chosen when the dialog opens ("TXT (*.txt)"); empty: the first
};

// The file a save dialog chose and the filter chosen with it ("CSV (*.csv)"); an empty path when cancelled.
struct SaveChoice {
    QString path;
    QString filter;
};

// The question before live shots that no file holds are cleared or closed away.
struct UnsavedShotsQuestion {
    QString caption; // "VELORA"
    QString text;
};
enum class UnsavedShotsAnswer { Save, Discard, Cancel };

struct RangeCutQuestion {
    QString caption; // "A/B"
    QString text;
    int width = 0;
    int height = 0;
};

struct StringChoiceQuestion {
    QString caption; // "LOAD: LabRadar report"
    QString unit;    // the display unit of the means, "m/s"
    QList<StringChoiceRow> rows;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    virtual void showMessage(QWidget* parent, const QString& text) = 0;
    // The chosen path and filter, or an empty path when cancelled. No overwrite question.
    virtual SaveChoice saveFileName(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual QString openFileName(QWidget* parent, const FileDialogRequest& request) = 0;
    // true for OK; closing the dialog cancels.
    virtual bool confirmRangeCut(QWidget* parent, const RangeCutQuestion& question) = 0;
    // The index of the chosen string, kAllStrings for all of them, or nothing when cancelled.
    virtual std::optional<int> chooseString(QWidget* parent, const StringChoiceQuestion& question) = 0;
    // true: take the weight the file states into the weight box; closing the question keeps the box.
    virtual bool takeStatedWeight(QWidget* parent, const WeightOffer& offer) = 0;
    // true for Yes.
    virtual bool confirm(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The chosen folder, or empty when cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& caption, const QString& folder) = 0;
    // Save / Discard / Cancel; closing the question cancels.
    virtual UnsavedShotsAnswer askUnsavedShots(QWidget* parent, const UnsavedShotsQuestion& question) = 0;
};

// Real dialogs.
class WidgetPrompts : public Prompts {
public:
    void showMessage(QWidget* parent, const QString& text) override;
    SaveChoice saveFileName(QWidget* parent, const FileDialogRequest& request) override;
    QString openFileName(QWidget* parent, const FileDialogRequest& request) override;
    bool confirmRangeCut(QWidget* parent, const RangeCutQuestion& question) override;
    std::optional<int> chooseString(QWidget* parent, const StringChoiceQuestion& question) override;
    bool takeStatedWeight(QWidget* parent, const WeightOffer& offer) override;
    bool confirm(QWidget* parent, const QString& caption, const QString& text) override;
    QString chooseFolder(QWidget* parent, const QString& caption, const QString& folder) override;
    UnsavedShotsAnswer askUnsavedShots(QWidget* parent, const UnsavedShotsQuestion& question) override;
};
