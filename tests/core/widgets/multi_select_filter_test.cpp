/*
 * Drives the multi-select filter from both ends: the field that shows the choice and opens a
 * sheet, and the sheet opened directly. The sheet works on a selection of its own; confirming
 * hands that to the callback once, while Escape drops it. The tests send mouse and key events to
 * shown windows, so they first wait for exposure and let the event loop run wherever a sheet is
 * deleted or a tick is announced. Two orders matter throughout: list rows follow the options, the
 * working selection follows the order of ticking.
 */
#include "core/theme/app_theme.h"
#include "core/widgets/multi_select_filter_field.h"
#include "core/widgets/multi_select_filter_sheet.h"
#include "accessibility_probe.h"
#include "test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QStyle>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace velun;

namespace {

// Accent colour handed to the fields and sheets, and the reference the theme test compares pixels
// with.
const QColor kGreen(0x01, 0x81, 0x33);

// Shown host window that the tests use as parent. Its height is the base for the sheet's limit: at
// 700 pixels, 60 percent are 420.
struct Window {
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    Window()
    {
        widget->resize(400, 700);
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    }
};

// Compares the whole text, so "Alle" doesn't hit the confirm button while that reads "Alle
// anzeigen". Returns null if no button matches, and callers use the result unchecked.
QPushButton* buttonWithText(QWidget* root, const QString& text)
{
    for (auto* b : root->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Searches the rows now in the list; an option filtered out by the search has no row and gives
// null.
QListWidgetItem* itemWithText(QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text)
            return list->item(i);
    }
    return nullptr;
}

// Clicks the middle of the row. The event goes to the viewport because visualItemRect is in
// viewport coordinates and an item view takes its mouse input there.
void clickItem(QListWidget* list, const QString& text)
{
    QListWidgetItem* item = itemWithText(list, text);
    // Leaves just this helper when the item is missing; the calling test records the failure and
    // runs on.
    ASSERT_NE(item, nullptr) << text.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Gives the ticked rows from top to bottom, whatever the order of ticking, and without options the
// search has taken out of the list. The sheet's workingSelection covers both.
QStringList checkedItems(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            out.append(list->item(i)->text());
    }
    return out;
}

QStringList listedItems(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

} // namespace

TEST(MultiSelectFilterField, ShowsNoneTwoOrCount)
{
    Window w;
    // Lives on the stack although it has a parent. Declared after the window, it is destroyed
    // first and leaves its parent's child list, so the window doesn't try to delete it.
    MultiSelectFilterField field(QStringLiteral("OG"), {"Sued", "Nord", "West"}, {}, kGreen, nullptr, w.widget.get());
    auto* value = field.findChild<QLabel*>(QStringLiteral("value"));
    EXPECT_EQ(field.displayText(), QStringLiteral("Alle"));
    EXPECT_TRUE(value->font().italic());

    field.setSelection({"Sued", "Nord"});
    EXPECT_EQ(field.displayText(), QStringLiteral("Nord, Sued")); // sorted
    EXPECT_FALSE(value->font().italic());
    field.setSelection({"West"});
    EXPECT_EQ(field.displayText(), QStringLiteral("West"));
    // One or two names are written out, three turn into a count.
    field.setSelection({"Sued", "Nord", "West"});
    EXPECT_EQ(field.displayText(), QStringLiteral("3 ausgewählt"));

    field.setSelection({});
    field.setEmptyText(QStringLiteral("Alle Berufsgruppen"));
    EXPECT_EQ(field.displayText(), QStringLiteral("Alle Berufsgruppen"));
    // Options are offered in plain code-unit order: umlauts after "z".
    field.setOptions({"Zell", "Österode", "Aachen", "aalen"});
    // The order follows the code units of the first letters: A is 65, Z 90, a 97 and Ö 214.
    EXPECT_EQ(field.sortedOptions(), (QStringList{"Aachen", "Zell", "aalen", "Österode"}));
}

TEST(MultiSelectFilterField, ClearButtonEmptiesTheChoice)
{
    Window w;
    // Keeps every list the callback gets: the size tells how often it ran, the entries what it was
    // given.
    QList<QStringList> changes;
    MultiSelectFilterField field(QStringLiteral("OG"), {"Nord", "Sued"}, {"Nord"}, kGreen,
                                 [&](const QStringList& s) { changes.append(s); }, w.widget.get());
    field.resize(300, 48);
    field.show();
    auto* end = field.findChild<QToolButton*>(QStringLiteral("endButton"));
    QTest::mouseClick(end, Qt::LeftButton);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes[0].isEmpty());
    EXPECT_EQ(field.displayText(), QStringLiteral("Alle"));
    // The click on the button must not count as a click on the field too, since that would open
    // the sheet.
    EXPECT_EQ(field.findChild<MultiSelectFilterSheet*>(), nullptr);

    // With nothing chosen, the same place is the drop-down arrow: it opens the sheet.
    QTest::mouseClick(end, Qt::LeftButton);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_NE(field.findChild<MultiSelectFilterSheet*>(), nullptr);
}

TEST(MultiSelectFilterField, ClickOpensSheetAndConfirmReplacesChoice)
{
    Window w;
    QList<QStringList> changes;
    MultiSelectFilterField field(QStringLiteral("Ort"), {"Oberhausen", "Bremen", "Berlin"}, {"Bremen"}, kGreen,
                                 [&](const QStringList& s) { changes.append(s); }, w.widget.get());
    field.resize(300, 48);
    field.show();
    // Goes to the field itself. The end button would clear the choice here, because Bremen is
    // already chosen.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(20, 20));
    auto* sheet = field.findChild<MultiSelectFilterSheet*>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Ort"));
    auto* list = sheet->findChild<QListWidget*>(QStringLiteral("options"));
    // Handed over as Oberhausen, Bremen, Berlin: the field sorts its options before the sheet
    // lists them.
    EXPECT_EQ(listedItems(list), (QStringList{"Berlin", "Bremen", "Oberhausen"}));
    EXPECT_EQ(checkedItems(list), QStringList{"Bremen"});

    // The working selection goes from Bremen to Bremen and Oberhausen, then to Oberhausen alone,
    // so the callback must get a replacement and not an addition to the old choice.
    clickItem(list, QStringLiteral("Oberhausen"));
    clickItem(list, QStringLiteral("Bremen"));
    EXPECT_TRUE(changes.isEmpty()); // nothing leaves the sheet before confirming
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("confirm")), Qt::LeftButton);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0], QStringList{"Oberhausen"});
    EXPECT_EQ(field.displayText(), QStringLiteral("Oberhausen"));
    // The sheet is not deleted within the click, so the event loop has to run before its absence
    // can be checked.
    test::processEventsUntil([&] { return field.findChild<MultiSelectFilterSheet*>() == nullptr; });
    EXPECT_EQ(field.findChild<MultiSelectFilterSheet*>(), nullptr); // deleted after closing
}

TEST(MultiSelectFilterSheet, SearchNoneAllAndButtonText)
{
    Window w;
    QList<QStringList> changes;
    auto* sheet = MultiSelectFilterSheet::open(w.widget.get(), QStringLiteral("Ort"),
                                               {"Berlin", "Bremen", "Oberhausen", "BERGEN"}, {}, kGreen,
                                               [&](const QStringList& s) { changes.append(s); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    auto* search = sheet->findChild<QLineEdit*>(QStringLiteral("search"));
    auto* list = sheet->findChild<QListWidget*>(QStringLiteral("options"));
    auto* confirm = sheet->findChild<QPushButton*>(QStringLiteral("confirm"));
    EXPECT_EQ(search->placeholderText(), QStringLiteral("Suchen..."));
    EXPECT_TRUE(search->isClearButtonEnabled());
    EXPECT_EQ(confirm->text(), QStringLiteral("Alle anzeigen"));

    // Matches inside words as well: Berlin, Oberhausen and BERGEN contain the letters, Bremen does
    // not.
    QTest::keyClicks(search, QStringLiteral("ber"));
    EXPECT_EQ(listedItems(list), (QStringList{"Berlin", "Oberhausen", "BERGEN"})); // case-insensitive, in order
    clickItem(list, QStringLiteral("Oberhausen"));
    EXPECT_EQ(confirm->text(), QStringLiteral("1 ausgewählt — Übernehmen"));

    // "Alle" takes every option, also those the search hides.
    QTest::mouseClick(buttonWithText(sheet, QStringLiteral("Alle")), Qt::LeftButton);
    EXPECT_EQ(confirm->text(), QStringLiteral("4 ausgewählt — Übernehmen"));
    // Oberhausen was ticked first and stays in front; the options that were still missing follow
    // in the order they were offered.
    EXPECT_EQ(sheet->workingSelection(), (QStringList{"Oberhausen", "Berlin", "Bremen", "BERGEN"}));
    EXPECT_EQ(listedItems(list), (QStringList{"Berlin", "Oberhausen", "BERGEN"})); // search stays

    // Bremen was ticked while it had no row. When the search is emptied its row comes back and
    // must show the tick kept in the working selection.
    search->clear();
    EXPECT_EQ(listedItems(list).size(), 4);
    EXPECT_EQ(checkedItems(list).size(), 4);

    QTest::mouseClick(buttonWithText(sheet, QStringLiteral("Keine")), Qt::LeftButton);
    EXPECT_TRUE(checkedItems(list).isEmpty());
    EXPECT_EQ(confirm->text(), QStringLiteral("Alle anzeigen"));
    // A search without hits must not block confirming: the empty choice is still handed on,
    // exactly once.
    QTest::keyClicks(search, QStringLiteral("xyz"));
    EXPECT_EQ(list->count(), 0);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes[0].isEmpty());
}

// Under the application's theme "Keine" and "Alle" are text buttons: a filled button in the
// theme's green hid their green labels.
TEST(MultiSelectFilterSheet, NoneAndAllShowTheirLabelsUnderTheTheme)
{
    // Changes the whole application, not just this test's widgets, which is why the style sheet
    // and the palette are put back at the end.
    AppTheme::apply(AppTheme::lightTheme());
    {
        // The inner scope destroys the window before the theme is taken away again.
        Window w;
        auto* sheet = MultiSelectFilterSheet::open(w.widget.get(), QStringLiteral("Ort"), {"Berlin"}, {}, kGreen, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        for (const QString& text : {QStringLiteral("Keine"), QStringLiteral("Alle")}) {
            const QImage image = buttonWithText(sheet, text)->grab().toImage();
            // Counts the pixels close to the accent, (1, 129, 51) in decimal.
            int green = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // The three channel differences are summed first, then compared with 90, and
                    // the result adds 0 or 1. White differs by 254 + 126 + 204 = 584 and doesn't
                    // count; (31, 149, 71) differs by 70 and does.
                    green += std::abs(c.red() - kGreen.red()) + std::abs(c.green() - kGreen.green())
                                 + std::abs(c.blue() - kGreen.blue())
                             < 90;
                }
            // Green lettering covers a small part of the button, a green fill nearly all of it; a
            // third lies between the two.
            EXPECT_LT(green, image.width() * image.height() / 3) << text.toStdString();
        }
        sheet->reject();
    }
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QApplication::style()->standardPalette());
}

TEST(MultiSelectFilterSheet, EscapeDiscardsTheWorkingSelection)
{
    Window w;
    int calls = 0;
    // The QPointer turns null when the sheet is deleted, so the test can wait for that without
    // touching a dead object.
    QPointer<MultiSelectFilterSheet> sheet = MultiSelectFilterSheet::open(
        w.widget.get(), QStringLiteral("Ort"), {"A", "B"}, {"A"}, kGreen, [&](const QStringList&) { ++calls; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    auto* list = sheet->findChild<QListWidget*>(QStringLiteral("options"));
    clickItem(list, QStringLiteral("B"));
    // Makes sure there is a change to lose; otherwise the silent callback would prove little.
    EXPECT_EQ(sheet->workingSelection(), (QStringList{"A", "B"}));
    QTest::keyClick(sheet, Qt::Key_Escape);
    test::processEventsUntil([&] { return sheet.isNull(); });
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(calls, 0);
}

TEST(MultiSelectFilterSheet, SitsAtTheBottomAndTakesAtMostSixtyPercent)
{
    Window w;
    QStringList many;
    // Far more rows than fit, so it is the limit and not the content that decides the height.
    for (int i = 0; i < 200; ++i)
        many.append(QStringLiteral("Ort %1").arg(i));
    auto* sheet = MultiSelectFilterSheet::open(w.widget.get(), QStringLiteral("Ort"), many, {}, kGreen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    // Put into screen coordinates, as the sheet is a window of its own and its geometry is given
    // in those.
    const QRect window(w.widget->mapToGlobal(QPoint(0, 0)), w.widget->size());
    EXPECT_LE(sheet->height(), int(window.height() * 0.6));
    EXPECT_EQ(sheet->geometry().bottom(), window.bottom());
    EXPECT_EQ(sheet->width(), window.width());
    EXPECT_TRUE(sheet->findChild<QLineEdit*>(QStringLiteral("search"))->hasFocus());
    sheet->reject();
}

// As on "Berufsgruppe" of a group's filter: Tab and Down reach an option, Space and Return tick
// and untick it, a click anywhere on its row ticks it once, and the confirmation hands on what
// was ticked however it was.
TEST(MultiSelectFilterSheet, OptionsAreTickedByKeysAndByClicks)
{
    Window w;
    QList<QStringList> changes;
    auto* sheet = MultiSelectFilterSheet::open(w.widget.get(), QStringLiteral("Berufsgruppe"),
                                               {"Handwerk", "Pflege", "Technik", "Verwaltung"}, {}, kGreen,
                                               [&](const QStringList& s) { changes.append(s); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    auto* list = sheet->findChild<QListWidget*>(QStringLiteral("options"));
    auto* confirm = sheet->findChild<QPushButton*>(QStringLiteral("confirm"));
    // Collects what assistive tools are told; mark and heardSince cut out the part that belongs to
    // one key press.
    test::ScreenReader reader;
    // Sends the key to whichever widget has the focus at that moment, as a keyboard would, so a
    // wrong tab order shows up in the checks that follow.
    const auto press = [](Qt::Key key) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
        QApplication::processEvents();
    };

    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list);
    // Entering the list makes row 0 current, perhaps only after some events. Two steps down from
    // there give row 2, Technik.
    ASSERT_TRUE(test::processEventsUntil([&] { return list->currentRow() == 0; }));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    ASSERT_EQ(list->currentItem()->text(), QStringLiteral("Technik"));
    int mark = reader.mark();
    press(Qt::Key_Space);
    EXPECT_EQ(checkedItems(list), QStringList{"Technik"});
    EXPECT_EQ(confirm->text(), QStringLiteral("1 ausgewählt — Übernehmen"));
    // A screen reader hears the tick as the state of the check box the keyboard is on; each
    // option keeps its name and tells its tick.
    const auto ticks = [&](int since) {
        QStringList out;
        for (const test::Heard& h : reader.heardSince(since)) {
            if (h.checked)
                out << h.name + (*h.checked ? QStringLiteral(" checked") : QStringLiteral(" not checked"));
        }
        return out;
    };
    test::processEventsUntil([&] { return !ticks(mark).isEmpty(); });
    EXPECT_EQ(ticks(mark), QStringList { QStringLiteral("Technik checked") });
    QAccessibleInterface* options = QAccessible::queryAccessibleInterface(list);
    ASSERT_EQ(options->childCount(), 4);
    // One unticked and one ticked option, so a state that is the same for all rows would fail. The
    // row must also be found again from the option.
    for (const auto& [row, name, checked] : { std::tuple { 1, "Pflege", false }, std::tuple { 2, "Technik", true } }) {
        QAccessibleInterface* option = options->child(row);
        EXPECT_EQ(option->role(), QAccessible::CheckBox) << name;
        EXPECT_EQ(option->text(QAccessible::Name), QString::fromUtf8(name));
        EXPECT_TRUE(option->state().checkable) << name;
        EXPECT_EQ(bool(option->state().checked), checked) << name;
        EXPECT_EQ(options->indexOfChild(option), row) << name;
    }
    EXPECT_EQ(options->focusChild(), options->child(2));
    mark = reader.mark();
    press(Qt::Key_Space);
    test::processEventsUntil([&] { return !ticks(mark).isEmpty(); });
    EXPECT_EQ(ticks(mark), QStringList { QStringLiteral("Technik not checked") });
    // Technik is unticked at this point: Space ticks it, and one row down Return ticks Verwaltung.
    // Return then unticks Verwaltung, and Up with Space does the same for Technik, leaving
    // nothing.
    press(Qt::Key_Space);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(checkedItems(list), (QStringList{"Technik", "Verwaltung"}));
    press(Qt::Key_Return);
    press(Qt::Key_Up);
    press(Qt::Key_Space);
    EXPECT_TRUE(checkedItems(list).isEmpty());
    EXPECT_EQ(confirm->text(), QStringLiteral("Alle anzeigen"));

    // A click on the text and one on the box at the row's start each tick once.
    clickItem(list, QStringLiteral("Pflege"));
    QListWidgetItem* handwerk = itemWithText(list, QStringLiteral("Handwerk"));
    // Eight pixels from the left edge lies the box. If both the view and the sheet reacted to the
    // click, the tick would be undone at once and the row missing below.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(8, list->visualItemRect(handwerk).center().y()));
    EXPECT_EQ(checkedItems(list), (QStringList{"Handwerk", "Pflege"}));
    // Pflege was clicked first, so the working selection has it in front, while the list above is
    // read by row.
    EXPECT_EQ(sheet->workingSelection(), (QStringList{"Pflege", "Handwerk"}));

    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), confirm);
    press(Qt::Key_Return);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0], (QStringList{"Pflege", "Handwerk"}));
}
