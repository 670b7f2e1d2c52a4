#pragma once

#include <QCalendarWidget>

class QSpinBox;
class QWheelEvent;

namespace velun {

// The calendar of the date pickers: days outside its range are drawn faded, as unavailable
// (the toolkit only gives them the window's background, which the theme makes the same as the
// others'), its year field is wide enough for the year being typed, and the wheel over its days
// turns the months within its range.
class PickerCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit PickerCalendar(QWidget* parent = nullptr);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void turnMonths(QWheelEvent* wheel);

    QSpinBox* year_ = nullptr;
    QWidget* days_ = nullptr;
    int wheelRest_ = 0; // eighths of a degree not yet turned into a month
};

} // namespace velun
