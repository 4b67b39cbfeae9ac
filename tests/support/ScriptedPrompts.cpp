#include "ScriptedPrompts.h"

namespace {
template <typename T> T TakeOr(std::deque<T>& answers, T fallback) {
    if (answers.empty())
        return fallback;
    T answer = answers.front();
    answers.pop_front();
    return answer;
}
} // namespace

void ScriptedPrompts::showMessage(QWidget*, const QString& text) {
    messages.append(text);
}

SaveChoice ScriptedPrompts::saveFileName(QWidget*, const FileDialogRequest& request) {
    saveRequests.append(request);
    const QString path = TakeOr(saveAnswers, QString());
    return {path, TakeOr(saveFilterAnswers, request.selectedFilter)};
}

QString ScriptedPrompts::openFileName(QWidget*, const FileDialogRequest& request) {
    openRequests.append(request);
    return TakeOr(openAnswers, QString());
}

bool ScriptedPrompts::confirmRangeCut(QWidget*, const RangeCutQuestion& question) {
    confirmQuestions.append(question);
    return TakeOr(confirmAnswers, false);
}

std::optional<int> ScriptedPrompts::chooseString(QWidget*, const StringChoiceQuestion& question) {
    stringQuestions.append(question);
    return TakeOr(stringAnswers, std::optional<int>());
}

bool ScriptedPrompts::takeStatedWeight(QWidget*, const WeightOffer& offer) {
    weightOffers.append(offer);
    return TakeOr(weightAnswers, false);
}

bool ScriptedPrompts::confirm(QWidget*, const QString&, const QString& text) {
    yesNoQuestions.append(text);
    return TakeOr(yesNoAnswers, false);
}

QString ScriptedPrompts::chooseFolder(QWidget*, const QString&, const QString&) {
    return TakeOr(folderAnswers, QString());
}

UnsavedShotsAnswer ScriptedPrompts::askUnsavedShots(QWidget*, const UnsavedShotsQuestion& question) {
    unsavedQuestions.append(question);
    return TakeOr(unsavedAnswers, UnsavedShotsAnswer::Discard);
}
