/*
 * Puts two calendars side by side, each with a typed field under it, and turns the two chosen days
 * into a period. The start calendar drives the end calendar: whenever the first day changes, it
 * becomes the minimum of the second, so the calendar itself keeps the order of the days. The OK
 * button and Return on a day in either calendar both lead to accept(), which asks the typed fields
 * before it lets the dialog close. pick() wraps all this in a future.
 */
#include "presentation/statistics/widgets/date_range_picker_dialog.h"

#include "core/utils/local_day.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/dialog_future.h"
#include "core/widgets/picker_calendar.h"
#include "core/widgets/typed_date_field.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velun {

namespace {

QCalendarWidget* calendar(const QString& name, const QDate& first, const QDate& last, const QDate& selected,
                          QWidget* parent)
{
    auto* c = new PickerCalendar(parent);
    c->setDateRange(first, last);
    c->setSelectedDate(selected);
    c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    c->setGridVisible(false);
    c->setMinimumSize(300, 240);
    makeCalendarAccessible(c, name);
    return c;
}

TypedDateField* typedField(QCalendarWidget* calendar, const QString& name, QWidget* parent)
{
    auto* field = new TypedDateField(calendar, parent);
    field->setObjectName(name);
    field->setAccessibleName(name + QStringLiteral(" (TT.MM.JJJJ)"));
    return field;
}

} // namespace

DateRangePickerDialog::DateRangePickerDialog(
    const std::optional<StatDateRange>& initial, const QDate& first, const QDate& last, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Zeitraum wählen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 8);
    auto* heading = new QLabel(QStringLiteral("Zeitraum wählen"), this);
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);

    const QDate today = QDate::currentDate();
    // Without an initial period the last year up to today is proposed, pulled into the allowed
    // days. With `first` at 01.06.2024 and today at 15.03.2025 the start is 01.06.2024, not
    // 15.03.2024. std::clamp requires that `first` does not lie after `last`.
    const QDate startDay = initial ? initial->start.date() : std::clamp(today.addYears(-1), first, last);
    const QDate endDay = initial ? initial->end.date() : std::clamp(today, first, last);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Von"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Bis"), this), 0, 1);
    // Named by the words above them: two grids that are both "Kalender" cannot be told apart.
    start_ = calendar(QStringLiteral("Von"), first, last, startDay, this);
    end_ = calendar(QStringLiteral("Bis"), first, last, endDay, this);
    // The connection further down only reacts to later changes, so the first limit has to be set
    // by hand.
    end_->setMinimumDate(startDay);
    grid->addWidget(start_, 1, 0);
    grid->addWidget(end_, 1, 1);
    startTyped_ = typedField(start_, QStringLiteral("Von"), this);
    endTyped_ = typedField(end_, QStringLiteral("Bis"), this);
    grid->addWidget(startTyped_, 2, 0);
    grid->addWidget(endTyped_, 2, 1);
    column->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setProperty("variant", QStringLiteral("text"));
    // An auto-default button becomes the default while it has the focus, and Return would then
    // cancel instead of pressing ok_.
    cancel_->setAutoDefault(false);
    ok_ = new QPushButton(QStringLiteral("Übernehmen"), this);
    ok_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    column->addLayout(buttons);

    // A calendar moves its selection up to a raised minimum: with the end on 31.03., choosing
    // 10.04. as the start makes 10.04. the end as well.
    connect(start_, &QCalendarWidget::selectionChanged, this, [this] { end_->setMinimumDate(start_->selectedDate()); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // accept() is virtual, so this connection reaches the override below and the typed fields are
    // still asked.
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // Return on a day takes the period, as in the picker of one day.
    connect(start_, &QCalendarWidget::activated, this, &QDialog::accept);
    connect(end_, &QCalendarWidget::activated, this, &QDialog::accept);
}

void DateRangePickerDialog::accept()
{
    // The start goes first, so that a new start day has already moved the end calendar's minimum
    // when the end field is asked. If the start is refused, the end field is not asked at all.
    if (startTyped_->take() && endTyped_->take())
        QDialog::accept();
}

StatDateRange DateRangePickerDialog::selectedRange() const
{
    return { startOfLocalDay(start_->selectedDate()), startOfLocalDay(end_->selectedDate()) };
}

QFuture<std::optional<StatDateRange>> DateRangePickerDialog::pick(QWidget* context,
    const std::optional<StatDateRange>& initial, const QDate& first, const QDate& last)
{
    auto* dialog = new DateRangePickerDialog(initial, first, last, context);
    return dialogFuture<std::optional<StatDateRange>>(
        dialog,
        [dialog](int code) -> std::optional<StatDateRange> {
            if (code != QDialog::Accepted)
                return std::nullopt;
            // Read from the live calendars, so the dialog must still exist when this callback
            // runs.
            return dialog->selectedRange();
        },
        std::nullopt);
}

} // namespace velun
