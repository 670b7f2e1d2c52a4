// "Zeitraum wählen" by keys: Return on a day takes the period, a day typed in German order is
// taken, and what cannot be read keeps the picker open and says why.

#include "presentation/statistics/widgets/date_range_picker_dialog.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QCalendarWidget>
#include <QTableView>
#include <gtest/gtest.h>

using namespace velun;
using test::ScreenHarness;

namespace {

// Where a key goes: the control with the keyboard in the open dialog (the window manager gives
// the keyboard to a new dialog).
QWidget* keyTarget()
{
    QWidget* top = QApplication::activeModalWidget();
    return top ? top->focusWidget() : QApplication::focusWidget();
}

void pressToFocus(Qt::Key key)
{
    QWidget* focused = keyTarget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key);
}

void typeToFocus(const QString& text)
{
    for (const QChar c : text) {
        QWidget* focused = keyTarget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, c.toLatin1());
    }
}

QTableView* daysOf(QCalendarWidget* calendar)
{
    return calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
}

} // namespace

TEST(DateRangePicker, ReturnOnADayTakesThePeriod)
{
    ScreenHarness h("range-picker");
    const StatDateRange initial { QDate(2024, 1, 10).startOfDay(), QDate(2024, 6, 30).startOfDay() };
    const struct {
        const char* what;
        bool onStart;
        const char* typed; // on the grid, before Return
        StatDateRange taken;
    } cases[] = {
        { "Return on Von", true, "", initial },
        { "Right and Return on Bis", false, nullptr, { initial.start, QDate(2024, 7, 1).startOfDay() } },
        { "a start typed on Von", true, "1.2.2024", { QDate(2024, 2, 1).startOfDay(), initial.end } },
        { "an end typed on Bis", false, "31.12.24", { initial.start, QDate(2024, 12, 31).startOfDay() } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFuture<std::optional<StatDateRange>> picked
            = DateRangePickerDialog::pick(h.home(), initial, QDate(2000, 1, 1), QDate(2026, 1, 1));
        auto* dialog = ScreenHarness::waitForDialog<DateRangePickerDialog>();
        ASSERT_NE(dialog, nullptr);
        daysOf(c.onStart ? dialog->startCalendar() : dialog->endCalendar())->setFocus();
        if (!c.typed)
            pressToFocus(Qt::Key_Right);
        else
            typeToFocus(QString::fromLatin1(c.typed));
        pressToFocus(Qt::Key_Return);
        ASSERT_TRUE(test::processEventsUntil([&] { return picked.isFinished(); }));
        ASSERT_TRUE(picked.result().has_value());
        EXPECT_EQ(picked.result()->start.date(), c.taken.start.date());
        EXPECT_EQ(picked.result()->end.date(), c.taken.end.date());
    }

    // An end before the start is not taken: the picker stays open and says why.
    QFuture<std::optional<StatDateRange>> picked
        = DateRangePickerDialog::pick(h.home(), initial, QDate(2000, 1, 1), QDate(2026, 1, 1));
    auto* dialog = ScreenHarness::waitForDialog<DateRangePickerDialog>();
    ASSERT_NE(dialog, nullptr);
    daysOf(dialog->endCalendar())->setFocus();
    typeToFocus(QStringLiteral("1.1.2024"));
    pressToFocus(Qt::Key_Return);
    EXPECT_TRUE(h.waitForMessage(
        QStringLiteral("Der 01.01.2024 liegt außerhalb des wählbaren Zeitraums (10.01.2024 bis 01.01.2026).")));
    EXPECT_FALSE(picked.isFinished());
    pressToFocus(Qt::Key_Escape);
    ASSERT_TRUE(test::processEventsUntil([&] { return picked.isFinished(); }));
    EXPECT_FALSE(picked.result().has_value());
}
