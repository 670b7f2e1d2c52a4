#pragma once

#include "domain/models/stat_date_range.h"

#include <QDate>
#include <QDialog>
#include <QFuture>

#include <optional>

class QCalendarWidget;
class QPushButton;

namespace velun {

class TypedDateField;

// Two calendars, "Von" and "Bis", for the period of the statistics. The end can never lie
// before the start: its calendar starts at the chosen first day. Each day can also be typed.
class DateRangePickerDialog : public QDialog {
    Q_OBJECT
public:
    DateRangePickerDialog(const std::optional<StatDateRange>& initial, const QDate& first, const QDate& last,
        QWidget* parent);

    QCalendarWidget* startCalendar() const { return start_; }
    QCalendarWidget* endCalendar() const { return end_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    TypedDateField* startField() const { return startTyped_; }
    TypedDateField* endField() const { return endTyped_; }
    // Both days at midnight.
    StatDateRange selectedRange() const;

    // Opens the picker over `context`; nothing when it was closed without a choice.
    static QFuture<std::optional<StatDateRange>> pick(QWidget* context, const std::optional<StatDateRange>& initial,
        const QDate& first, const QDate& last);

public Q_SLOTS:
    // A typed day that cannot be taken keeps the picker open.
    void accept() override;

private:
    QCalendarWidget* start_;
    QCalendarWidget* end_;
    TypedDateField* startTyped_;
    TypedDateField* endTyped_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace velun
