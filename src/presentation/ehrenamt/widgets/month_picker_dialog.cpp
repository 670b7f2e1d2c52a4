/*
 * Lets the user pick a month and a year from two combo boxes and hands the pair back through a
 * future. The constructor stores each number as item data beside its visible text; month() and
 * year() read that data, and pick() calls them only after acceptance.
 */
#include "presentation/ehrenamt/widgets/month_picker_dialog.h"

#include "core/widgets/dialog_frame.h"
#include "core/widgets/dialog_future.h"
#include "presentation/ehrenamt/ehrenamt_format.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

MonthPickerDialog::MonthPickerDialog(const QDate& today, QWidget* parent) : QDialog(parent)
{
    QVBoxLayout* column = addDialogFrame(this, QStringLiteral("Monat anlegen"));
    auto* row = new QHBoxLayout;
    auto* monthColumn = new QVBoxLayout;
    monthColumn->addWidget(new QLabel(QStringLiteral("Monat"), this));
    month_ = new QComboBox(this);
    month_->setAccessibleName(QStringLiteral("Monat"));
    month_->setObjectName(QStringLiteral("month"));
    for (int m = 1; m <= 12; ++m)
        month_->addItem(germanMonthName(m), m);
    // The index starts at 0 while months start at 1: March is month 3 at index 2. The date must be
    // valid, since an invalid one has month 0, which selects nothing and makes month() return 0.
    month_->setCurrentIndex(today.month() - 1);
    monthColumn->addWidget(month_);
    row->addLayout(monthColumn, 3);
    auto* yearColumn = new QVBoxLayout;
    yearColumn->addWidget(new QLabel(QStringLiteral("Jahr"), this));
    year_ = new QComboBox(this);
    year_->setAccessibleName(QStringLiteral("Jahr"));
    year_->setObjectName(QStringLiteral("year"));
    // Five entries: for 2024 the list runs from 2021 to 2025.
    for (int y = today.year() - 3; y <= today.year() + 1; ++y)
        year_->addItem(QString::number(y), y);
    // Three earlier years come first, so the current one sits at index 3. This has to change
    // together with the loop's lower bound.
    year_->setCurrentIndex(3);
    yearColumn->addWidget(year_);
    row->addLayout(yearColumn, 2);
    column->addLayout(row);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setProperty("variant", QStringLiteral("text"));
    // An auto-default button becomes the default while it has focus; switched off, that role stays
    // with "Anlegen".
    cancel_->setAutoDefault(false);
    create_ = new QPushButton(QStringLiteral("Anlegen"), this);
    create_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(create_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(create_, &QPushButton::clicked, this, &QDialog::accept);
}

int MonthPickerDialog::month() const
{
    return month_->currentData().toInt();
}

int MonthPickerDialog::year() const
{
    return year_->currentData().toInt();
}

QFuture<std::optional<MonthPickerDialog::Choice>> MonthPickerDialog::pick(QWidget* context, const QDate& today)
{
    auto* dialog = new MonthPickerDialog(today, context);
    return dialogFuture<std::optional<Choice>>(
        dialog,
        [dialog](int code) {
            // Year first, then month: both are int, so the compiler would not notice a swap.
            return code == QDialog::Accepted ? std::optional<Choice>(Choice { dialog->year(), dialog->month() })
                                             : std::nullopt;
        },
        std::nullopt);
}

} // namespace velun
