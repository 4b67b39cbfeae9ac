// Shot files named on the command line, loaded into the window as LOAD loads a file chosen in its dialog.
#pragma once

#include "app/Prompts.h"

#include <QStringList>
#include <memory>

class TForm1;

// The window's prompts, except that LOAD's open dialog can be answered with a chosen file instead of asking.
class StartupFilePrompts : public Prompts {
public:
    explicit StartupFilePrompts(std::shared_ptr<Prompts> inner);

    void showMessage(QWidget* parent, const QString& text) override;
    SaveChoice saveFileName(QWidget* parent, const FileDialogRequest& request) override;
    QString openFileName(QWidget* parent, const FileDialogRequest& request) override;
    bool confirmRangeCut(QWidget* parent, const RangeCutQuestion& question) override;
    std::optional<int> chooseString(QWidget* parent, const StringChoiceQuestion& question) override;
    bool takeStatedWeight(QWidget* parent, const WeightOffer& offer) override;
    bool confirm(QWidget* parent, const QString& caption, const QString& text) override;
    QString chooseFolder(QWidget* parent, const QString& caption, const QString& folder) override;
    UnsavedShotsAnswer askUnsavedShots(QWidget* parent, const UnsavedShotsQuestion& question) override;

    // The open dialog answers `path` while it is set; empty asks again.
    void choose(const QString& path) { chosen = path; }

private:
    std::shared_ptr<Prompts> inner;
    QString chosen;
};

// Loads the files in order, each as LOAD does, so they add up like files loaded one after another. A ".txt"
// or ".csv" name first switches the window's file format to match, as Ctrl+T does. A file that cannot be read
// shows its error and the next one still loads.
void LoadStartupFiles(TForm1& form, StartupFilePrompts& prompts, const QStringList& paths);
