#include "core/widgets/picker_calendar.h"

#include "core/theme/app_theme.h"

#include <QEvent>
#include <QPainter>
#include <QSpinBox>
#include <QTableView>
#include <QTextCharFormat>

namespace velun {

PickerCalendar::PickerCalendar(QWidget* parent)
    : QCalendarWidget(parent)
{
    if (auto* year = findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"))) {
        // The field sits on the year button at the button's height: the padding of the theme's
        // input fields left no room for the digits.
        year->setStyleSheet(QStringLiteral("QSpinBox { padding: 0px 2px; }"));
        year->installEventFilter(this);
    }
    // Weekends keep their red, as dark or as light as the theme needs to read it.
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
        QTextCharFormat f = weekdayTextFormat(day);
        f.setForeground(AppTheme::current().ink(QColor(Qt::red)));
        setWeekdayTextFormat(day, f);
    }
}

void PickerCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    QCalendarWidget::paintCell(painter, rect, date);
    if (date >= minimumDate() && date <= maximumDate())
        return;
    const QWidget* days = findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QColor wash = (days ? days : this)->palette().color(QPalette::Base);
    wash.setAlphaF(0.7);
    painter->fillRect(rect, wash);
}

bool PickerCalendar::eventFilter(QObject* watched, QEvent* event)
{
    // The calendar gives the field the width of its size hint each time it shows it, measured
    // before the theme's padding was taken off.
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize) {
        auto* year = static_cast<QSpinBox*>(watched);
        const int wanted = year->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 28;
        if (year->width() < wanted)
            year->resize(wanted, year->height());
    }
    return QCalendarWidget::eventFilter(watched, event);
}

} // namespace velun
