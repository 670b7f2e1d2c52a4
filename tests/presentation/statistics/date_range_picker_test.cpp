// "Zeitraum wählen" by keys: Return on a day takes the period, a day typed in German order is
// taken, and what cannot be read keeps the picker open and says why.

#include "presentation/statistics/widgets/date_range_picker_dialog.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QCalendarWidget>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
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

// The wheel over a calendar of the period turns its months within the allowed days, whether its
// days have the keyboard or not: it never shows a page without a month, and the arrows go on
// from the month it shows. The chosen day stays.
TEST(DateRangePicker, WheelTurnsTheMonthsWithinTheRange)
{
    ScreenHarness h("range-picker-wheel");
    const StatDateRange initial { QDate(2026, 1, 10).startOfDay(), QDate(2026, 12, 18).startOfDay() };
    const auto wheel = [](QWidget* over, int notches) {
        const QPointF at = QRectF(over->rect()).center();
        QWheelEvent e(at, over->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &e);
    };
    for (const bool daysHaveTheKeyboard : { false, true }) {
        SCOPED_TRACE(daysHaveTheKeyboard ? "the days have the keyboard" : "the keyboard is elsewhere");
        QFuture<std::optional<StatDateRange>> picked
            = DateRangePickerDialog::pick(h.home(), initial, QDate(2000, 1, 1), QDate(2027, 1, 1));
        auto* dialog = ScreenHarness::waitForDialog<DateRangePickerDialog>();
        ASSERT_NE(dialog, nullptr);
        QCalendarWidget* end = dialog->endCalendar();
        QTableView* days = daysOf(end);
        if (daysHaveTheKeyboard)
            days->setFocus();
        else
            daysOf(dialog->startCalendar())->setFocus();
        const auto shown = [end] { return QDate(end->yearShown(), end->monthShown(), 1); };
        const struct {
            int notches; // towards the user: later months
            QDate page;
            const char* heard;
        } turns[] = {
            { -1, QDate(2027, 1, 1), "Bis, Januar 2027, gewählt: 18. Dezember 2026" },
            { -1, QDate(2027, 1, 1), "Bis, Januar 2027, gewählt: 18. Dezember 2026" }, // the last allowed month
            { 1, QDate(2026, 12, 1), "Bis, Dezember 2026, gewählt: 18. Dezember 2026" },
            { 2, QDate(2026, 10, 1), "Bis, Oktober 2026, gewählt: 18. Dezember 2026" },
        };
        for (const auto& t : turns) {
            wheel(days->viewport(), t.notches);
            EXPECT_EQ(shown(), t.page);
            EXPECT_EQ(days->accessibleName(), QString::fromUtf8(t.heard));
        }
        auto* next = end->findChild<QWidget*>(QStringLiteral("qt_calendar_nextmonth"));
        ASSERT_NE(next, nullptr);
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(shown(), QDate(2026, 11, 1)) << "the arrow goes on from the shown month";
        EXPECT_EQ(end->selectedDate(), QDate(2026, 12, 18));
        dialog->reject();
        ASSERT_TRUE(test::processEventsUntil([&] { return picked.isFinished(); }));
    }
}
