// The real dialogs behind Prompts, driven as a person would: the range cut's buttons, the unsaved-shots
// question, and the names the file dialogs give back.
#include "app/Prompts.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `answer` on the modal dialog once it is open.
void WhenModal(std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        answer(dialog);
    });
}

QPushButton* ButtonNamed(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text().remove(QLatin1Char('&')) == text)
            return button;
    }
    return nullptr;
}

RangeCutQuestion CutQuestion() {
    return {QStringLiteral("A/B"), QStringLiteral("3 of 6 shots will be removed.\nRebuild the chart ?"), 395,
            165};
}

QString TouchFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
}

// Types `name` into the file dialog's name box and accepts, as Enter would.
void TypeAndAccept(QWidget* widget, const QString& name) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(box, nullptr);
    box->setText(name);
    static_cast<QDialog*>(dialog)->accept(); // what Enter in the name box does
}

} // namespace

TEST(RangeCutDialog, CancelIsTheDefaultBesideOk) {
    WidgetPrompts prompts;
    WhenModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "A/B");
        QPushButton* ok = ButtonNamed(dialog, "OK");
        QPushButton* cancel = ButtonNamed(dialog, "Cancel");
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(cancel->isDefault());
        EXPECT_FALSE(ok->isDefault());
        EXPECT_EQ(ok->y(), cancel->y());
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    EXPECT_FALSE(prompts.confirmRangeCut(nullptr, CutQuestion()));

    WhenModal([](QWidget* dialog) { ButtonNamed(dialog, "OK")->click(); });
    EXPECT_TRUE(prompts.confirmRangeCut(nullptr, CutQuestion()));

    WhenModal([](QWidget* dialog) { dialog->close(); });
    EXPECT_FALSE(prompts.confirmRangeCut(nullptr, CutQuestion()));
}

TEST(UnsavedShotsDialog, EachButtonGivesItsAnswer) {
    WidgetPrompts prompts;
    const struct {
        const char* button;
        UnsavedShotsAnswer answer;
    } cases[] = {{"Save", UnsavedShotsAnswer::Save},
                 {"Discard", UnsavedShotsAnswer::Discard},
                 {"Cancel", UnsavedShotsAnswer::Cancel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        WhenModal([&c](QWidget* dialog) {
            QPushButton* button = ButtonNamed(dialog, QString::fromLatin1(c.button));
            ASSERT_NE(button, nullptr);
            button->click();
        });
        EXPECT_EQ(prompts.askUnsavedShots(nullptr, {"VELORA", "2 new shots are not saved."}), c.answer);
    }
    WhenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(prompts.askUnsavedShots(nullptr, {"VELORA", "2 new shots are not saved."}),
              UnsavedShotsAnswer::Cancel);
}

// "/etc/services" typed in the open dialog is that file, not "services.csv".
TEST(FileDialogs, TheOpenDialogLooksForTheNameAsTyped) {
    QTemporaryDir dir;
    const QString plain = TouchFile(dir.filePath("services"));
    TouchFile(dir.filePath("services.csv"));
    WidgetPrompts prompts;
    WhenModal([&plain](QWidget* dialog) { TypeAndAccept(dialog, plain); });
    const FileDialogRequest request{"Open", "CSV (*.csv)|*.csv|All (*)|*", "csv", dir.path(), "", ""};
    EXPECT_EQ(prompts.openFileName(nullptr, request), plain);
}

// The save dialog adds the chosen type's suffix to a bare name and keeps a typed one.
TEST(FileDialogs, TheSaveDialogAddsTheChosenTypesSuffixOnly) {
    QTemporaryDir dir;
    WidgetPrompts prompts;
    const FileDialogRequest request{
        "Save As", "TXT (*.txt)|*.txt|CSV (*.csv)|*.csv", "csv", dir.path(), "", "CSV (*.csv)"};
    const struct {
        const char* typed;
        const char* filter;
        const char* name;
    } cases[] = {{"shots", "CSV (*.csv)", "shots.csv"},
                 {"shots", "TXT (*.txt)", "shots.txt"},
                 {"shots.dat", "TXT (*.txt)", "shots.dat"},
                 {"shots.csv", "TXT (*.txt)", "shots.csv"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        WhenModal([&c](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            ASSERT_NE(dialog, nullptr);
            const QString filter = QString::fromLatin1(c.filter);
            dialog->selectNameFilter(filter);
            emit dialog->filterSelected(filter); // as the type box does when the person picks a type
            TypeAndAccept(dialog, QString::fromLatin1(c.typed));
        });
        const SaveChoice choice = prompts.saveFileName(nullptr, request);
        EXPECT_EQ(choice.path, dir.filePath(QString::fromLatin1(c.name)));
        EXPECT_EQ(choice.filter, QString::fromLatin1(c.filter));
    }
}
