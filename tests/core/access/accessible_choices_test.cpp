// Choices as a screen reader user makes and hears them: a day picked through a calendar
// cell's action, a drop-down's entry read and changed, a message heard as an alert, and the
// walk that finds what a screen reader could not read.

#include "accessibility_probe.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/typed_date_field.h"
#include "test_support.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velun;
using namespace velun::test;

namespace {

// The grid cell of `day` in a calendar that starts its weeks on Monday: the grid starts on the
// Monday before the shown month's first day, a whole week before when the first is a Monday.
QAccessibleInterface* cellOf(QCalendarWidget* calendar, const QDate& day)
{
    const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
    QDate start = first.addDays(1 - first.dayOfWeek());
    if (start == first)
        start = start.addDays(-7);
    const qint64 offset = start.daysTo(day);
    auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QAccessibleTableInterface* table = accessible(view)->tableInterface();
    return table ? table->cellAt(1 + int(offset / 7), int(offset % 7)) : nullptr;
}

// How a cell of the date picker names `day`: its whole date, today as today, and what else
// sets it apart (`tail`).
QString dayName(const QDate& day, const QString& tail = {})
{
    QString name = QLocale(QLocale::German).toString(day, QStringLiteral("dddd, d. MMMM yyyy"));
    if (day == QDate::currentDate())
        name += QStringLiteral(", heute");
    return name + tail;
}

} // namespace

TEST(AccessibleChoices, ADayToggledThroughItsCellIsTheDayTheCalendarTakes)
{
    const QDate initial(2026, 12, 1);
    const QDate first(2026, 12, 1);
    const QDate last(2027, 1, 10);
    const struct {
        const char* what;
        QDate toggled;
        QDate taken;
    } cases[] = {
        { "a day of the shown month", QDate(2026, 12, 15), QDate(2026, 12, 15) },
        { "a day of the next month at the grid's end", QDate(2027, 1, 5), QDate(2027, 1, 5) },
        { "a day before the first allowed one", QDate(2026, 11, 30), initial },
        { "the chosen day, toggled off", initial, initial },
    };
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenster"));
    window.resize(600, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const auto& c : cases) {
        QFuture<std::optional<QDate>> picked = DatePickerDialog::pick(&window, initial, first, last);
        auto* dialog = window.findChild<DatePickerDialog*>();
        ASSERT_NE(dialog, nullptr) << c.what;
        dialog->calendar()->setFirstDayOfWeek(Qt::Monday);
        QAccessibleInterface* cell = cellOf(dialog->calendar(), c.toggled);
        ASSERT_NE(cell, nullptr) << c.what;
        ASSERT_TRUE(cell->text(QAccessible::Name).startsWith(dayName(c.toggled))) << c.what;
        // A day that cannot be taken offers nothing to do.
        const bool allowed = c.toggled >= first && c.toggled <= last;
        ASSERT_EQ(cell->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()), allowed)
            << c.what;
        if (allowed)
            cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // What the grid shows selected, once it has settled, is the day taken.
        QCalendarWidget* calendar = dialog->calendar();
        const auto showsTaken = [&] {
            QAccessibleInterface* shown = cellOf(calendar, c.taken);
            return shown && shown->state().selected && calendar->selectedDate() == c.taken
                && accessible(calendar->findChild<QTableView*>())->tableInterface()->selectedCellCount() == 1;
        };
        EXPECT_TRUE(processEventsUntil(showsTaken)) << c.what;
        ASSERT_TRUE(doAccessibleAction(dialog->okButton(), QAccessibleActionInterface::pressAction())) << c.what;
        ASSERT_TRUE(processEventsUntil([&] { return picked.isFinished(); })) << c.what;
        EXPECT_EQ(picked.result(), std::optional<QDate>(c.taken)) << c.what;
        QApplication::processEvents();
    }
}

// The picker says which month it shows and which day is chosen, as the day changes by keys; and
// while its typed field has the keyboard, no day of the grid reports the focus, which goes back
// to the chosen day when the grid takes the keyboard again.
TEST(AccessibleChoices, ThePickerTellsMonthAndDayAndOnlyTheFocusedPartIsFocused)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenster"));
    window.resize(600, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QFuture<std::optional<QDate>> picked
        = DatePickerDialog::pick(&window, QDate(2026, 12, 13), QDate(2000, 1, 1), QDate(2100, 1, 1));
    auto* dialog = window.findChild<DatePickerDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->calendar()->setFirstDayOfWeek(Qt::Monday);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    auto* days = dialog->calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QAccessibleInterface* grid = accessible(days);
    const auto focusedCells = [&] {
        QStringList out;
        QAccessibleTableInterface* table = grid->tableInterface();
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                QAccessibleInterface* cell = table->cellAt(row, column);
                if (cell && cell->state().focused)
                    out << cell->text(QAccessible::Name);
            }
        }
        return out;
    };
    EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral("Kalender, Dezember 2026, gewählt: 13. Dezember 2026"));

    days->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([&] { return days->hasFocus(); }));
    EXPECT_EQ(focusedCells(), QStringList { dayName(QDate(2026, 12, 13), QStringLiteral(", gewählt")) });
    QTest::keyClick(days, Qt::Key_Right);
    EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral("Kalender, Dezember 2026, gewählt: 14. Dezember 2026"));
    QTest::keyClick(days, Qt::Key_PageDown);
    EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral("Kalender, Januar 2027, gewählt: 14. Januar 2027"));

    dialog->dateField()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([&] { return dialog->dateField()->hasFocus(); }));
    EXPECT_TRUE(processEventsUntil([&] { return focusedCells().isEmpty(); })) << focusedCells().join(", ").toStdString();
    QTest::keyClick(dialog->dateField(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(processEventsUntil([&] { return days->hasFocus(); }));
    EXPECT_TRUE(processEventsUntil([&] {
        return focusedCells() == QStringList { dayName(QDate(2027, 1, 14), QStringLiteral(", gewählt")) };
    }))
        << focusedCells().join(", ").toStdString();
    QTest::keyClick(days, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return picked.isFinished(); }));
    EXPECT_EQ(picked.result(), std::optional<QDate>(QDate(2027, 1, 14)));
}

// Arrowing through the picker's days, a screen reader hears each day by its whole date (also
// after the grid turned to another month and back, which gives its cells other days), today as
// today and the day the picker takes as chosen; a day before the first allowed one is named and
// marked unavailable.
TEST(AccessibleChoices, EachDayIsHeardByItsWholeDate)
{
    const QDate today = QDate::currentDate();
    const QDate first = today.addDays(-1);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenster"));
    window.resize(600, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QFuture<std::optional<QDate>> picked = DatePickerDialog::pick(&window, today, first, today.addDays(100));
    auto* dialog = window.findChild<DatePickerDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->calendar()->setFirstDayOfWeek(Qt::Monday);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    auto* days = dialog->calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ScreenReader reader;
    const auto focusHeard = [&](int mark) {
        QApplication::processEvents();
        QStringList names;
        for (const Heard& heard : reader.heardSince(mark)) {
            if (heard.type == QAccessible::Focus && heard.role == QAccessible::Cell)
                names << heard.name;
        }
        return names;
    };
    int mark = reader.mark();
    dialog->dateField()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([&] { return dialog->dateField()->hasFocus(); }));
    QTest::keyClick(dialog->dateField(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(processEventsUntil([&] { return days->hasFocus(); }));
    const QString chosen = QStringLiteral(", gewählt");
    EXPECT_TRUE(processEventsUntil([&] { return focusHeard(mark).value(0) == dayName(today, chosen); }))
        << focusHeard(mark).join(" | ").toStdString();

    const struct {
        Qt::Key key;
        int presses;
        QDate day;
    } steps[] = {
        { Qt::Key_Right, 1, today.addDays(1) },
        { Qt::Key_Down, 5, today.addDays(36) }, // in another month
        { Qt::Key_Up, 5, today.addDays(1) },
        { Qt::Key_Left, 1, today },
        { Qt::Key_Left, 1, first },
    };
    for (const auto& step : steps) {
        mark = reader.mark();
        for (int i = 0; i < step.presses; ++i)
            QTest::keyClick(days, step.key);
        EXPECT_TRUE(processEventsUntil([&] {
            const QStringList heard = focusHeard(mark);
            return heard.size() >= step.presses && heard.last() == dayName(step.day, chosen);
        }))
            << step.day.toString(Qt::ISODate).toStdString() << ": " << focusHeard(mark).join(" | ").toStdString();
    }
    QAccessibleInterface* before = cellOf(dialog->calendar(), first.addDays(-1));
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->text(QAccessible::Name), dayName(first.addDays(-1), QStringLiteral(", nicht verfügbar")));
    EXPECT_TRUE(before->state().disabled);
    EXPECT_FALSE(before->state().focusable);
    QTest::keyClick(days, Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return picked.isFinished(); }));
}

// A year typed into the calendar's year field and confirmed with Return is taken: the same day
// in that year is chosen and the picker stays open for the next Return, which takes the day.
TEST(AccessibleChoices, AYearTypedAndConfirmedWithReturnIsTheYearTaken)
{
    const QDate initial(2026, 12, 17);
    const struct {
        const char* typed;
        QDate taken;
    } cases[] = {
        { "2016", QDate(2016, 12, 17) },
        { "1990", QDate(2000, 12, 17) }, // before the first allowed year
    };
    QWidget window;
    window.resize(600, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const auto& c : cases) {
        QFuture<std::optional<QDate>> picked = DatePickerDialog::pick(&window, initial, QDate(2000, 1, 1), QDate(2100, 1, 1));
        auto* dialog = window.findChild<DatePickerDialog*>();
        ASSERT_NE(dialog, nullptr) << c.typed;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto* yearButton = dialog->calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
        auto* yearEdit = dialog->calendar()->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
        ASSERT_TRUE(yearButton && yearEdit);
        QTest::mouseClick(yearButton, Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return yearEdit->isVisible(); })) << c.typed;
        QTest::keyClick(yearEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(yearEdit, QString::fromLatin1(c.typed));
        QTest::keyClick(yearEdit, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(picked.isFinished()) << c.typed << ": Return in the year field closed the picker";
        EXPECT_EQ(dialog->calendar()->selectedDate().toString(Qt::ISODate).toStdString(),
            c.taken.toString(Qt::ISODate).toStdString());
        if (!picked.isFinished()) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            EXPECT_NE(focused, yearEdit) << c.typed;
            QTest::keyClick(focused, Qt::Key_Return);
        }
        ASSERT_TRUE(processEventsUntil([&] { return picked.isFinished(); })) << c.typed;
        EXPECT_EQ(picked.result().value_or(QDate()).toString(Qt::ISODate).toStdString(),
            c.taken.toString(Qt::ISODate).toStdString());
        QApplication::processEvents();
    }
}

// A drop-down is named by its field; its entry is its value, its text and the selected item
// of its list, also while the list is closed; a change of entry is announced as a change of
// text, and an entry selected through its item's action is chosen as a click chooses it.
TEST(AccessibleChoices, DropDownTellsItsFieldAndItsChoiceAndTakesAChoiceFromItsList)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Statistik"));
    auto* column = new QVBoxLayout(&window);
    auto* box = new QComboBox(&window);
    box->setAccessibleName(QStringLiteral("Auswertung"));
    box->addItems({ QStringLiteral("Gesamt"), QStringLiteral("Berufsgruppe"), QStringLiteral("Geschlecht") });
    column->addWidget(box);
    QSignalSpy activated(box, &QComboBox::activated);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface* iface = accessible(box);
    const auto told = [&] {
        QAccessibleTextInterface* text = iface->textInterface();
        QStringList selected;
        QAccessibleInterface* list = iface->child(0);
        for (int i = 0; list && i < list->childCount(); ++i) {
            if (list->child(i)->state().selected)
                selected << list->child(i)->text(QAccessible::Name);
        }
        return QStringList { iface->text(QAccessible::Name), iface->text(QAccessible::Value),
                   text ? text->text(0, text->characterCount()) : QStringLiteral("(no text)") }
        + selected;
    };
    EXPECT_EQ(told(), QStringList({ "Auswertung", "Gesamt", "Gesamt", "Gesamt" }));
    EXPECT_EQ(accessibilityProblems(&window), QStringList());

    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(told(), QStringList({ "Auswertung", "Berufsgruppe", "Berufsgruppe", "Berufsgruppe" }));
    activated.clear();

    QAccessibleInterface* item = iface->child(0)->child(2);
    ASSERT_EQ(item->text(QAccessible::Name), QStringLiteral("Geschlecht"));
    item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    processEventsUntil([&] { return box->currentIndex() == 2; });
    EXPECT_EQ(box->currentText(), QStringLiteral("Geschlecht"));
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.first().first().toInt(), 2);
    EXPECT_EQ(told(), QStringList({ "Auswertung", "Geschlecht", "Geschlecht", "Geschlecht" }));
    // Toggled off, the entry stays chosen and selected.
    item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QApplication::processEvents();
    EXPECT_EQ(told(), QStringList({ "Auswertung", "Geschlecht", "Geschlecht", "Geschlecht" }));
    EXPECT_EQ(activated.size(), 1);
}

// A message is a notification named by the text it shows (what a screen reader speaks when
// the notification shows), and by the last one once none is shown: a reader that comes late to a
// message that has gone meanwhile still hears its words. A screen reader keeps the name it has
// read: each new message is heard with its own text because the bar tells its new name before it
// shows.
TEST(AccessibleChoices, MessageIsANotificationNamedByItsText)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenster"));
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SnackBarHost* host = SnackBarHost::forContext(&window);
    ASSERT_NE(host, nullptr);
    const QStringList texts { QStringLiteral("Benachrichtigungs-Berechtigung wurde verweigert"),
        QStringLiteral("Fehler beim Auswählen der Datei: CSV-Datei ist leer"),
        QStringLiteral("Benachrichtigungs-Berechtigung wurde verweigert"), QStringLiteral("Telefonliste zurückgesetzt") };
    ScreenReader reader;
    const int mark = reader.mark();
    for (const QString& text : texts) {
        SnackBarRequest request;
        request.text = text;
        host->enqueue(request);
    }
    QStringList told;
    for (int i = 0; i < texts.size(); ++i) {
        // Listened to while it shows.
        QApplication::processEvents();
        QAccessibleInterface* iface = accessible(host);
        EXPECT_EQ(iface->role(), QAccessible::Notification);
        EXPECT_TRUE(host->isVisible());
        told << iface->text(QAccessible::Name);
        host->dismissCurrent();
    }
    EXPECT_EQ(told, texts);
    EXPECT_FALSE(host->isVisible());
    EXPECT_EQ(accessible(host)->text(QAccessible::Name), texts.last());
    QStringList heard;
    for (const Heard& h : reader.heardSince(mark)) {
        if (h.type == QAccessible::ObjectShow && h.role == QAccessible::Notification)
            heard << h.name;
    }
    EXPECT_EQ(heard, texts);
}

namespace {

// A drop-down as Qt's bridge knew it before: a name and nothing of its entry.
QAccessibleInterface* bareBoxes(const QString&, QObject* object)
{
    auto* box = qobject_cast<QComboBox*>(object);
    return box && box->property("bare").toBool() ? new QAccessibleWidget(box, QAccessible::ComboBox) : nullptr;
}

} // namespace

// The walk reports a drop-down whose entry cannot be read and a Tab stop on an unnamed frame.
TEST(AccessibleChoices, WalkFindsUnreadableChoicesAndUnnamedFrameStops)
{
    QAccessible::installFactory(bareBoxes);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenster"));
    auto* column = new QVBoxLayout(&window);
    auto* bare = new QComboBox(&window);
    bare->setProperty("bare", true);
    bare->setObjectName(QStringLiteral("bare"));
    bare->setAccessibleName(QStringLiteral("Auswertung"));
    bare->addItems({ QStringLiteral("Gesamt"), QStringLiteral("Berufsgruppe") });
    auto* frame = new QFrame(&window);
    frame->setObjectName(QStringLiteral("stop"));
    frame->setFocusPolicy(Qt::StrongFocus);
    frame->setMinimumSize(40, 40);
    auto* quiet = new QFrame(&window);
    quiet->setMinimumSize(40, 40);
    column->addWidget(bare);
    column->addWidget(frame);
    column->addWidget(quiet);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QStringList problems = accessibilityProblems(&window);
    EXPECT_EQ(problems.filter(QStringLiteral("drop-down without readable choice: QComboBox#bare")).size(), 1) << problems.join('\n').toStdString();
    EXPECT_EQ(problems.filter(QStringLiteral("unnamed focusable frame: QFrame#stop")).size(), 1) << problems.join('\n').toStdString();
    EXPECT_EQ(problems.size(), 2) << problems.join('\n').toStdString();

    frame->setAccessibleName(QStringLiteral("Vorschau"));
    bare->setProperty("bare", false);
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(accessible(bare)));
    EXPECT_EQ(accessibilityProblems(&window), QStringList());
    QAccessible::removeFactory(bareBoxes);
}
