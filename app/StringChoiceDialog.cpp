#include "app/StringChoiceDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The columns in order; the file's own figures and weight show only when some string has them.
enum Column { Name, Date, Shots, Mean, Sd, Es, FileMean, FileSd, FileEs, Weight, ColumnCount };

QStringList RowTexts(const StringChoiceRow& row) {
    return {row.name,       row.date,     QString::number(row.count),
            row.mean,       row.sd,       row.es,
            row.statedMean, row.statedSd, row.statedEs,
            row.weight};
}

bool AnyRow(const QList<StringChoiceRow>& rows, QString StringChoiceRow::*field) {
    return std::any_of(rows.begin(), rows.end(),
                       [field](const StringChoiceRow& row) { return !(row.*field).isEmpty(); });
}

bool AnyPopulationSd(const QList<StringChoiceRow>& rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [](const StringChoiceRow& row) { return row.statedSdPopulation; });
}

QStringList HeaderLabels(const StringChoiceQuestion& question) {
    const QString unit = QStringLiteral(" [%1]").arg(question.unit);
    return {QStringLiteral("Name"),        QStringLiteral("Date"),      QStringLiteral("Shots"),
            QStringLiteral("Mean") + unit, QStringLiteral("SD"),        QStringLiteral("ES"),
            QStringLiteral("File's mean"), QStringLiteral("File's SD"), QStringLiteral("File's ES"),
            QStringLiteral("Weight")};
}

} // namespace

StringChoiceDialog::StringChoiceDialog(QWidget* parent, const StringChoiceQuestion& question)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(question.caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("The file holds %1 strings. Which one?").arg(question.rows.size()), this));

    rows = new QTreeWidget(this);
    rows->setRootIsDecorated(false);
    rows->setAllColumnsShowFocus(true);
    rows->setColumnCount(ColumnCount);
    rows->setHeaderLabels(HeaderLabels(question));
    for (const StringChoiceRow& row : question.rows) {
        auto* item = new QTreeWidgetItem(rows, RowTexts(row));
        for (int column = Shots; column < Weight; ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    const std::pair<Column, QString StringChoiceRow::*> optional[] = {
        {FileMean, &StringChoiceRow::statedMean},
        {FileSd, &StringChoiceRow::statedSd},
        {FileEs, &StringChoiceRow::statedEs},
        {Weight, &StringChoiceRow::weight}};
    for (const auto& [column, field] : optional)
        rows->setColumnHidden(column, !AnyRow(question.rows, field));
    rows->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    rows->setCurrentItem(rows->topLevelItem(0));
    layout->addWidget(rows);

    // Both deviations side by side differ by design: say how.
    if (AnyPopulationSd(question.rows)) {
        populationNote =
            new QLabel(QStringLiteral("The file's SD divides by the number of shots (population); "
                                      "VELORA's SD divides by one less (sample), so it is a "
                                      "little larger."),
                       this);
        populationNote->setWordWrap(true);
        layout->addWidget(populationNote);
    }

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
    resize(760, 320);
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
