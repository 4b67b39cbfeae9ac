// A Prompts stand-in that records every question and answers from a script, so tests never open a modal loop.
#pragma once

#include "app/Prompts.h"

#include <QStringList>
#include <deque>

class ScriptedPrompts : public Prompts {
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

    // Answers are taken in order; an empty script answers "cancel", except that the save dialog keeps the
    // filter it opened with and the unsaved-shots question answers Discard (a test that closes a window with
    // shots in it means to close it).
    std::deque<QString> saveAnswers;
    std::deque<QString> saveFilterAnswers;
    std::deque<UnsavedShotsAnswer> unsavedAnswers;
    std::deque<QString> openAnswers;
    std::deque<bool> confirmAnswers;
    std::deque<std::optional<int>> stringAnswers;
    std::deque<bool> weightAnswers;
    std::deque<bool> yesNoAnswers;
    std::deque<QString> folderAnswers;

    QStringList messages;
    QList<FileDialogRequest> saveRequests;
    QList<FileDialogRequest> openRequests;
    QList<RangeCutQuestion> confirmQuestions;
    QList<StringChoiceQuestion> stringQuestions;
    QList<WeightOffer> weightOffers;
    QStringList yesNoQuestions;
    QList<UnsavedShotsQuestion> unsavedQuestions;
};
