#include "app/StringChoiceDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

StringChoiceDialog::StringChoiceDialog(QWidget* parent, const StringChoiceQuestion& question)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(question.caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("The file holds %1 strings. Which one?").arg(question.rows.size()), this));

    rows = new QTreeWidget(this);
    rows->setRootIsDecorated(false);
    rows->setAllColumnsShowFocus(true);
    rows->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Shots"),
                           QStringLiteral("Mean [%1]").arg(question.unit)});
    for (const StringChoiceRow& row : question.rows) {
        auto* item = new QTreeWidgetItem(rows, {row.name, row.date, QString::number(row.count), row.mean});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    rows->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    rows->setCurrentItem(rows->topLevelItem(0));
    layout->addWidget(rows);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Load"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QPushButton* all = buttons->addButton(QStringLiteral("All"), QDialogButtonBox::AcceptRole);
    all->setAutoDefault(false);
    connect(all, &QPushButton::clicked, this, [this] { allChosen = true; });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(rows, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(520, 320);
}

std::optional<int> StringChoiceDialog::ask() {
    allChosen = false;
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    if (allChosen)
        return kAllStrings;
    const int row = rows->indexOfTopLevelItem(rows->currentItem());
    return row < 0 ? std::nullopt : std::optional<int>(row);
}
