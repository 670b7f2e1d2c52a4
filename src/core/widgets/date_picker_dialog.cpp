#include "core/widgets/date_picker_dialog.h"

#include "core/access/accessible_calendar_days.h"
#include "core/widgets/dialog_future.h"
#include "core/widgets/picker_calendar.h"
#include "core/widgets/typed_date_field.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLocale>
#include <QSpinBox>
#include <QTableView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velun {

namespace {

// Return in the calendar's year field would press the dialog's default button and close it on
// the old day. It takes the typed year instead: the same day of the shown month in that year
// becomes the chosen one, and the keyboard goes back to the days for the next Return.
class YearReturn : public QObject {
public:
    YearReturn(QCalendarWidget* calendar, QSpinBox* year)
        : QObject(year)
        , calendar_(calendar)
        , year_(year)
    {
        year->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // A year outside the allowed days means the nearest allowed one, not the old year.
        bool ok = false;
        const int typed = year_->cleanText().toInt(&ok);
        const int year = ok ? std::clamp(typed, year_->minimum(), year_->maximum()) : year_->value();
        year_->setValue(year);
        const QDate chosen = calendar_->selectedDate();
        const QDate month(year, calendar_->monthShown(), 1);
        QDate day(month.year(), month.month(), std::min(chosen.day(), month.daysInMonth()));
        day = std::clamp(day, calendar_->minimumDate(), calendar_->maximumDate());
        calendar_->setSelectedDate(day);
        if (auto* days = calendar_->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")))
            days->setFocus(Qt::OtherFocusReason);
        return true;
    }

private:
    QCalendarWidget* calendar_;
    QSpinBox* year_;
};

// A reader hears the grid of days as a table of day numbers: its name also says which month it
// shows and which day is chosen ("Kalender, Dezember 2026, gewählt: 13. Dezember 2026"), kept up
// to date as the month or the day changes.
void nameDays(QCalendarWidget* calendar, QTableView* days, const QString& name)
{
    const auto rename = [calendar, days, name] {
        const QLocale german(QLocale::German);
        const QDate chosen = calendar->selectedDate();
        QString text = name + QStringLiteral(", ") + german.standaloneMonthName(calendar->monthShown())
            + QLatin1Char(' ') + QString::number(calendar->yearShown());
        if (chosen.isValid())
            text += QStringLiteral(", gewählt: ") + german.toString(chosen, QStringLiteral("d. MMMM yyyy"));
        if (days->accessibleName() != text)
            days->setAccessibleName(text);
    };
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, days, rename);
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, days, rename);
    rename();
}

// Qt reports the grid's current cell as focused whether or not the grid has the keyboard, so a
// reader heard a day as focused while the typed field had it. The grid keeps a current cell only
// while it has the focus; the chosen day stays selected.
class CurrentCellWithFocus : public QObject {
public:
    explicit CurrentCellWithFocus(QTableView* days)
        : QObject(days)
        , days_(days)
    {
        days->installEventFilter(this);
        connect(days->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& now) {
            if (now.isValid() && !days_->hasFocus())
                QMetaObject::invokeMethod(this, [this] { dropCurrent(); }, Qt::QueuedConnection);
        });
        dropCurrent();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A key can reach the grid before its focus-in does (a window not yet active): the
        // arrows then move from the chosen day too.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::KeyPress) {
            QItemSelectionModel* selection = days_->selectionModel();
            const QModelIndexList chosen = selection->selectedIndexes();
            if (!selection->currentIndex().isValid() && !chosen.isEmpty())
                selection->setCurrentIndex(chosen.first(), QItemSelectionModel::NoUpdate);
        } else if (event->type() == QEvent::FocusOut) {
            dropCurrent();
        }
        return false;
    }

private:
    void dropCurrent()
    {
        if (!days_->hasFocus() && days_->selectionModel()->currentIndex().isValid())
            days_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }

    QTableView* days_;
};

} // namespace

void makeCalendarAccessible(QCalendarWidget* calendar, const QString& name)
{
    const std::pair<const char*, QString> names[] = {
        { "qt_calendar_prevmonth", QStringLiteral("Vorheriger Monat") },
        { "qt_calendar_nextmonth", QStringLiteral("Nächster Monat") },
        { "qt_calendar_yearedit", QStringLiteral("Jahr") },
    };
    makeCalendarDaysAccessible(calendar);
    calendar->setAccessibleName(name);
    for (const auto& [object, partName] : names) {
        if (auto* w = calendar->findChild<QWidget*>(QLatin1String(object)))
            w->setAccessibleName(partName);
    }
    if (auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"))) {
        nameDays(calendar, days, name);
        new CurrentCellWithFocus(days);
    }
    if (auto* year = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit")))
        new YearReturn(calendar, year);
}

DatePickerDialog::DatePickerDialog(const QDate& initial, const QDate& first, const QDate& last, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select date"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 8);

    heading_ = new QLabel(QStringLiteral("Select date"), this);
    heading_->setTextFormat(Qt::PlainText);
    column->addWidget(heading_);

    calendar_ = new PickerCalendar(this);
    calendar_->setDateRange(first, last);
    calendar_->setSelectedDate(initial);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    calendar_->setMinimumSize(320, 260);
    makeCalendarAccessible(calendar_);
    column->addWidget(calendar_);

    auto* typedRow = new QHBoxLayout;
    auto* typedLabel = new QLabel(QStringLiteral("Datum (TT.MM.JJJJ)"), this);
    typedLabel->setTextFormat(Qt::PlainText);
    typed_ = new TypedDateField(calendar_, this);
    typed_->setObjectName(QStringLiteral("typedDate"));
    typed_->setAccessibleName(typedLabel->text());
    typedLabel->setBuddy(typed_);
    typedRow->addWidget(typedLabel);
    typedRow->addWidget(typed_, 1);
    column->addLayout(typedRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setProperty("variant", QStringLiteral("text"));
    cancel_->setAutoDefault(false);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setProperty("variant", QStringLiteral("text"));
    ok_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
}

void DatePickerDialog::accept()
{
    if (typed_->take())
        QDialog::accept();
}

QDate DatePickerDialog::selectedDate() const
{
    return calendar_->selectedDate();
}

void DatePickerDialog::setHelpText(const QString& text)
{
    heading_->setText(text);
}

QFuture<std::optional<QDate>> DatePickerDialog::pick(QWidget* context, const QDate& initial, const QDate& first,
                                                     const QDate& last, const QString& helpText)
{
    auto* dialog = new DatePickerDialog(initial, first, last, context);
    if (!helpText.isEmpty())
        dialog->setHelpText(helpText);
    return dialogFuture<std::optional<QDate>>(
        dialog,
        [dialog](int code) -> std::optional<QDate> {
            if (code != QDialog::Accepted)
                return std::nullopt;
            return dialog->selectedDate();
        },
        std::nullopt);
}

} // namespace velun
