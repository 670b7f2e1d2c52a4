#pragma once

#include <QCalendarWidget>

namespace velun {

// The calendar of the date pickers: days outside its range are drawn faded, as unavailable
// (the toolkit only gives them the window's background, which the theme makes the same as the
// others'), and its year field is wide enough for the year being typed.
class PickerCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit PickerCalendar(QWidget* parent = nullptr);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velun
