#include "core/widgets/picker_calendar.h"

#include "core/theme/app_theme.h"

#include <QEvent>
#include <QPainter>
#include <QSpinBox>
#include <QTableView>
#include <QTextCharFormat>
#include <QWheelEvent>
#include <algorithm>

namespace velun {

PickerCalendar::PickerCalendar(QWidget* parent)
    : QCalendarWidget(parent)
{
    if ((year_ = findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit")))) {
        // The field sits on the year button at the button's height: the padding of the theme's
        // input fields left no room for the digits.
        year_->setStyleSheet(QStringLiteral("QSpinBox { padding: 0px 2px; }"));
        year_->installEventFilter(this);
    }
    if (auto* view = findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"))) {
        days_ = view->viewport();
        days_->installEventFilter(this);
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
    if (watched == year_ && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
        const int wanted = year_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 28;
        if (year_->width() < wanted)
            year_->resize(wanted, year_->height());
    }
    if (watched == days_ && event->type() == QEvent::Wheel) {
        turnMonths(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QCalendarWidget::eventFilter(watched, event);
}

void PickerCalendar::turnMonths(QWheelEvent* wheel)
{
    // The toolkit's own wheel steps from the grid's current cell, which the grid keeps only while
    // it has the keyboard: without one it showed month 0 of year 0. The shown month is the start.
    wheel->accept();
    wheelRest_ += wheel->angleDelta().y();
    const int months = wheelRest_ / 120;
    wheelRest_ -= months * 120;
    if (months == 0)
        return;
    const QDate first(minimumDate().year(), minimumDate().month(), 1);
    const QDate last(maximumDate().year(), maximumDate().month(), 1);
    const QDate page = std::clamp(QDate(yearShown(), monthShown(), 1).addMonths(-months), first, last);
    setCurrentPage(page.year(), page.month());
}

} // namespace velun
