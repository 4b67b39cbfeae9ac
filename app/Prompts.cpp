#include "app/Prompts.h"
#include "app/StringChoiceDialog.h"

#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// "TXT (*.txt)|*.txt|All (*.*)|*.*" -> "TXT (*.txt);;All (*.*)": every description is followed by its
// pattern.
QString QtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList described;
    for (int i = 0; i < parts.size(); i += 2)
        described.append(parts.at(i));
    return described.join(QStringLiteral(";;"));
}

// "TXT (*.txt)" -> "txt"; empty for a filter of several patterns or none.
QString SuffixOfFilter(const QString& filter) {
    static const QRegularExpression single(QStringLiteral(R"(\(\*\.(\w+)\)$)"));
    return single.match(filter).captured(1);
}

// A typed name keeps the suffix it was typed with; only a save dialog adds one, the chosen filter's, to a
// name without it (an open dialog would look for "services.csv" when "services" was typed).
SaveChoice RunFileDialog(QWidget* parent, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.title, request.folder, QtFilter(request.filter));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.selectedFilter.isEmpty())
        dialog.selectNameFilter(request.selectedFilter);
    if (mode == QFileDialog::AcceptSave) {
        const QString chosenSuffix = SuffixOfFilter(dialog.selectedNameFilter());
        dialog.setDefaultSuffix(chosenSuffix.isEmpty() ? request.defaultSuffix : chosenSuffix);
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &request](const QString& filter) {
                             const QString suffix = SuffixOfFilter(filter);
                             dialog.setDefaultSuffix(suffix.isEmpty() ? request.defaultSuffix : suffix);
                         });
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {dialog.selectedFiles().first(), dialog.selectedNameFilter()};
}

} // namespace

void WidgetPrompts::showMessage(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, parent ? parent->windowTitle() : QString(), text);
}

SaveChoice WidgetPrompts::saveFileName(QWidget* parent, const FileDialogRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

QString WidgetPrompts::openFileName(QWidget* parent, const FileDialogRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptOpen).path;
}

bool WidgetPrompts::confirmRangeCut(QWidget* parent, const RangeCutQuestion& question) {
    QDialog dialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(question.caption);
    dialog.setFixedSize(question.width, question.height);
    auto* label = new QLabel(question.text, &dialog);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setGeometry(20, 24, question.width - 40, 60);
    // The cut cannot be undone: Enter and a stray click on the focused button keep the shots.
    constexpr int kButtonWidth = 138;
    constexpr int kButtonGap = 12;
    const int left = (question.width - 2 * kButtonWidth - kButtonGap) / 2;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setAutoDefault(false);
    ok->setGeometry(left, 96, kButtonWidth, 40);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setDefault(true);
    cancel->setGeometry(left + kButtonWidth + kButtonGap, 96, kButtonWidth, 40);
    cancel->setFocus();
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<int> WidgetPrompts::chooseString(QWidget* parent, const StringChoiceQuestion& question) {
    StringChoiceDialog dialog(parent, question);
    return dialog.ask();
}

bool WidgetPrompts::takeStatedWeight(QWidget* parent, const WeightOffer& offer) {
    QMessageBox box(QMessageBox::Question, offer.caption, offer.text, QMessageBox::NoButton, parent);
    QPushButton* take = box.addButton(QStringLiteral("Take the file's weight"), QMessageBox::AcceptRole);
    box.setDefaultButton(box.addButton(QStringLiteral("Keep the weight box"), QMessageBox::RejectRole));
    box.exec();
    return box.clickedButton() == take;
}

bool WidgetPrompts::confirm(QWidget* parent, const QString& caption, const QString& text) {
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

QString WidgetPrompts::chooseFolder(QWidget* parent, const QString& caption, const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

UnsavedShotsAnswer WidgetPrompts::askUnsavedShots(QWidget* parent, const UnsavedShotsQuestion& question) {
    QMessageBox box(QMessageBox::Warning, question.caption, question.text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return UnsavedShotsAnswer::Save;
    case QMessageBox::Discard:
        return UnsavedShotsAnswer::Discard;
    default:
        return UnsavedShotsAnswer::Cancel;
    }
}
