#pragma once

#include <QDate>
#include <QDialog>
#include <QFuture>

#include <optional>

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace velun {

class TypedDateField;

// Makes a calendar usable with assistive tools: names the parts Qt leaves unnamed (the month
// arrows, the year field, the grid of days) in German, as every control here is named, the
// calendar `name` and its grid `name` with the month shown and the day chosen, takes a day
// selected through its cell's accessible action as a click takes it (Qt only marks the cell), and
// lets no day of the grid say it has the focus while the grid has not.
void makeCalendarAccessible(QCalendarWidget* calendar, const QString& name = QStringLiteral("Kalender"));

// The calendar for choosing one day between two limits, also by typing it in German order.
// Its own labels are the toolkit's defaults of the application's locale (en-US), as for every
// date picker here.
class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    DatePickerDialog(const QDate& initial, const QDate& first, const QDate& last, QWidget* parent);

    QCalendarWidget* calendar() const { return calendar_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    TypedDateField* dateField() const { return typed_; }
    QDate selectedDate() const;
    // Replaces the heading "Select date" with a hint on what the day is for.
    void setHelpText(const QString& text);

    // Opens the picker over `context`; the chosen day, or nothing when it was closed without one.
    // A help text replaces the default heading.
    static QFuture<std::optional<QDate>> pick(QWidget* context, const QDate& initial, const QDate& first,
                                              const QDate& last, const QString& helpText = {});

public Q_SLOTS:
    // A typed day that cannot be taken keeps the picker open.
    void accept() override;

private:
    QLabel* heading_;
    QCalendarWidget* calendar_;
    TypedDateField* typed_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace velun
