#pragma once

#include <QDate>
#include <QDateTime>
#include <QWidget>

class QLabel;
class QPushButton;

namespace velun {

// What a screen reader reads for a button that shows a date: its label and the day
// ("Von: 01.12.2026"), the label alone while there is no day.
QString dateButtonName(const QString& label, const QDate& date);

// An outlined field that shows a chosen date as "dd.MM.yyyy" with a calendar symbol and a
// drop-down arrow; a click opens the date picker between the first day and today. A picked
// day replaces the date (midnight of that day); closing the picker keeps it.
class DateFormField : public QWidget {
    Q_OBJECT
public:
    DateFormField(const QString& label, const QDateTime& initial, QWidget* parent = nullptr);

    QDateTime dateTime() const { return value_; }
    void setDateTime(const QDateTime& value);
    void setFirstDate(const QDate& first) { first_ = first; }
    // The latest day offered; without one it is the current day.
    void setLastDate(const QDate& last) { last_ = last; }
    void setAccentColor(const QColor& color);

    QPushButton* button() const { return button_; }
    QLabel* label() const { return label_; }
    // A new label, which also names the button.
    void setLabelText(const QString& label);
    // The text shown in the field.
    QString displayText() const;

Q_SIGNALS:
    void dateTimeChanged(const QDateTime& value);

private:
    void openPicker();
    void applyStyle(const QColor& focus);

    QLabel* label_;
    QPushButton* button_;
    QLabel* text_;
    QLabel* leading_;
    QLabel* trailing_;
    QDateTime value_;
    QDate first_{2000, 1, 1};
    QDate last_;
    bool picking_ = false;
};

} // namespace velun
