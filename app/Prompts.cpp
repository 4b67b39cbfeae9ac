#include "app/Prompts.h"
#include "app/StringChoiceDialog.h"

#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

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

QString RunFileDialog(QWidget* parent, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.title, request.folder, QtFilter(request.filter));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

void WidgetPrompts::showMessage(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, parent ? parent->windowTitle() : QString(), text);
}

QString WidgetPrompts::saveFileName(QWidget* parent, const FileDialogRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

QString WidgetPrompts::openFileName(QWidget* parent, const FileDialogRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

bool WidgetPrompts::confirmRangeCut(QWidget* parent, const RangeCutQuestion& question) {
    QDialog dialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(question.caption);
    dialog.setFixedSize(question.width, question.height);
    auto* label = new QLabel(question.text, &dialog);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(20, 40, question.width - 40, 40);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    ok->setGeometry((question.width - 138) / 2, 96, 138, 40);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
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
