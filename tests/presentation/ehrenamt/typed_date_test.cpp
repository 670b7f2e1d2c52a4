// A day typed into the date picker, as a user types it on the picker's grid, read back from the
// screen and from the store.

#include "core/widgets/date_picker_dialog.h"
#include "domain/providers/ehrenamt_providers.h"
#include "domain/services/ehrenamt_service.h"
#include "presentation/ehrenamt/ehrenamt_detail_screen.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QTableView>
#include <gtest/gtest.h>

#include <cstdio>

using namespace velun;
using test::ScreenHarness;

namespace {

// Where a key goes: the control with the keyboard in the open dialog, else in the window (the
// window manager gives the keyboard to a new dialog and back to the window beneath it).
QWidget* keyTarget(QWidget* window)
{
    QWidget* top = QApplication::activeModalWidget();
    return (top ? top : window)->focusWidget();
}

// Sends each character to whatever has the keyboard at that moment, as typing does.
void typeToFocus(QWidget* window, const QString& text)
{
    for (const QChar c : text) {
        QWidget* focused = keyTarget(window);
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, c.toLatin1());
    }
}

void pressToFocus(QWidget* window, Qt::Key key)
{
    QWidget* focused = keyTarget(window);
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key);
}

} // namespace

TEST(TypedDate, ADayTypedOnThePickersGridIsTheDayStored)
{
    ScreenHarness h("typed-date");
    auto service = h.container().read(ehrenamtServiceProvider);
    const qint64 id = test::await(service->getOrCreateForMonth(2025, 3)).id;
    const QDate held(2025, 1, 15);
    // The picker of a 2025 month offers 01.01.2024 to 01.01.2027.
    const struct {
        const char* typed;
        QDate stored; // invalid: the held day stays
        const char* message;
    } cases[] = {
        { "03.11.2026", QDate(2026, 11, 3), nullptr },
        { "3.11.2026", QDate(2026, 11, 3), nullptr },
        { "3.11.26", QDate(2026, 11, 3), nullptr },
        { "03112026", QDate(2026, 11, 3), nullptr },
        { "3.11.", QDate(2025, 11, 3), nullptr }, // the year the picker shows
        { "1/2/2024", QDate(2024, 2, 1), nullptr },
        { "01.01.2027", QDate(2027, 1, 1), nullptr }, // the last day offered
        { "2024", {}, "„2024“ ist kein gültiges Datum. Bitte als TT.MM.JJJJ eingeben." },
        { "31.02.2025", {}, "„31.02.2025“ ist kein gültiges Datum. Bitte als TT.MM.JJJJ eingeben." },
        { "3.11.202", {}, "„3.11.202“ ist kein gültiges Datum. Bitte als TT.MM.JJJJ eingeben." },
        { "03.11.2030", {},
            "Der 03.11.2030 liegt außerhalb des wählbaren Zeitraums (01.01.2024 bis 01.01.2027)." },
        { "31.12.2023", {},
            "Der 31.12.2023 liegt außerhalb des wählbaren Zeitraums (01.01.2024 bis 01.01.2027)." },
    };
    // Each day typed into a freshly opened month: the field on the screen and the stored day.
    QStringList got;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        test::await(service->updateDocument(id, {}, { QDateTime(held, QTime(0, 0)), std::nullopt, std::nullopt, false }));
        auto* screen = h.push(new EhrenamtDetailScreen(h.container(), id));
        ASSERT_TRUE(test::processEventsUntil([&] { return !screen->isLoading(); }));
        const auto shown = [&] { return screen->content()->findChild<QLabel*>("reisekostenDate")->text(); };
        ASSERT_EQ(shown(), "15.01.2025");

        screen->content()->findChild<QWidget*>("reisekostenRow")->setFocus();
        pressToFocus(h.window(), Qt::Key_Return);
        auto* picker = ScreenHarness::waitForDialog<DatePickerDialog>();
        ASSERT_NE(picker, nullptr);
        // On the grid of days, where the keyboard is after Tab from the month arrows.
        picker->calendar()->findChild<QTableView*>("qt_calendar_calendarview")->setFocus();
        typeToFocus(h.window(), QString::fromUtf8(c.typed));
        pressToFocus(h.window(), Qt::Key_Return);
        QString said;
        if (c.message) {
            EXPECT_TRUE(h.waitForMessage(QString::fromUtf8(c.message))) << h.messages().join(" | ").toStdString();
            // A second Return does not take it either.
            if (picker->isVisible())
                pressToFocus(h.window(), Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_TRUE(ScreenHarness::waitForDialog<DatePickerDialog>(1000) == picker) << "the picker closed";
            if (picker->isVisible())
                pressToFocus(h.window(), Qt::Key_Escape);
        }
        if (!test::processEventsUntil([] { return ScreenHarness::noDialog<DatePickerDialog>(); }, 2000)) {
            ADD_FAILURE() << "the picker stayed open";
            picker->reject();
        }
        const QString expected = (c.stored.isValid() ? c.stored : held).toString("dd.MM.yyyy");
        test::processEventsUntil([&] {
            const auto record = test::await(service->getDocumentById(id));
            return shown() == expected && record->reisekostenDate && record->reisekostenDate->date().toString("dd.MM.yyyy") == expected;
        }, 2000);
        const auto record = test::await(service->getDocumentById(id));
        const QString stored = record->reisekostenDate ? record->reisekostenDate->date().toString("dd.MM.yyyy") : "-";
        got << QString::fromUtf8(c.typed) + " -> " + shown() + " / " + stored;
        EXPECT_EQ(shown(), expected);
        EXPECT_EQ(stored, expected);
        h.navigator()->pop();
        QApplication::processEvents();
    }
    std::printf("typed -> field / store:\n  %s\n", qPrintable(got.join("\n  ")));
}
