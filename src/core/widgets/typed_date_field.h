#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

namespace velun {

// The day of a calendar as text, to be typed in German order: "03.11.2026", "3.11.26",
// "3.11." (the calendar's year), "03112026". It shows the calendar's day; a digit typed on the
// calendar's grid starts typing here instead of the toolkit's own typed-date box, which reads
// US order. A typed day is taken by `take()`; a text that is no day, or a day the calendar does
// not offer, changes nothing and says so in a message.
class TypedDateField : public QLineEdit {
    Q_OBJECT
public:
    TypedDateField(QCalendarWidget* calendar, QWidget* parent);

    struct Reading {
        QDate date;      // valid when the text was read as a day within the limits
        QString problem; // the German message otherwise
    };
    // Reads `text` as a day between `first` and `last`; a day without a year falls in
    // `reference`'s year, a two-digit year in the century that puts it within the limits.
    static Reading read(const QString& text, const QDate& reference, const QDate& first, const QDate& last);

    // Whether the text still shows the calendar's day.
    bool showsCalendarDay() const;
    // Makes the typed day the calendar's. False, with the message, when it cannot be taken.
    bool take();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCalendarDay();

    QCalendarWidget* calendar_;
};

} // namespace velun
