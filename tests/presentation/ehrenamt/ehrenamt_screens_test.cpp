/*
 * Drives the month list, the month screen, the day sheet and the signature screens with simulated
 * clicks and keys, then compares the labels shown with the rows stored. A test builds its own
 * ScreenHarness, whose container leads to the service and the database; months are seeded through
 * the service, and the screens are pushed onto the harness's navigator. Storing and rebuilding
 * finish in the event loop, so results are polled before they are compared. The file picker sits
 * in the process-wide PluginRegistry: a test that sets a fake one queues its answers before the
 * click that asks for them, and clears the registry at its end.
 */
#include "core/platform/plugin_registry.h"
#include "core/theme/app_theme.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/signature_pad.h"
#include "core/widgets/switch_tile.h"
#include "domain/providers/ehrenamt_providers.h"
#include "domain/providers/export_service_provider.h"
#include "domain/services/export/export_service.h"
#include "domain/services/ehrenamt_service.h"
#include "presentation/ehrenamt/ehrenamt_detail_screen.h"
#include "presentation/ehrenamt/ehrenamt_list_screen.h"
#include "domain/services/ehrenamt_review_service.h"
#include "presentation/ehrenamt/widgets/choice_sheet.h"
#include "presentation/ehrenamt/widgets/clickable_frame.h"
#include "presentation/ehrenamt/widgets/incomplete_days_dialog.h"
#include "presentation/ehrenamt/widgets/name_dialog.h"
#include "presentation/ehrenamt/widgets/month_picker_dialog.h"
#include "presentation/ehrenamt/widgets/quick_entry_sheet.h"
#include "presentation/ehrenamt/widgets/signature_capture_screen.h"
#include "presentation/ehrenamt/widgets/signature_preview.h"
#include "qstring_printer.h"
#include "fake_platform.h"
#include "python_tools.h"
#include "screen_harness.h"
#include "small_disk.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>
#include <QLineEdit>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTabWidget>
#include <QToolButton>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdio>

using namespace velun;
using test::ScreenHarness;
using test::pngBase64;
using Cat = EhrenamtCategory;

namespace {

// Reads the service from the harness's own container, so that seeding, the screens and the checks
// afterwards all work on the same database.
std::shared_ptr<EhrenamtService> service(ScreenHarness& h)
{
    return h.container().read(ehrenamtServiceProvider);
}

// Seeds a month as if it had been entered earlier: the row is created or found first, because the
// update needs its id, then filled with the days and the completed flag.
EhrenamtDocumentData addMonth(ScreenHarness& h, int year, int month, const QList<EhrenamtDay>& days = {},
                              bool completed = false)
{
    auto s = service(h);
    const auto row = test::await(s->getOrCreateForMonth(year, month));
    // In the braces the second value is the completed flag and the third the signature picture; a
    // nullopt there leaves the month without an own signature.
    test::await(s->updateDocument(row.id, days, {std::nullopt, completed, std::nullopt, false}));
    // Read again after the update, since `row` was fetched before the days were written. The
    // dereference relies on the row existing, which the update just above presupposes.
    return *test::await(s->getDocumentById(row.id));
}

// Decodes the days from the stored row rather than from a screen, which is how the tests tell a
// day that was saved from one merely held in memory.
QList<EhrenamtDay> storedDays(ScreenHarness& h, qint64 id)
{
    return EhrenamtDay::decodeList(test::await(service(h)->getDocumentById(id))->daysJson);
}

// Finds a descendant by object name and type. A null root gives null, so lookups can be nested
// while a list is being rebuilt: a card that is not there yet makes its inner parts null instead
// of crashing the poll.
template <class W = QWidget> W* part(QWidget* root, const QString& name)
{
    return root ? root->findChild<W*>(name) : nullptr;
}

QString labelText(QWidget* root, const QString& name)
{
    auto* l = part<QLabel>(root, name);
    return l ? l->text() : QStringLiteral("<none>");
}

// Pushes the list and returns once it has its rows and both banner providers have answered.
// Without the two isLoading checks a test could find a banner missing simply because its provider
// was still at work.
EhrenamtListScreen* openList(ScreenHarness& h)
{
    auto* screen = h.push(new EhrenamtListScreen(h.container()));
    EXPECT_TRUE(test::processEventsUntil([&] {
        return screen->stateName() == "list" && !h.container().read(ehrenamtMarkerCountProvider).isLoading()
            && !h.container().read(ehrenamtPreviousMonthWarningProvider).isLoading();
    }));
    ScreenHarness::settle(); // the last cell's listeners rebuild the list
    return screen;
}

// Waits until the top screen is a month screen that has loaded its record. The result is null when
// the top screen was of another kind at the last look, so callers assert it before using it where
// that can happen.
EhrenamtDetailScreen* waitForDetail(ScreenHarness& h)
{
    EhrenamtDetailScreen* detail = nullptr;
    test::processEventsUntil([&] {
        // The cast is repeated on every pass because the navigator's top changes while the new
        // screen is being opened.
        detail = qobject_cast<EhrenamtDetailScreen*>(h.navigator()->top());
        return detail && !detail->isLoading();
    });
    return detail;
}

// Opens the sheet for one day through the screen's own editDay, so that saving runs through the
// same code as a tap on the day's tile would need for its result.
QuickEntrySheet* openDay(EhrenamtDetailScreen* screen, int day)
{
    screen->editDay(day);
    return ScreenHarness::waitForDialog<QuickEntrySheet>();
}

// Enters a day through the sheet as a person would.
void enterDay(EhrenamtDetailScreen* screen, int day, std::optional<Cat> category, const QString& reason, bool marker)
{
    QuickEntrySheet* sheet = openDay(screen, day);
    // A fatal assertion leaves this helper alone; the calling test goes on and fails at its own
    // checks.
    ASSERT_NE(sheet, nullptr);
    if (category) {
        // The segments toggle: a click on the chosen one would clear it. So the click is made only
        // when the wanted segment is not yet checked, as when a day is entered again with its old
        // category.
        QPushButton* segment = *category == Cat::bisVier ? sheet->bisVierButton() : sheet->ueberVierButton();
        if (!segment->isChecked())
            QTest::mouseClick(segment, Qt::LeftButton);
    }
    // With everything selected, the first key typed replaces the old reason. An empty reason types
    // no key at all, which is why that case clears the field instead.
    sheet->reasonEdit()->selectAll();
    if (reason.isEmpty())
        sheet->reasonEdit()->clear();
    else
        QTest::keyClicks(sheet->reasonEdit(), reason);
    // click() flips the box, so it is made only when the box differs from the wanted state.
    if (sheet->markerBox()->isChecked() != marker)
        sheet->markerBox()->click();
    // Saving needs a category together with a reason, or the marker. A caller that passes neither
    // combination stops here instead of waiting for a sheet that stays open.
    ASSERT_TRUE(sheet->saveButton()->isEnabled());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // Waits for the sheet to go, not for the database: the day is stored afterwards, so callers
    // poll storedDays or the record.
    test::processEventsUntil([] { return ScreenHarness::noDialog<QuickEntrySheet>(); });
}

} // namespace

// Walks one sheet through its states. Nothing chosen: no hint, no saving. A category without a
// reason, or a reason without a category: the hint shows and saving is off. Both together, or the
// marker: the hint goes and saving is on.
TEST(QuickEntrySheet, SaveFollowsCategoryReasonAndMarker)
{
    ScreenHarness h("ehrenamt-sheet");
    auto* sheet = new QuickEntrySheet(5, 3, 2025, std::nullopt, h.window());
    // Qt deletes the closed sheet from the event loop, so result() at the end of the test has to
    // be read before any events are processed again.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    EXPECT_EQ(sheet->titleLabel()->text(), "Tag erfassen – 5. März 2025");
    // Without a current entry there is nothing to delete, so the button does not exist at all;
    // callers must allow for null.
    EXPECT_EQ(sheet->deleteButton(), nullptr);
    EXPECT_FALSE(sheet->bisVierButton()->isChecked());
    EXPECT_FALSE(sheet->ueberVierButton()->isChecked());
    EXPECT_FALSE(sheet->markerBox()->isChecked());
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    // isVisibleTo asks whether the hint would show along with its sheet, which does not depend on
    // the sheet itself being on the screen yet.
    EXPECT_FALSE(sheet->hint()->isVisibleTo(sheet));

    QTest::mouseClick(sheet->bisVierButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet->hint()->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    QTest::keyClicks(sheet->reasonEdit(), "   ");
    EXPECT_FALSE(sheet->saveButton()->isEnabled()); // blanks are no reason
    // Typed behind the three blanks, so the field now holds "   Sitzung  " and the result further
    // down shows both ends trimmed.
    QTest::keyClicks(sheet->reasonEdit(), "Sitzung  ");
    EXPECT_FALSE(sheet->hint()->isVisibleTo(sheet));
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    QTest::mouseClick(sheet->ueberVierButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet->ueberVierButton()->isChecked());
    EXPECT_FALSE(sheet->bisVierButton()->isChecked());
    QTest::mouseClick(sheet->ueberVierButton(), Qt::LeftButton); // tapping the chosen one clears it
    EXPECT_FALSE(sheet->ueberVierButton()->isChecked());
    EXPECT_TRUE(sheet->hint()->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    // The reason is still there but the category is gone; the marker alone makes this half-filled
    // day acceptable.
    sheet->markerBox()->click();
    EXPECT_FALSE(sheet->hint()->isVisibleTo(sheet));
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    // Marker, category and reason are kept side by side in the result; choosing a category does
    // not take the marker away.
    QTest::mouseClick(sheet->bisVierButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->result(), (EhrenamtDay {5, Cat::bisVier, "Sitzung", true})); // reason trimmed
}

// Pins the three kinds of answer the sheet's future gives: a filled or marked day when saved, a
// day with no category, no reason and no marker when deleted, and nullopt when cancelled. Callers
// tell deletion from cancelling by this difference.
TEST(QuickEntrySheet, MarkerAloneAndDeletion)
{
    ScreenHarness h("ehrenamt-sheet-delete");
    auto future = showEhrenamtQuickEntry(h.window(), 9, std::nullopt, 2, 2024);
    auto* sheet = ScreenHarness::waitForDialog<QuickEntrySheet>();
    ASSERT_NE(sheet, nullptr);
    sheet->markerBox()->click();
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_EQ(test::await(future), (EhrenamtDay {9, std::nullopt, "", true}));

    // An existing entry fills the sheet and brings the delete button, unlike the nullopt passed
    // above.
    const EhrenamtDay current {9, Cat::ueberVier, "Schulung", false};
    future = showEhrenamtQuickEntry(h.window(), 9, current, 2, 2024);
    sheet = ScreenHarness::waitForDialog<QuickEntrySheet>();
    ASSERT_NE(sheet->deleteButton(), nullptr);
    EXPECT_TRUE(sheet->ueberVierButton()->isChecked());
    EXPECT_EQ(sheet->reasonEdit()->toPlainText(), "Schulung");

    QTest::mouseClick(sheet->deleteButton(), Qt::LeftButton);
    auto* confirm = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->findChild<QLabel*>("text")->text(), "Der Eintrag für den 9. wird entfernt.");
    QTest::mouseClick(confirm->noButton(), Qt::LeftButton);
    ScreenHarness::settle();
    EXPECT_TRUE(sheet->isVisible()); // "Abbrechen" keeps the sheet
    // The future is still open after the refused question, so the same sheet can be asked again
    // and gives its one answer below.
    QTest::mouseClick(sheet->deleteButton(), Qt::LeftButton);
    confirm = ScreenHarness::waitForDialog<ConfirmDialog>();
    QTest::mouseClick(confirm->yesButton(), Qt::LeftButton);
    // Deletion is an emptied day that still carries its number 9, which tells the caller which day
    // to remove.
    EXPECT_EQ(test::await(future), (EhrenamtDay {9, std::nullopt, "", false}));

    future = showEhrenamtQuickEntry(h.window(), 9, current, 2, 2024);
    sheet = ScreenHarness::waitForDialog<QuickEntrySheet>();
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(test::await(future), std::nullopt);
}

TEST(QuickEntrySheet, WholeContentShowsAtBothWindowSizes)
{
    // In the program's own look: its style sheet gives text fields their padding.
    const QString plainSheet = qApp->styleSheet();
    // Style sheet and palette belong to the application, not to a window. Both are kept here and
    // put back after the loop, as later tests in the same process would otherwise run in this
    // look.
    const QPalette plainPalette = QApplication::palette();
    AppTheme::apply(AppTheme::lightTheme());
    for (const QSize size : {QSize(1280, 800), QSize(900, 600)}) {
        SCOPED_TRACE(size.width());
        ScreenHarness h(QStringLiteral("ehrenamt-sheet-%1").arg(size.width()), size);
        auto future = showEhrenamtQuickEntry(h.window(), 9, EhrenamtDay {9, Cat::ueberVier, "Schulung", false}, 2, 2024);
        auto* sheet = ScreenHarness::waitForDialog<QuickEntrySheet>();
        ASSERT_NE(sheet, nullptr);
        QPlainTextEdit* reason = sheet->reasonEdit();
        // cursorRect is measured in the viewport, so a negative top means the first line has
        // scrolled out. QRect's bottom is the last pixel row inside: in a viewport 60 high it may
        // be 59 at most, hence the strict comparison.
        const auto wholeTextShows = [reason] {
            QTextCursor first(reason->document());
            QTextCursor last(reason->document());
            last.movePosition(QTextCursor::End);
            return reason->cursorRect(first).top() >= 0
                && reason->cursorRect(last).bottom() < reason->viewport()->height();
        };
        // The sheet is a window of its own, so both rectangles are compared in screen coordinates,
        // and frameGeometry counts its title bar and border as well.
        const auto sheetInWindow = [&] {
            const QRect window(h.window()->mapToGlobal(QPoint(0, 0)), h.window()->size());
            if (!window.contains(sheet->frameGeometry()))
                return false;
            // The sheet fitting its window is not enough: a layout that is too tall can push the
            // lowest controls beyond the sheet's own edge. The casts give the three different
            // widget types one type for the list.
            for (QWidget* part : {static_cast<QWidget*>(sheet->saveButton()), static_cast<QWidget*>(sheet->cancelButton()),
                     static_cast<QWidget*>(sheet->markerBox())}) {
                if (!sheet->rect().contains(QRect(part->mapTo(sheet, QPoint(0, 0)), part->size())))
                    return false;
            }
            return true;
        };
        ScreenHarness::settle();
        EXPECT_TRUE(wholeTextShows());
        EXPECT_TRUE(sheetInWindow());

        // The hint line appears, and the reason grows to three lines: nothing is cut off.
        QTest::mouseClick(sheet->ueberVierButton(), Qt::LeftButton);
        reason->selectAll();
        QTest::keyClicks(reason, "Vorbereitung der Mitgliederversammlung");
        QTest::keyClick(reason, Qt::Key_Return);
        QTest::keyClicks(reason, "mit dem Vorstand");
        QTest::keyClick(reason, Qt::Key_Return);
        QTest::keyClicks(reason, "und Nachbereitung");
        // The click above was on the category already chosen and so cleared it; a reason without a
        // category is what brings the hint, and with it one more line to make room for.
        ASSERT_TRUE(sheet->hint()->isVisibleTo(sheet));
        ScreenHarness::settle();
        EXPECT_TRUE(wholeTextShows());
        EXPECT_TRUE(sheetInWindow());
        // The sheet is closed and its future settled while the harness still stands, since the
        // window that owns it goes at the end of this pass.
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(test::await(future), std::nullopt);
    }
    qApp->setStyleSheet(plainSheet);
    QApplication::setPalette(plainPalette);
}

// Follows a month from the empty list through entering, deleting and returning. The amounts are 5
// € for a day up to four hours and 10 € for one above, so days 1 and 2 make 15 €, and day 3,
// marked without a category, adds nothing.
TEST(EhrenamtScreens, CreateTheCurrentMonthAndEnterDays)
{
    ScreenHarness h("ehrenamt-flow");
    auto* list = openList(h);
    EXPECT_NE(part(list->listContent(), "otherMonth"), nullptr);
    EXPECT_EQ(labelText(list->listContent(), "emptyText"), "Noch keine Monate erfasst.\nLege den aktuellen Monat an.");
    EXPECT_EQ(part(list->listContent(), "previousMonthBanner"), nullptr);
    EXPECT_EQ(part(list->listContent(), "markerBanner"), nullptr);
    EXPECT_EQ(list->currentMonthButton()->text(), "Aktueller Monat");

    QTest::mouseClick(list->currentMonthButton(), Qt::LeftButton);
    auto* detail = waitForDetail(h);
    ASSERT_NE(detail, nullptr);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(detail->record()->year, today.year());
    // Counts the tiles by object name; the anchors keep out other names that merely contain the
    // pattern. The number wanted follows the calendar, so the test holds in any month it is run.
    EXPECT_EQ(detail->findChildren<QWidget*>(QRegularExpression("^day-\\d+$")).size(),
              EhrenamtDetailScreen::daysInMonth(today.year(), today.month()));
    EXPECT_EQ(labelText(detail->content(), "name"), "Kein Name hinterlegt");

    enterDay(detail, 1, Cat::bisVier, "Mitgliederbetreuung", false);
    enterDay(detail, 2, Cat::ueberVier, "Schulung", false);
    enterDay(detail, 3, std::nullopt, "", true);
    const qint64 id = detail->record()->id;
    // Polls until the third day has reached the database. The comparison after it checks the
    // contents as well as the number.
    test::processEventsUntil([&] { return storedDays(h, id).size() == 3; });
    EXPECT_EQ(storedDays(h, id), (QList<EhrenamtDay> {{1, Cat::bisVier, "Mitgliederbetreuung", false},
                                     {2, Cat::ueberVier, "Schulung", false}, {3, std::nullopt, "", true}}));
    EXPECT_EQ(labelText(detail->content(), "bisVier"), "5 €");
    EXPECT_EQ(labelText(detail->content(), "ueberVierDays"), "1 Tg");
    EXPECT_EQ(labelText(detail->content(), "payout"), "15 €");
    QWidget* marked = detail->dayTile(3);
    // A day with a marker but no category has no title to show: it gets the dash, the flag of the
    // marker and the plus of a day still to be filled.
    EXPECT_EQ(labelText(marked, "title"), "—");
    EXPECT_NE(part(marked, "flag"), nullptr);
    EXPECT_NE(part(marked, "plus"), nullptr);
    EXPECT_EQ(labelText(detail->dayTile(2), "amount"), "10 €");

    // Emptied through the sheet, a day leaves the held and the stored days.
    QuickEntrySheet* sheet = openDay(detail, 2);
    QTest::mouseClick(sheet->deleteButton(), Qt::LeftButton);
    QTest::mouseClick(ScreenHarness::waitForDialog<ConfirmDialog>()->yesButton(), Qt::LeftButton);
    test::processEventsUntil([&] { return storedDays(h, id).size() == 2; });
    EXPECT_EQ(detail->days().count(2), 0u);
    EXPECT_EQ(storedDays(h, id).size(), 2);

    h.navigator()->pop();
    // The card's name pads the month to two digits, so March 2025 is looked up as "month-2025-03".
    const QString cardName = QStringLiteral("month-%1-%2").arg(today.year()).arg(today.month(), 2, 10, QLatin1Char('0'));
    // Banner and subtitle come from separate sources and need not appear in the same rebuild, so
    // the wait covers both. Two days are still stored, yet the card says 1 and 5 €: the day with
    // the marker alone is not counted.
    test::processEventsUntil([&] {
        return part(list->listContent(), "markerBanner") && labelText(part(list->listContent(), cardName), "subtitle")
            == QStringLiteral("1 Tage erfasst · 5 €");
    });
    QWidget* card = part(list->listContent(), cardName);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(labelText(card, "subtitle"), "1 Tage erfasst · 5 €");
    EXPECT_NE(part(card, "flag"), nullptr);
    EXPECT_EQ(labelText(part(list->listContent(), "markerBanner"), "text"),
              "1 Monat enthält noch offene Marker (später ergänzen).");

    // A second press opens the same month and creates nothing.
    QTest::mouseClick(list->currentMonthButton(), Qt::LeftButton);
    // The same id as before shows that the button finds the month by year and month instead of
    // adding a second row.
    detail = waitForDetail(h);
    EXPECT_EQ(detail->record()->id, id);
    EXPECT_EQ(test::await(service(h)->getAllDocuments()).size(), 1);
}

// Two warnings with different rules are set up together. The previous month is unfinished and
// holds a marker; an older one holds a marker too. Finishing the previous month must take away its
// own banner and lower the marker count from 2 to 1.
TEST(EhrenamtScreens, WarningsAppearAndGo)
{
    ScreenHarness h("ehrenamt-warnings");
    // Going back by a calendar month also carries the year: in January this gives December of the
    // year before.
    const QDate last = QDate::currentDate().addMonths(-1);
    const auto previous = addMonth(h, last.year(), last.month(),
        {{4, Cat::bisVier, "Sitzung", false}, {6, Cat::ueberVier, "Tagung", true}});
    // January of the year before the previous month can be neither that month nor the current one,
    // so the two rows stay apart on any date.
    addMonth(h, last.year() - 1, 1, {{2, std::nullopt, "", true}});
    auto* list = openList(h);
    test::processEventsUntil([&] {
        return part(list->listContent(), "previousMonthBanner") && part(list->listContent(), "markerBanner");
    });
    EXPECT_EQ(labelText(part(list->listContent(), "previousMonthBanner"), "text"),
              "Der Vormonat ist noch nicht abgeschlossen. Bitte prüfen und als fertig markieren.");
    EXPECT_EQ(labelText(part(list->listContent(), "markerBanner"), "text"),
              "2 Monate enthalten noch offene Marker (später ergänzen).");

    h.push(new EhrenamtDetailScreen(h.container(), previous.id));
    auto* detail = waitForDetail(h);
    // Finishing needs complete days: the marked day is listed and the switch stays off.
    detail->completedSwitch()->toggle()->click();
    auto* incomplete = ScreenHarness::waitForDialog<IncompleteDaysDialog>();
    ASSERT_NE(incomplete, nullptr);
    EXPECT_EQ(incomplete->listLabel()->text(), "•  Tag 6: als „später ergänzen\" markiert");
    QTest::mouseClick(incomplete->okButton(), Qt::LeftButton);
    // The refusal must show in both places: the switch returns to off, and the row in the database
    // has not been finished behind it.
    EXPECT_FALSE(detail->completedSwitch()->isChecked());
    EXPECT_FALSE(test::await(service(h)->getDocumentById(previous.id))->completed);

    // Entered again with the same category and reason but without the marker, which makes every
    // stored day complete.
    enterDay(detail, 6, Cat::ueberVier, "Tagung", false);
    detail->completedSwitch()->toggle()->click();
    // Gives a dialog the chance to appear before its absence is checked.
    ScreenHarness::settle();
    EXPECT_TRUE(ScreenHarness::noDialog<IncompleteDaysDialog>());
    test::processEventsUntil([&] { return test::await(service(h)->getDocumentById(previous.id))->completed; });
    EXPECT_TRUE(test::await(service(h)->getDocumentById(previous.id))->completed);

    h.navigator()->pop();
    test::processEventsUntil([&] {
        return part(list->listContent(), "previousMonthBanner") == nullptr
            && labelText(part(list->listContent(), "markerBanner"), "text").startsWith("1 ");
    });
    EXPECT_EQ(part(list->listContent(), "previousMonthBanner"), nullptr);
    // The marker left over is the one in the older month, which has not been touched.
    EXPECT_EQ(labelText(part(list->listContent(), "markerBanner"), "text"),
              "1 Monat enthält noch offene Marker (später ergänzen).");
}

// Covers the dialog for choosing a month, an existing month that is opened instead of created, and
// deletion with its question. The number of stored rows after each step shows whether something
// was created or removed.
TEST(EhrenamtScreens, OtherMonthAndDeletion)
{
    ScreenHarness h("ehrenamt-other");
    addMonth(h, 2024, 5);
    auto* list = openList(h);
    const QDate today = QDate::currentDate();

    QTest::mouseClick(part<QPushButton>(list->listContent(), "otherMonth"), Qt::LeftButton);
    auto* dialog = ScreenHarness::waitForDialog<MonthPickerDialog>();
    ASSERT_NE(dialog, nullptr);
    // The years on offer move with the calendar: in 2025 the first of the five is 2022, while the
    // current year and month are preselected.
    QStringList years;
    for (int i = 0; i < dialog->yearBox()->count(); ++i)
        years << dialog->yearBox()->itemText(i);
    EXPECT_EQ(years.size(), 5);
    EXPECT_EQ(years.first(), QString::number(today.year() - 3));
    EXPECT_EQ(dialog->yearBox()->currentText(), QString::number(today.year()));
    // The box counts months from 0, so May is index 4 and March index 2.
    EXPECT_EQ(dialog->monthBox()->currentIndex(), today.month() - 1);
    EXPECT_EQ(dialog->monthBox()->itemText(2), "März");
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ScreenHarness::settle();
    EXPECT_EQ(h.navigator()->top(), list);

    // An existing month opens with the warning and nothing is created.
    if (today.year() - 2 <= 2024) {
        // This part depends on 2024 being on offer, so it runs while the current year is 2026 or
        // earlier.
        QTest::mouseClick(part<QPushButton>(list->listContent(), "otherMonth"), Qt::LeftButton);
        dialog = ScreenHarness::waitForDialog<MonthPickerDialog>();
        dialog->yearBox()->setCurrentText("2024");
        dialog->monthBox()->setCurrentIndex(4);
        QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
        EXPECT_TRUE(h.waitForMessage("Mai 2024 existiert bereits – wird geöffnet."));
        EXPECT_EQ(waitForDetail(h)->record()->month, 5);
        EXPECT_EQ(test::await(service(h)->getAllDocuments()).size(), 1);
        h.navigator()->pop();
    }

    QTest::mouseClick(part<QPushButton>(list->listContent(), "otherMonth"), Qt::LeftButton);
    dialog = ScreenHarness::waitForDialog<MonthPickerDialog>();
    // Index 0 in both boxes is January of the oldest year offered. It cannot meet the seeded May,
    // whatever the year, so a row is really created.
    dialog->monthBox()->setCurrentIndex(0);
    dialog->yearBox()->setCurrentIndex(0);
    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    auto* detail = waitForDetail(h);
    EXPECT_EQ(detail->record()->year, today.year() - 3);
    EXPECT_EQ(detail->record()->month, 1);
    h.navigator()->pop();

    const QString cardName = QStringLiteral("month-%1-01").arg(today.year() - 3);
    test::processEventsUntil([&] { return part(list->listContent(), cardName) != nullptr; });
    auto* remove = part<QToolButton>(part(list->listContent(), cardName), "delete");
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    auto* confirm = ScreenHarness::waitForDialog<ConfirmDialog>();
    EXPECT_EQ(confirm->findChild<QLabel*>("text")->text(),
              QStringLiteral("„Januar %1\" wirklich löschen? Dies kann nicht rückgängig gemacht werden.")
                  .arg(today.year() - 3));
    // Turning the question down must leave both rows, the seeded month and the new January.
    confirm->reject();
    ScreenHarness::settle();
    EXPECT_EQ(test::await(service(h)->getAllDocuments()).size(), 2);
    // The button is looked up anew, because the list may have been rebuilt in the meantime and the
    // earlier pointer would then be stale.
    QTest::mouseClick(part<QToolButton>(part(list->listContent(), cardName), "delete"), Qt::LeftButton);
    QTest::mouseClick(ScreenHarness::waitForDialog<ConfirmDialog>()->yesButton(), Qt::LeftButton);
    EXPECT_TRUE(h.waitForMessage("Monat gelöscht"));
    test::processEventsUntil([&] { return part(list->listContent(), cardName) == nullptr; });
    EXPECT_EQ(test::await(service(h)->getAllDocuments()).size(), 1);
}

// Checks the sums and the monthly cap. Three days at 5 € and eight at 10 € make 95 €, of which 80
// € are paid; sixteen days at 5 € make exactly 80 €, where nothing is cut and no notice may show.
TEST(EhrenamtScreens, MonthLengthsTotalsAndTheMaximum)
{
    ScreenHarness h("ehrenamt-detail");
    QList<EhrenamtDay> days;
    for (int d = 1; d <= 3; ++d)
        days.append({d, Cat::bisVier, "a", false});
    for (int d = 4; d <= 10; ++d)
        days.append({d, Cat::ueberVier, "b", false});
    // With days 4 to 10 this is the eighth day at 10 €, so its line reads 80 € although only seven
    // such tiles can be seen.
    days.append({31, Cat::ueberVier, "beyond February", false});
    const auto feb = addMonth(h, 2024, 2, days);
    h.push(new EhrenamtDetailScreen(h.container(), feb.id));
    auto* detail = waitForDetail(h);
    EXPECT_NE(detail->dayTile(29), nullptr);
    EXPECT_EQ(detail->dayTile(30), nullptr);
    // Day 31 is not shown but counts.
    EXPECT_EQ(labelText(detail->content(), "ueberVier"), "80 €");
    EXPECT_EQ(labelText(detail->content(), "payout"), "80 €");
    EXPECT_EQ(labelText(detail->content(), "maximum"), "Höchstbetrag 80 €/Monat erreicht (berechnet: 95 €).");

    // "Heute erfassen" on another month only warns.
    QTest::mouseClick(detail->todayButton(), Qt::LeftButton);
    EXPECT_TRUE(h.waitForMessage("Heute liegt nicht in diesem Monat. „Heute erfassen\" über das Dashboard nutzen."));
    // The warning comes in place of the sheet, so no day can be entered into the wrong month by
    // this button.
    EXPECT_TRUE(ScreenHarness::noDialog<QuickEntrySheet>());

    // The last two pairs pin the rule for full centuries: 1900 is divisible by 100 but not by 400
    // and has 28 days in February, 2000 is divisible by 400 and has 29.
    for (const auto& [year, month, length] : {std::tuple {2025, 2, 28}, std::tuple {2024, 4, 30}, std::tuple {1900, 2, 28}, std::tuple {2000, 2, 29}})
        EXPECT_EQ(EhrenamtDetailScreen::daysInMonth(year, month), length) << year << "-" << month;

    const auto sixteen = addMonth(h, 2024, 3, [] {
        QList<EhrenamtDay> out;
        for (int d = 1; d <= 16; ++d)
            out.append({d, Cat::bisVier, "a", false});
        return out;
    }());
    // Pushed on top of the February screen, which stays beneath; waitForDetail looks at the top
    // and so returns the March one.
    h.push(new EhrenamtDetailScreen(h.container(), sixteen.id));
    detail = waitForDetail(h);
    EXPECT_EQ(labelText(detail->content(), "payout"), "80 €");
    // The cap is reached but not passed: 16 times 5 € is 80 €, so the payout equals the sum and
    // there is nothing to explain.
    EXPECT_EQ(part(detail->content(), "maximum"), nullptr);
}

TEST(EhrenamtScreens, SaveActionAndGoneRecord)
{
    ScreenHarness h("ehrenamt-save");
    const auto row = addMonth(h, 2025, 6);
    h.push(new EhrenamtDetailScreen(h.container(), row.id));
    auto* detail = waitForDetail(h);
    QTest::mouseClick(detail->saveAction(), Qt::LeftButton);
    EXPECT_TRUE(h.waitForMessage("Gespeichert"));

    // A record that is gone closes its screen.
    test::await(service(h)->deleteDocument(row.id));
    auto* gone = h.push(new EhrenamtDetailScreen(h.container(), row.id));
    // Compares the pointer without following it, since the screen may already have been deleted
    // once it has left the navigator.
    EXPECT_TRUE(test::processEventsUntil([&] { return h.navigator()->top() != gone; }));
}

// The month is created before the sheet appears, so even a cancelled sheet leaves an empty month
// behind. A second call finds that month and stores the day, and a third starts from the stored
// entry.
TEST(EhrenamtScreens, RecordTodayCreatesTheMonthAndStoresTheDay)
{
    ScreenHarness h("ehrenamt-today");
    auto* list = openList(h);
    // The future stays open as long as the sheet does. The sheet is therefore answered first and
    // the future awaited afterwards; the other way round the wait could not end.
    auto done = recordEhrenamtToday(list, h.container());
    auto* sheet = ScreenHarness::waitForDialog<QuickEntrySheet>();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    test::await(done);
    const QDate today = QDate::currentDate();
    EXPECT_TRUE(test::await(service(h)->existsForMonth(today.year(), today.month()))); // created even so

    done = recordEhrenamtToday(list, h.container());
    sheet = ScreenHarness::waitForDialog<QuickEntrySheet>();
    QTest::mouseClick(sheet->ueberVierButton(), Qt::LeftButton);
    QTest::keyClicks(sheet->reasonEdit(), "Streikposten");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(h.waitForMessage("Tag erfasst"));
    test::await(done);
    const auto row = test::await(service(h)->getDocumentForMonth(today.year(), today.month()));
    EXPECT_EQ(EhrenamtDay::decodeList(row->daysJson),
              (QList<EhrenamtDay> {{today.day(), Cat::ueberVier, "Streikposten", false}}));

    // Opening again shows that entry; saving replaces it.
    done = recordEhrenamtToday(list, h.container());
    sheet = ScreenHarness::waitForDialog<QuickEntrySheet>();
    EXPECT_TRUE(sheet->ueberVierButton()->isChecked());
    EXPECT_EQ(sheet->reasonEdit()->toPlainText(), "Streikposten");
    // Only the marker is changed, so category and reason in the row below must come from the entry
    // the sheet was opened with.
    sheet->markerBox()->click();
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // The row is read after the future has finished, because storing is part of the work it stands
    // for.
    test::await(done);
    EXPECT_EQ(EhrenamtDay::decodeList(test::await(service(h)->getDocumentForMonth(today.year(), today.month()))->daysJson),
              (QList<EhrenamtDay> {{today.day(), Cat::ueberVier, "Streikposten", true}}));
}

// A preview has four states: empty for no text at all, unreadable for text that is not Base64,
// blank for Base64 that holds no picture, and image. Null and the empty string fall together here,
// though the month screen tells them apart.
TEST(SignaturePreview, ShowsImageTextOrWhyNot)
{
    ScreenHarness h("ehrenamt-preview");
    struct Case {
        std::optional<QString> text;
        const char* state;
        const char* shown;
    };
    const Case cases[] = {
        {std::nullopt, "empty", "Keine Unterschrift hinterlegt"},
        {QString(), "empty", "Keine Unterschrift hinterlegt"},
        {QStringLiteral("iVBO*w=="), "unreadable", "Unterschrift unlesbar"},
        {QStringLiteral("aGFsbG8="), "blank", ""}, // Base64, but no picture
        {pngBase64({300, 20}), "image", ""},
    };
    for (const Case& c : cases) {
        SignaturePreview preview(c.text, 60, h.window());
        EXPECT_EQ(preview.stateName(), c.state) << c.state;
        EXPECT_EQ(preview.label()->text(), c.shown) << c.state;
    }
    SignaturePreview large(pngBase64({400, 200}), 60, h.window());
    // Of the box's 60 pixels, 4 are margin above and 4 below, which leaves 52 for the picture; 200
    // high is more than that and is scaled down.
    EXPECT_EQ(large.picture()->pixmap().height(), 52); // scaled down into the box
    SignaturePreview small(pngBase64({40, 10}), 60, h.window());
    EXPECT_EQ(small.picture()->pixmap().size(), QSize(40, 10)); // never enlarged
}

// A signature as thin as a stored picture may be is drawn within the screen, at any window
// width: the month screen never scrolls sideways, and the picture grows again with the window.
TEST(SignaturePreview, ThinSignatureFitsTheMonthScreen)
{
    // A picture of 1200 x 1 is the hard case for scaling: fitted to a box 600 wide it would be
    // half a pixel high, and the height has to be held at 1 for anything to show.
    ScreenHarness h("ehrenamt-thin-signature", {900, 600});
    const auto row = addMonth(h, 2025, 4);
    test::await(service(h)->updateDocument(row.id, {}, {std::nullopt, std::nullopt, pngBase64({1200, 1}), false}));
    h.push(new EhrenamtDetailScreen(h.container(), row.id));
    auto* detail = waitForDetail(h);
    auto* scroll = detail->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    auto* preview = part<SignaturePreview>(detail->content(), "signaturePreview");
    // The order matters: the narrowest window comes before the widest, so a picture that had
    // shrunk for good would fail at 1600.
    for (const QSize window : {QSize(900, 600), QSize(1280, 800), QSize(600, 500), QSize(1600, 900)}) {
        SCOPED_TRACE(window.width());
        h.window()->resize(window);
        ScreenHarness::settle();
        EXPECT_LE(detail->content()->width(), scroll->viewport()->width());
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        // The same 4 pixels of margin as in the box's height, taken from all four sides; what is
        // left is the room for the picture.
        const QRect box = preview->findChild<QFrame*>("signatureBox")->contentsRect().adjusted(4, 4, -4, -4);
        const QSize shown = preview->picture()->pixmap().size();
        // The width follows the box up to the picture's own 1200 pixels, beyond which it is not
        // enlarged.
        EXPECT_EQ(shown, QSize(std::min(1200, box.width()), 1));
        EXPECT_TRUE(box.contains(preview->picture()->geometry())) << preview->picture()->geometry().width();
    }
}

// The pictures differ in size, 80 x 30 for the default in the settings and 50 x 20 for the month's
// own, so the size shown tells which one is in use.
TEST(EhrenamtScreens, OwnAndDefaultSignature)
{
    ScreenHarness h("ehrenamt-signature");
    SettingsCompanion settings;
    settings.signatureImage = pngBase64({80, 30});
    test::await(h.database()->updateSettings(settings));
    const auto row = addMonth(h, 2025, 2);
    test::await(service(h)->updateDocument(row.id, {}, {std::nullopt, std::nullopt, pngBase64({50, 20}), false}));

    h.push(new EhrenamtDetailScreen(h.container(), row.id));
    auto* detail = waitForDetail(h);
    EXPECT_EQ(part(detail->content(), "standardLabel"), nullptr);
    EXPECT_EQ(part<SignaturePreview>(detail->content(), "signaturePreview")->picture()->pixmap().size(), QSize(50, 20));
    QTest::mouseClick(part<QPushButton>(detail->content(), "useDefaultSignature"), Qt::LeftButton);
    // Dropped only once the question is answered.
    auto* ask = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), "Eigene Unterschrift entfernen?");
    // The question is open and the own picture still stored; refusing it would therefore lose
    // nothing.
    EXPECT_TRUE(test::await(service(h)->getDocumentById(row.id))->signatureImage.has_value());
    QTest::mouseClick(ask->yesButton(), Qt::LeftButton);
    test::processEventsUntil([&] { return !test::await(service(h)->getDocumentById(row.id))->signatureImage; });
    EXPECT_EQ(test::await(service(h)->getDocumentById(row.id))->signatureImage, std::nullopt);
    EXPECT_EQ(labelText(detail->content(), "standardLabel"), "Standard");
    // With the own picture gone the default steps in, so there is nothing left to switch back from
    // and the button goes too.
    EXPECT_EQ(part(detail->content(), "useDefaultSignature"), nullptr);
    EXPECT_EQ(part<SignaturePreview>(detail->content(), "signaturePreview")->picture()->pixmap().size(), QSize(80, 30));

    // An own signature that is empty counts as own, and there is no effective one.
    test::await(service(h)->updateDocument(row.id, {}, {std::nullopt, std::nullopt, QString(), false}));
    // The row was changed through the service and not by the screen, so a new screen is opened to
    // read it.
    h.navigator()->pop();
    h.push(new EhrenamtDetailScreen(h.container(), row.id));
    detail = waitForDetail(h);
    EXPECT_EQ(part(detail->content(), "standardLabel"), nullptr);
    EXPECT_NE(part(detail->content(), "useDefaultSignature"), nullptr);
    EXPECT_EQ(detail->effectiveSignature(), std::nullopt);
    EXPECT_EQ(part<SignaturePreview>(detail->content(), "signaturePreview")->stateName(), "empty");
}

// The result is a future with a Base64 PNG, or nullopt when the screen is left. Accepting without
// a stroke and cancelling the file choice both leave the screen open and the future unsettled.
TEST(SignatureCapture, DrawPickOrLeave)
{
    ScreenHarness h("ehrenamt-capture");
    // The fake takes the place of the platform's file dialog. It hands out pickAnswers in order
    // and records the requests, and the registry is cleared at the end because it outlives this
    // test.
    auto picker = std::make_shared<test::FakeFilePicker>();
    PluginRegistry::instance().set<FilePicker>(picker);

    // Leaving by "back" yields nothing.
    auto result = showSignatureCaptureSheet(h.home());
    // The screen is on the navigator as soon as the call returns, so no wait is needed before
    // looking at the top.
    auto* screen = qobject_cast<SignatureCaptureScreen*>(h.navigator()->top());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->tabs()->tabText(0), "Zeichnen");
    EXPECT_EQ(screen->tabs()->currentIndex(), 0);
    h.navigator()->pop();
    EXPECT_EQ(test::await(result), std::nullopt);

    result = showSignatureCaptureSheet(h.home());
    screen = qobject_cast<SignatureCaptureScreen*>(h.navigator()->top());
    QTest::mouseClick(screen->acceptButton(), Qt::LeftButton);
    EXPECT_TRUE(h.waitForMessage("Bitte zuerst unterschreiben."));
    EXPECT_EQ(h.navigator()->top(), screen);
    // Drawn with the mouse, then cleared: still nothing to take.
    QTest::mousePress(screen->pad(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(screen->pad(), QPoint(60, 40));
    QTest::mouseRelease(screen->pad(), Qt::LeftButton, {}, QPoint(80, 50));
    EXPECT_FALSE(screen->pad()->isEmpty());
    QTest::mouseClick(screen->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(screen->pad()->isEmpty());
    // The stroke spans 100 by 40 pixels. The picture is cut to it with 3 pixels of margin on every
    // side, which gives the 106 x 46 expected below, not the size of the whole pad.
    screen->pad()->addStroke(QPolygonF {QPointF(10, 20), QPointF(110, 60)});
    QTest::mouseClick(screen->acceptButton(), Qt::LeftButton);
    const auto drawn = test::await(result);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(drawn->toLatin1()), "PNG").size(), QSize(106, 46));

    // A chosen PNG comes back byte for byte; a cancelled pick leaves the screen open.
    const QByteArray png = QByteArray::fromBase64(pngBase64({30, 12}).toLatin1());
    // Two answers for two clicks: the first is a cancelled choice, the second a file whose bytes
    // are already in memory and whose path is empty.
    picker->pickAnswers = {std::nullopt, PickedFile {"u.png", "", png}};
    result = showSignatureCaptureSheet(h.home());
    screen = qobject_cast<SignatureCaptureScreen*>(h.navigator()->top());
    screen->tabs()->setCurrentIndex(1);
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    ScreenHarness::settle();
    EXPECT_EQ(h.navigator()->top(), screen);
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    EXPECT_EQ(test::await(result), QString::fromLatin1(png.toBase64()));
    // Both clicks must have asked, the cancelled one included, and the dialog must have been
    // limited to pictures.
    ASSERT_EQ(picker->pickRequests.size(), 2);
    EXPECT_EQ(picker->pickRequests.first().type, PickFileType::Image);
    PluginRegistry::instance().clear();
}

namespace {

// Encodes in memory so that the tests can cut, extend or write out the bytes as they need. A
// quality of -1 leaves the choice to Qt.
QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A signature as a phone photographs it: a pen line on paper with the camera's grain, which
// keeps a 12-megapixel JPEG at its usual few megabytes.
QImage photographedSignature(QSize size)
{
    QImage photo(size, QImage::Format_RGB32);
    // A fixed seed gives the same grain on every run, so the file size stays the same and the
    // bounds asserted on it hold.
    QRandomGenerator grain(7);
    for (int y = 0; y < size.height(); ++y) {
        // A row is reached through scanLine, since rows may be padded; RGB32 has four bytes a
        // pixel, which is what makes the cast to QRgb fit.
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // bounded(40) gives 0 to 39, so the paper lies between 200 and 239, with blue 8 lower
            // for a slightly warm tone.
            const int v = 200 + int(grain.bounded(40));
            line[x] = qRgb(v, v, v - 8);
        }
    }
    QPainter pen(&photo);
    // Pen and line grow with the picture: at 4032 x 3024 the pen is about 27 pixels wide and runs
    // from (504, 1512) to (3528, 1008), so it survives the scaling down.
    pen.setPen(QPen(Qt::black, size.width() / 150.0));
    pen.drawLine(size.width() / 8, size.height() / 2, size.width() * 7 / 8, size.height() / 3);
    return photo;
}

} // namespace

// Sends one file after another through the real screens. Files that are refused must leave the
// stored signature as it was and say why; those taken are stored as PNG with the longer side at
// most 1200 pixels. For the phone photo the printed form is looked at as well.
TEST(EhrenamtScreens, ChosenSignatureIsTakenUpToABoundAndPrinted)
{
    ScreenHarness h("ehrenamt-signature-file");
    auto picker = std::make_shared<test::FakeFilePicker>();
    PluginRegistry::instance().set<FilePicker>(picker);
    const QString stored = pngBase64({50, 20});
    const auto row = addMonth(h, 2025, 7);
    test::await(service(h)->updateDocument(row.id, {}, {std::nullopt, std::nullopt, stored, false}));
    const QString dir = test::freshDir("ehrenamt-signature-files");

    // Writes a test file and returns its path. A size of 0 or more stretches the file past the
    // bytes written, so the 100 MB case needs no buffer of that length; -1 leaves the file as
    // written.
    const auto write = [&](const QString& name, const QByteArray& bytes, qint64 size = -1) {
        QFile f(dir + u'/' + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        if (size >= 0)
            f.resize(size);
        return f.fileName();
    };
    QImage drawn(120, 40, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    // At 1200 wide this picture would be 1.92 pixels high and is expected as 1200 x 1, the
    // thinnest kind that can be stored.
    QImage wide(5000, 8, QImage::Format_RGB32);
    wide.fill(Qt::white);
    QImage scan(6000, 4000, QImage::Format_RGB32);
    scan.fill(Qt::white);
    QPainter(&scan).fillRect(500, 1800, 5000, 60, Qt::black);
    // At one bit a pixel the 400 million pixels take 50 MB here, and being all alike they compress
    // to a small file. The refusal must therefore come from the dimensions, not from the size of
    // the file.
    QImage bomb(20000, 20000, QImage::Format_Mono);
    bomb.fill(0);
    const QByteArray photo = encoded(photographedSignature({4032, 3024}), "JPEG", 95);
    // Guards the test's own material: the photo has to be as heavy as a real one, yet far below
    // the 64 MB at which files are refused.
    ASSERT_GT(photo.size(), 4 * 1024 * 1024);
    ASSERT_LT(photo.size(), 7 * 1024 * 1024);
    const QString notAPicture
        = "Die gewählte Datei ist kein lesbares Bild. Bitte eine JPG- oder PNG-Datei der Unterschrift wählen.";
    const QString damaged = "Das Bild ist beschädigt oder unvollständig.";
    // A WebP photo from libwebp's own encoder; the 16-bit scans and the TIFF from a writer of
    // their own, without an image library.
    const QString webp = dir + "/foto.webp";
    // The source is written as PNG, which loses nothing, so the encoder starts from the exact
    // grain.
    const test::PythonRun encodedWebp = test::runTool("/usr/bin/cwebp",
        {"-quiet", "-q", "80", write("foto-quelle.png", encoded(photographedSignature({1600, 1200}), "PNG")), "-o",
            webp});
    ASSERT_EQ(encodedWebp.exitCode, 0) << "cwebp (Debian's webp) is needed: " << encodedWebp.err.constData();
    // The first argument names the kind of picture and the second its output path, which is why
    // args[1] is what the table needs back.
    const auto made = [&](const QStringList& args) {
        const test::PythonRun run = test::runPython(QStringList {test::fixturePath("tools/make_pictures.py")} + args);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        return args[1];
    };
    const QByteArray jpeg = encoded(photographedSignature({1600, 1200}), "JPEG", 90);
    const QByteArray pngScan = encoded(scan, "PNG");

    // An entry is either refused, with the message expected word for word, or taken, with the size
    // expected in the store.
    struct Case {
        const char* what;
        QString path;
        QString refusal; // empty: taken
        QSize taken = {};
        bool penBand = false; // a scan of the pen's band across paper
    };
    // The longer side decides the scale: 4960 x 7016 becomes 848 x 1200. The TIFF is refused for
    // its unpacked size: 6000 x 6000 at 8 bytes a pixel are 288 million bytes, or 275 MB. The two
    // 16-bit PNGs would need about 265 and 381 MB by the same sum and must be taken all the same.
    const Case cases[] = {
        {"text named .png", write("text.png", QByteArray(30 * 1024, 'x')), notAPicture},
        {"empty file", write("leer.jpg", {}), notAPicture},
        {"100 MB that are no picture", write("gross.jpg", "kein Bild", 100 * 1024 * 1024),
            "Die Datei ist zu groß für eine Unterschrift (mehr als 64 MB)."},
        {"20000 x 20000 picture", write("bombe.png", encoded(bomb, "PNG")),
            "Das Bild ist zu groß für eine Unterschrift (20000 × 20000 Pixel, höchstens 64 Megapixel)."},
        {"12 MP phone photo", write("foto.jpg", photo), {}, {1200, 900}},
        {"6000 x 4000 PNG scan", write("scan.png", encoded(scan, "PNG")), {}, {1200, 800}},
        {"thin picture", write("wide.png", encoded(wide, "PNG")), {}, {1200, 1}},
        {"JPEG, named .png", write("klein.png", encoded(drawn, "JPEG")), {}, {120, 40}},
        {"WebP photo", webp, {}, {1200, 900}},
        {"JPEG cut off in transfer", write("halb.jpg", jpeg.left(jpeg.size() / 2)), damaged},
        {"PNG cut off", write("halb.png", pngScan.left(pngScan.size() * 2 / 3)), damaged},
        {"600-dpi A4 scan, 16 bits a channel", made({"scan", dir + "/scan16.png", "4960", "7016"}), {}, {848, 1200},
            true},
        {"50 megapixels, 16 bits a channel and alpha", made({"scan", dir + "/gross16.png", "8660", "5774", "rgba"}), {},
            {1200, 800}, true},
        {"16-bit TIFF of 36 megapixels", made({"tiff", dir + "/scan16.tif", "6000", "6000"}),
            "Das Bild ist zu groß zum Lesen: entpackt bräuchte es 275 MB Speicher, höchstens 256 MB sind möglich "
            "(6000 × 6000 Pixel). Bitte als JPG oder PNG speichern."},
    };
    h.push(new EhrenamtDetailScreen(h.container(), row.id));
    auto* detail = waitForDetail(h);
    // Holds the signature last stored. Refusals are compared with it, and each file taken replaces
    // it, so a refusal later in the table is checked against the picture before it.
    QString before = stored;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Here a path is given and no bytes, so the file is read from disk, unlike the in-memory
        // choice in the capture test.
        picker->pickAnswers = {PickedFile {QFileInfo(c.path).fileName(), c.path, std::nullopt}};
        QTest::mouseClick(part<QPushButton>(detail->content(), "changeSignature"), Qt::LeftButton);
        auto* capture = qobject_cast<SignatureCaptureScreen*>(h.navigator()->top());
        ASSERT_NE(capture, nullptr);
        // The tab is changed with a click on its header, as a person would do it, so the switch
        // itself is tested too.
        QTest::mouseClick(capture->tabs()->tabBar(), Qt::LeftButton, {},
                          capture->tabs()->tabBar()->tabRect(1).center());
        QTest::mouseClick(capture->pickButton(), Qt::LeftButton);
        if (!c.refusal.isEmpty()) {
            // Said twice: as a message, and beside the button until the next pick.
            // The message of the case before may still stand: wait for this pick's answer.
            EXPECT_TRUE(test::processEventsUntil([&] {
                return capture->pickButton()->isEnabled() && capture->pickStatus()->text() == c.refusal;
            }, 30000));
            EXPECT_TRUE(h.waitForMessage(c.refusal)) << h.messages().join(u'\n').toStdString();
            EXPECT_EQ(capture->pickStatus()->text(), c.refusal);
            EXPECT_TRUE(capture->pickStatus()->isVisible());
            EXPECT_TRUE(capture->pickButton()->isEnabled());
            EXPECT_EQ(h.navigator()->top(), capture);
            EXPECT_EQ(test::await(service(h)->getDocumentById(row.id))->signatureImage, before);
            // Leaving after a refusal must not store anything either, so the row is compared once
            // more when the screen has gone.
            h.navigator()->pop();
            ScreenHarness::settle();
            EXPECT_EQ(test::await(service(h)->getDocumentById(row.id))->signatureImage, before);
            continue;
        }
        // Waits for any change against the last picture, so two entries taken in a row must give
        // different pictures; equal ones would let the wait run out.
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return test::await(service(h)->getDocumentById(row.id))->signatureImage != before; }, 30000));
        before = *test::await(service(h)->getDocumentById(row.id))->signatureImage;
        const QByteArray taken = QByteArray::fromBase64(before.toLatin1());
        // The stored bytes begin like a PNG whatever came in, be it JPEG, WebP or a JPEG with the
        // wrong ending.
        EXPECT_TRUE(taken.startsWith("\x89PNG\r\n\x1a\n"));
        EXPECT_EQ(QImage::fromData(taken, "PNG").size(), c.taken);
        EXPECT_EQ(h.navigator()->top(), detail);
        // The preview fits the picture into its box, never enlarged.
        auto* preview = part<SignaturePreview>(detail->content(), "signaturePreview");
        // The room for the picture is the box less 4 pixels on every side: the width is measured,
        // the height is 60 less 8.
        const QSize room(preview->findChild<QFrame*>("signatureBox")->contentsRect().width() - 8, 52);
        // Fitting 1200 x 1 into a narrower box gives a height of 0, which expandedTo lifts to 1.
        const QSize fitted = c.taken.scaled(room, Qt::KeepAspectRatio).expandedTo({1, 1});
        // A picture that lies within the room, such as 120 x 40, keeps its size; 1200 x 900 is
        // fitted to the height of 52.
        EXPECT_EQ(preview->picture()->pixmap().size(), c.taken.boundedTo(room) == c.taken ? c.taken : fitted);
        if (c.penBand) {
            // The scan itself: the paper's grey and the pen's band, averaged from 16 bits.
            const QImage picture = QImage::fromData(taken, "PNG");
            // Three samples: the paper near the top, the band in the middle, and the paper left of
            // the band at the same height. The third shows that the band keeps its ends and was
            // not smeared across the width.
            EXPECT_EQ(qGray(picture.pixel(picture.width() / 2, picture.height() / 10)), 240);
            EXPECT_EQ(qGray(picture.pixel(picture.width() / 2, picture.height() / 2)), 16);
            EXPECT_EQ(qGray(picture.pixel(picture.width() / 20, picture.height() / 2)), 240);
            continue;
        }
        // Two entries are stored at 1200 x 900, and the second condition leaves out the WebP one,
        // so the export below runs for the phone photo.
        if (c.taken != QSize(1200, 900) || c.path == webp)
            continue;
        // The form prints the photo as it was stored.
        const auto record = test::await(service(h)->getDocumentById(row.id));
        const QByteArray pdf = test::await(h.container().read(exportServiceProvider)
                ->exportEhrenamtPdf("Kassierer", *record, "Vada", "Radozo", "OG Nord", QDate(2025, 8, 1),
                    record->signatureImage));
        const QString path = dir + "/formblatt.pdf";
        test::writeFile(path, pdf);
        const test::PythonRun images = test::runTool("pdfimages", {"-list", path});
        if (images.exitCode == -1)
            continue;
        // Matches the listed width and height of an embedded picture: 1200 x 900 shows that the
        // form took the stored pixels without scaling them again.
        EXPECT_TRUE(QString::fromUtf8(images.out).contains(QRegularExpression(" 1200 +900 +(rgb|gray)")))
            << images.out.constData();
    }
    PluginRegistry::instance().clear();
}

namespace {

// The kinds of chunk of a PNG in their order, a run of one kind (image data) told once.
QList<QByteArray> pngChunkTypes(const QByteArray& png)
{
    QList<QByteArray> types;
    // A PNG starts with 8 signature bytes. A chunk is 4 bytes of length, 4 of type, the data and 4
    // of checksum, so 12 bytes is the least that can still be one, and a shorter rest ends the
    // walk.
    for (qsizetype pos = 8; pos + 12 <= png.size();) {
        if (types.isEmpty() || types.last() != png.mid(pos + 4, 4))
            types += png.mid(pos + 4, 4);
        // The length counts the data alone. IHDR has 13 bytes, so from position 8 the walk goes to
        // 8 + 12 + 13 = 33.
        pos += 12 + qsizetype(qFromBigEndian<quint32>(png.constData() + pos));
    }
    return types;
}

} // namespace

// A small picture with a text or colour profile of tens of megabytes beside its pixels is stored
// as its pixels alone, re-encoded; an ordinary PNG byte for byte. The memory this takes is
// measured by bench/signature_picture_bench.
TEST(EhrenamtScreens, ChosenPictureIsStoredAsItsPixels)
{
    // Each picture is chosen through the screens, and the stored PNG is taken apart: heavy extras
    // must be gone with the pixels unchanged, while a picture with little or nothing beside its
    // pixels must come back unaltered.
    ScreenHarness h("ehrenamt-signature-metadata");
    auto picker = std::make_shared<test::FakeFilePicker>();
    PluginRegistry::instance().set<FilePicker>(picker);
    const QString initial = pngBase64({50, 20});
    const auto row = addMonth(h, 2025, 7);
    const QString dir = test::freshDir("ehrenamt-signature-metadata-files");
    // Kind and amount together form the file's name, so the two text files in the table do not
    // overwrite each other.
    const auto made = [&](const char* kind, double megabytes) {
        const QString path = dir + u'/' + QLatin1String(kind) + QString::number(megabytes) + ".png";
        const test::PythonRun run = test::runPython(
            {test::fixturePath("tools/make_pictures.py"), "metadata", path, QLatin1String(kind), QString::number(megabytes)});
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        return path;
    };
    // The picture without extras is the measure for the others. The common format takes
    // differences of pixel layout out of the comparison.
    const QImage pixels = QImage::fromData(test::readFile(made("none", 0)), "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(pixels.size(), QSize(300, 100));
    // A photo with the comments and colour profile of an editor, in segments of 60 kB.
    QByteArray photo;
    {
        QBuffer buffer(&photo);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(pixels.save(&buffer, "JPEG", 95));
    }
    QByteArray segments;
    // A JPEG segment's length counts its own two bytes: 0xEA62 is 60002, that is 2 + 60000. In the
    // second kind the 12-byte profile name belongs to the data, which leaves 59988. 128 rounds of
    // both come to about 15 MB.
    for (int i = 0; i < 128; ++i)
        segments += QByteArray("\xff\xfe\xea\x62", 4) + QByteArray(60000, char('a' + i % 26))
            + QByteArray("\xff\xe2\xea\x62ICC_PROFILE\0", 16) + QByteArray(59988, char(i));
    const QString loadedPhoto = dir + "/foto.jpg";
    // The segments go in right behind the first two bytes, the marker that opens a JPEG, as that
    // is where segments may begin.
    test::writeFile(loadedPhoto, photo.left(2) + segments + photo.mid(2));

    struct Case {
        const char* what;
        QString path;
        bool byteForByte = false;
    };
    const Case cases[] = {
        {"60 MB of text, the file at 62.9 MB", made("text", 60)},
        {"compressed text", made("ztext", 8)},
        {"compressed international text", made("itext", 8)},
        {"30 MB colour profile", made("icc", 30)},
        {"EXIF", made("exif", 4)},
        {"an application's own chunk", made("private", 4)},
        {"bytes after the end", made("trailing", 4)},
        {"image data longer than its pixels", made("padded", 4)},
        {"JPEG with 15 MB of comments and profile", loadedPhoto},
        {"a short comment", made("text", 0.001), true},
        {"nothing beside the pixels", made("none", 0), true},
    };
    h.push(new EhrenamtDetailScreen(h.container(), row.id));
    auto* detail = waitForDetail(h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The starting picture is put back before each choice, so the wait for a change below
        // cannot be met by what the previous entry left in the row.
        test::await(service(h)->updateDocument(row.id, {}, {std::nullopt, std::nullopt, initial, false}));
        picker->pickAnswers = {PickedFile {QFileInfo(c.path).fileName(), c.path, std::nullopt}};
        QTest::mouseClick(part<QPushButton>(detail->content(), "changeSignature"), Qt::LeftButton);
        auto* capture = qobject_cast<SignatureCaptureScreen*>(h.navigator()->top());
        ASSERT_NE(capture, nullptr);
        QTest::mouseClick(capture->tabs()->tabBar(), Qt::LeftButton, {}, capture->tabs()->tabBar()->tabRect(1).center());
        QTest::mouseClick(capture->pickButton(), Qt::LeftButton);
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return test::await(service(h)->getDocumentById(row.id))->signatureImage != initial; }, 30000));
        const QString stored = *test::await(service(h)->getDocumentById(row.id))->signatureImage;
        const QByteArray png = QByteArray::fromBase64(stored.toLatin1());
        std::printf("%s: %lld bytes chosen, %lld Base64 characters stored\n", c.what, QFileInfo(c.path).size(),
            qint64(stored.size()));
        // No re-encoding for these: even the short comment stays in the file, since equality of
        // the bytes covers everything in it.
        if (c.byteForByte) {
            EXPECT_EQ(png, test::readFile(c.path));
            continue;
        }
        // The full list is compared, so an extra chunk of any kind or place fails, as would whole
        // chunks' worth of bytes behind the end.
        EXPECT_EQ(pngChunkTypes(png), (QList<QByteArray> {"IHDR", "IDAT", "IEND"}));
        // Base64 writes 4 characters for 3 bytes, so this allows about 75 kB of PNG, against files
        // of several megabytes chosen.
        EXPECT_LT(stored.size(), 100 * 1024);
        const QImage taken = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(taken.size(), pixels.size());
        if (c.path == loadedPhoto) {
            // JPEG keeps its pixels near: the profile that was dropped changed none of them.
            EXPECT_LT(std::abs(qGray(taken.pixel(150, 50)) - qGray(pixels.pixel(150, 50))), 8);
            continue;
        }
        EXPECT_EQ(taken, pixels);
    }
    PluginRegistry::instance().clear();
}

// A picture in a wide-gamut or another RGB profile, a grey one or a CMYK one is stored with the
// colours a colour-managed viewer shows, whatever its size: the pixels are turned into sRGB, as
// ImageMagick (with Little CMS) does with the same profiles, before the profile is dropped with
// the other metadata.
TEST(EhrenamtScreens, ChosenPictureKeepsItsColours)
{
    // Every picture gets two treatments that must agree: ImageMagick converts the file to sRGB as
    // the measure, and the screens store their own version. The middles of the four patches are
    // then compared channel by channel.
    const QString magick = "/usr/bin/convert";
    const QString profiles = "/usr/share/color/icc/ghostscript/";
    ASSERT_TRUE(QFileInfo::exists(magick)) << "ImageMagick (Debian's imagemagick) is needed";
    ASSERT_TRUE(QFileInfo::exists(profiles + "srgb.icc")) << "the ICC profiles of Debian's libgs-common are needed";
    ScreenHarness h("ehrenamt-signature-colours");
    auto picker = std::make_shared<test::FakeFilePicker>();
    PluginRegistry::instance().set<FilePicker>(picker);
    const QString initial = pngBase64({50, 20});
    const auto row = addMonth(h, 2025, 7);
    const QString dir = test::freshDir("ehrenamt-signature-colour-files");

    // Four patches side by side: a red, a green and a blue near the edge of the wide gamut, and
    // a grey that shows the profile's tone curve.
    const QStringList patches {"rgb(179,70,27)", "rgb(113,199,48)", "rgb(40,60,200)", "rgb(128,128,128)"};
    const auto magickRun = [&](const QStringList& args) {
        const test::PythonRun run = test::runTool(magick, args);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    };
    // `side` pixels a patch; the profile is assigned to the numbers, not converted into (`before`
    // changes the numbers first). The kind of PNG ImageMagick writes is asked for where it
    // matters (it chooses a palette else).
    const auto made = [&](const QString& name, const char* profile, int side, const QStringList& extra = {},
                          const QString& kind = {}, const QStringList& before = {}) {
        // The arguments are worked off in order, so their places matter: patches are made and
        // joined into one row, `before` changes the numbers, the profile is attached, and `extra`
        // acts on the result. With a side of 60 the picture is 240 x 60.
        QStringList args {"-size", QStringLiteral("%1x%1").arg(side)};
        for (const QString& p : patches)
            args << "xc:" + p;
        args << "+append" << "+repage" << before << "-profile" << profiles + profile << extra << kind + dir + u'/' + name;
        magickRun(args);
        return dir + u'/' + name;
    };
    // A comment of 100,000 letters, as an argument (ImageMagick's policy reads no @file).
    QString comment;
    QRandomGenerator letters(3);
    // Random letters cannot be packed away: 26 equally likely ones carry about 4.7 bits each, so
    // even compressed the comment stays near 59,000 bytes. The fixed seed keeps it the same on
    // every run.
    for (int i = 0; i < 100'000; ++i)
        comment += QChar(u'a' + letters.bounded(26));
    const QString adobeWebp = dir + "/adobe.webp";
    const QString adobeSource = made("adobe-webp-quelle.png", "a98.icc", 60);
    // The encoder leaves metadata out unless told otherwise, so the profile has to be asked for;
    // lossless keeps the patches' numbers as they are.
    const test::PythonRun webp = test::runTool("/usr/bin/cwebp",
        {"-quiet", "-lossless", "-metadata", "icc", adobeSource, "-o", adobeWebp});
    ASSERT_EQ(webp.exitCode, 0) << "cwebp (Debian's webp) is needed: " << webp.err.constData();

    struct Case {
        const char* what;
        QString path;
        // Four patches of 600 are 2400 wide and are halved to 1200, so a patch is stored 300 wide;
        // 2800 from patches of 700 also ends at 1200. Patches of 60 make 240 and keep their size.
        int side; // of a patch as stored
    };
    const Case cases[] = {
        {"JPEG in ROMM RGB", made("romm.jpg", "rommrgb.icc", 60, {"-quality", "95"}), 60},
        {"JPEG in Adobe RGB", made("adobe.jpg", "a98.icc", 60, {"-quality", "95"}), 60},
        {"small PNG in Adobe RGB, with a palette", made("adobe.png", "a98.icc", 60), 60},
        {"PNG in ROMM RGB, scaled down", made("romm-gross.png", "rommrgb.icc", 600, {}, "PNG24:"), 300},
        {"PNG in Adobe RGB with a long comment", made("adobe-kommentar.png", "a98.icc", 60,
            {"-set", "comment", comment}, "PNG24:"), 60},
        {"16-bit PNG in ROMM RGB, scaled down", made("romm16.png", "rommrgb.icc", 700, {}, "PNG48:"), 300},
        {"PNG with transparency in Adobe RGB", made("adobe-alpha.png", "a98.icc", 60,
            {"-alpha", "set", "-region", "10x10+0+0", "-alpha", "transparent"}, "PNG32:"), 60},
        {"WebP in Adobe RGB", adobeWebp, 60},
        // Converted into a printer's CMYK, as a print shop's file comes; Adobe's inverted inks.
        {"CMYK JPEG", made("cmyk.jpg", "srgb.icc", 60, {"-profile", profiles + "default_cmyk.icc", "-quality", "95"}), 60},
        {"CMYK JPEG, scaled down", made("cmyk-gross.jpg", "srgb.icc", 700,
            {"-profile", profiles + "default_cmyk.icc", "-quality", "95"}), 300},
        // The grey profile's tone curve lightens the middle greys by up to 18 levels.
        {"grey PNG in a grey profile", made("grau.png", "sgray.icc", 60, {}, "PNG:", {"-colorspace", "Gray", "-depth", "8"}), 60},
        {"16-bit grey PNG in a grey profile, scaled down", made("grau16.png", "sgray.icc", 700, {}, "PNG:",
            {"-colorspace", "Gray", "-depth", "16"}), 300},
    };
    h.push(new EhrenamtDetailScreen(h.container(), row.id));
    auto* detail = waitForDetail(h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What a colour-managed viewer shows: ImageMagick turns the file into sRGB.
        const QString expectedPath = dir + "/erwartet.png";
        // Written over for each entry and read straight after, so one path serves the whole table.
        magickRun({c.path, "-profile", profiles + "srgb.icc", "-depth", "8", expectedPath});
        const QImage expected = QImage(expectedPath).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(expected.isNull());

        test::await(service(h)->updateDocument(row.id, {}, {std::nullopt, std::nullopt, initial, false}));
        picker->pickAnswers = {PickedFile {QFileInfo(c.path).fileName(), c.path, std::nullopt}};
        QTest::mouseClick(part<QPushButton>(detail->content(), "changeSignature"), Qt::LeftButton);
        auto* capture = qobject_cast<SignatureCaptureScreen*>(h.navigator()->top());
        ASSERT_NE(capture, nullptr);
        QTest::mouseClick(capture->tabs()->tabBar(), Qt::LeftButton, {}, capture->tabs()->tabBar()->tabRect(1).center());
        QTest::mouseClick(capture->pickButton(), Qt::LeftButton);
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return test::await(service(h)->getDocumentById(row.id))->signatureImage != initial; }, 30000));
        const QByteArray png
            = QByteArray::fromBase64(test::await(service(h)->getDocumentById(row.id))->signatureImage->toLatin1());
        // The numbers stored are sRGB: no profile travels along to say otherwise.
        EXPECT_EQ(pngChunkTypes(png), (QList<QByteArray> {"IHDR", "IDAT", "IEND"}));
        const QImage stored = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(stored.size(), QSize(4 * c.side, c.side));
        for (int i = 0; i < patches.size(); ++i) {
            // Position (2i + 1) / 8 of the width is the middle of patch i: 30, 90, 150 and 210 at
            // 240 wide. There neither scaling nor JPEG mixes in the neighbour. Both pictures use
            // their own width, as the expected one has not been scaled down.
            const QRgb want = expected.pixel(expected.width() * (2 * i + 1) / 8, expected.height() / 2);
            const QRgb got = stored.pixel(stored.width() * (2 * i + 1) / 8, stored.height() / 2);
            const int off = std::max({std::abs(qRed(want) - qRed(got)), std::abs(qGreen(want) - qGreen(got)),
                std::abs(qBlue(want) - qBlue(got))});
            // The largest difference of the three channels counts. Three levels leave room for
            // rounding and JPEG, while a profile that was ignored would shift the strong colours
            // much further.
            EXPECT_LE(off, 3) << patches[i].toStdString() << " shown as " << qRed(want) << "," << qGreen(want) << ","
                              << qBlue(want) << ", stored as " << qRed(got) << "," << qGreen(got) << "," << qBlue(got);
        }
        // The upper left 10 x 10 pixels were made transparent; (2, 2) lies inside them, and the
        // patch's middle sampled above lies outside.
        if (c.path.contains("alpha")) {
            EXPECT_EQ(qAlpha(stored.pixel(2, 2)), 0);
        }
    }
    PluginRegistry::instance().clear();
}

// The short way from the month screen to the store: a drawn signature is accepted, the capture
// screen closes, and the month's row and its preview both have the picture.
TEST(EhrenamtScreens, ChangedSignatureIsStoredWithTheMonth)
{
    ScreenHarness h("ehrenamt-change-signature");
    const auto row = addMonth(h, 2025, 7);
    h.push(new EhrenamtDetailScreen(h.container(), row.id));
    auto* detail = waitForDetail(h);
    QTest::mouseClick(part<QPushButton>(detail->content(), "changeSignature"), Qt::LeftButton);
    auto* capture = qobject_cast<SignatureCaptureScreen*>(h.navigator()->top());
    ASSERT_NE(capture, nullptr);
    // A span of 40 x 10 plus 3 pixels of margin on every side gives the 46 x 16 read back below.
    capture->pad()->addStroke(QPolygonF {QPointF(0, 0), QPointF(40, 10)});
    QTest::mouseClick(capture->acceptButton(), Qt::LeftButton);
    test::processEventsUntil([&] { return test::await(service(h)->getDocumentById(row.id))->signatureImage.has_value(); });
    const auto stored = test::await(service(h)->getDocumentById(row.id))->signatureImage;
    ASSERT_TRUE(stored);
    EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(stored->toLatin1())).size(), QSize(46, 16));
    EXPECT_EQ(h.navigator()->top(), detail);
    EXPECT_EQ(part<SignaturePreview>(detail->content(), "signaturePreview")->stateName(), "image");
}

// On a busy desktop the window gets the keyboard back from the picture's file dialog only after
// the new signature is stored and the screen rebuilt: the keyboard then still goes to "Unterschrift
// ändern", not to the first control.
TEST(EhrenamtScreens, KeyboardStaysOnTheSignatureButtonWhenTheWindowGetsItBackLate)
{
    ScreenHarness h("ehrenamt-signature-focus");
    const auto row = addMonth(h, 2025, 8);
    h.push(new EhrenamtDetailScreen(h.container(), row.id));
    auto* detail = waitForDetail(h);
    // Set by hand, since focus is handed out inside the active window and a test cannot rely on a
    // window manager to activate one.
    QApplication::setActiveWindow(h.window());
    // Kept for a comparison of pointers later on. After the rebuild it may point to a deleted
    // button and is not followed any more.
    auto* change = part<QPushButton>(detail->content(), "changeSignature");
    change->setFocus();
    // The space bar presses the focused button, so the way into the capture screen starts from the
    // keyboard as well.
    QTest::keyClick(change, Qt::Key_Space);
    auto* capture = qobject_cast<SignatureCaptureScreen*>(h.navigator()->top());
    ASSERT_NE(capture, nullptr);
    capture->pad()->addStroke(QPolygonF {QPointF(0, 0), QPointF(40, 10)});
    QApplication::setActiveWindow(nullptr); // the file dialog's window still has the keyboard
    QTest::mouseClick(capture->acceptButton(), Qt::LeftButton);
    test::processEventsUntil([&] { return part<SignaturePreview>(detail->content(), "signaturePreview")->stateName() == "image"; });
    EXPECT_NE(part<QPushButton>(detail->content(), "changeSignature"), change); // rebuilt
    QApplication::setActiveWindow(h.window());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The focused widget is known by its object name, as the button that had the focus at the
    // start has been replaced.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "changeSignature");
}

// Two conditions stand before the review file: the days must be complete, and a name must be
// known. The days are checked first, so an incomplete month does not get as far as the question
// for the name.
TEST(EhrenamtScreens, ReviewFileAsksForTheNameFirst)
{
    ScreenHarness h("ehrenamt-review-send");
    auto picker = std::make_shared<test::FakeFilePicker>();
    PluginRegistry::instance().set<FilePicker>(picker);
    // Day 4 has a reason but no category, which is the gap the dialog has to report for it.
    const auto row = addMonth(h, 2025, 3, {{2, Cat::bisVier, "Sitzung", false}, {4, std::nullopt, "Tagung", false}});
    h.push(new EhrenamtDetailScreen(h.container(), row.id));
    auto* detail = waitForDetail(h);

    // Opens the export choices and takes the entry for review. A failed assertion inside leaves
    // this function object alone, not the test.
    const auto chooseReview = [&] {
        QTest::mouseClick(detail->exportAction(), Qt::LeftButton);
        auto* sheet = ScreenHarness::waitForDialog<ChoiceSheet>();
        ASSERT_NE(sheet, nullptr);
        static_cast<ClickableFrame*>(sheet->row(3))->click();
    };
    chooseReview();
    auto* incomplete = ScreenHarness::waitForDialog<IncompleteDaysDialog>();
    ASSERT_NE(incomplete, nullptr);
    EXPECT_EQ(incomplete->listLabel()->text(), "•  Tag 4: Stundenangabe fehlt");
    // Accepting the list of incomplete days is an acknowledgement, not a way past it: the export
    // ends here, and no name is asked for.
    incomplete->accept();
    ScreenHarness::settle();
    EXPECT_TRUE(ScreenHarness::noDialog<NameDialog>());

    enterDay(detail, 4, Cat::ueberVier, "Tagung", false);
    chooseReview();
    auto* names = ScreenHarness::waitForDialog<NameDialog>();
    ASSERT_NE(names, nullptr);
    // The last name alone is enough. Its blanks are trimmed before it is stored, and the full name
    // is then "Radozo" without a gap where the first name would stand.
    QTest::keyClicks(names->lastNameEdit(), "  Radozo ");
    const QString target = test::freshDir("ehrenamt-review-out") + "/r.ehrenamt.json";
    // The answer for the save dialog is queued before the click, because applying the name runs
    // straight on into saving.
    picker->saveAnswers = {target};
    QTest::mouseClick(names->applyButton(), Qt::LeftButton);
    EXPECT_TRUE(test::processEventsUntil([&] { return QFile::exists(target); }));
    const SettingsData settings = test::await(h.database()->getSettings());
    EXPECT_EQ(settings.ogPersonFirstName, QString());
    EXPECT_EQ(settings.ogPersonLastName, QStringLiteral("Radozo"));
    EXPECT_EQ(settings.ogPersonName, QStringLiteral("Radozo"));
    EXPECT_EQ(labelText(detail->content(), "name"), "Radozo");
    ASSERT_EQ(picker->saveRequests.size(), 1);
    // The missing first name is filled with "x" and the umlaut is written out, so the suggested
    // name keeps its parts and stays plain ASCII.
    EXPECT_EQ(picker->saveRequests.first().fileName, "Radozo_x_Maerz_2025.ehrenamt.json");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is read back with the service's own parser, so this also shows that the receiving
    // side can open what was sent.
    const auto sent = EhrenamtReviewService::parseReviewJson(QString::fromUtf8(file.readAll()));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->lastName, "Radozo");
    EXPECT_EQ(sent->reisekostenDate, std::nullopt);
    EXPECT_EQ(EhrenamtDay::decodeList(sent->daysJson).size(), 2);
    // Sending for review neither finishes the month nor sets its travel-cost date.
    const auto stored = *test::await(service(h)->getDocumentById(row.id));
    EXPECT_FALSE(stored.completed);
    EXPECT_EQ(stored.reisekostenDate, std::nullopt);
    PluginRegistry::instance().clear();
}

// Exporting the filled form from an unfinished month finishes it and sets the travel-cost date
// before the save dialog comes up. The second export takes another row of the choices and gives a
// PDF that still has form fields.
TEST(EhrenamtScreens, FilledPdfFinishesTheMonthFirst)
{
    ScreenHarness h("ehrenamt-pdf");
    auto picker = std::make_shared<test::FakeFilePicker>();
    PluginRegistry::instance().set<FilePicker>(picker);
    // With both names in the settings the export does not stop to ask, so the next thing to wait
    // for is the save request.
    SettingsCompanion names;
    names.ogPersonFirstName = QStringLiteral("Vada");
    names.ogPersonLastName = QStringLiteral("Radozo");
    test::await(h.database()->updateSettings(names));
    const auto row = addMonth(h, 2025, 3, {{2, Cat::bisVier, "Sitzung", false}});
    h.push(new EhrenamtDetailScreen(h.container(), row.id));
    auto* detail = waitForDetail(h);
    ASSERT_NE(detail->content()->findChild<QPushButton*>("pdfButton"), nullptr);
    // The "&" shows; it is no shortcut letter.
    EXPECT_TRUE(QKeySequence::mnemonic(detail->content()->findChild<QPushButton*>("pdfButton")->text()).isEmpty());

    // A cancelled save keeps the month finished with today's travel-cost date.
    picker->saveAnswers = {std::nullopt};
    QTest::mouseClick(detail->content()->findChild<QPushButton*>("pdfButton"), Qt::LeftButton);
    auto* sheet = ScreenHarness::waitForDialog<ChoiceSheet>();
    ASSERT_NE(sheet, nullptr);
    static_cast<ClickableFrame*>(sheet->row(1))->click();
    // The request for a place to save arrives only when the export has got that far; the rows are
    // read after it, so they show the state a cancelled save leaves.
    EXPECT_TRUE(test::processEventsUntil([&] { return !picker->saveRequests.isEmpty(); }, 30000));
    ASSERT_EQ(picker->saveRequests.size(), 1);
    EXPECT_EQ(picker->saveRequests.first().fileName, "Radozo_Vada_Maerz_2025.pdf");
    const auto stored = *test::await(service(h)->getDocumentById(row.id));
    EXPECT_TRUE(stored.completed);
    ASSERT_TRUE(stored.reisekostenDate.has_value());
    EXPECT_EQ(stored.reisekostenDate->date(), QDate::currentDate());

    const QString target = test::freshDir("ehrenamt-pdf-out") + "/m.pdf";
    picker->saveAnswers = {target};
    QTest::mouseClick(detail->exportAction(), Qt::LeftButton);
    sheet = ScreenHarness::waitForDialog<ChoiceSheet>();
    ASSERT_NE(sheet, nullptr);
    static_cast<ClickableFrame*>(sheet->row(2))->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return QFile::exists(target); }, 30000));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // This is the key under which a PDF lists its interactive fields.
    EXPECT_TRUE(file.readAll().contains("/AcroForm"));
    PluginRegistry::instance().clear();
}

// The form and the review file saved onto a full disk: each says why it is missing.
TEST(EhrenamtScreens, AFailedSaveOfFormOrReviewFileSaysWhy)
{
    test::SmallDisk disk(0);
    // Mounting needs a right that not every machine grants, and without the mount there is no full
    // disk to write to, so the test is skipped rather than failed.
    if (!disk.ready())
        GTEST_SKIP() << "no right to mount a small file system here";
    ScreenHarness h("ehrenamt-full-disk");
    auto picker = std::make_shared<test::FakeFilePicker>();
    PluginRegistry::instance().set<FilePicker>(picker);
    SettingsCompanion names;
    names.ogPersonFirstName = QStringLiteral("Vada");
    names.ogPersonLastName = QStringLiteral("Radozo");
    test::await(h.database()->updateSettings(names));
    const auto row = addMonth(h, 2025, 3, {{2, Cat::bisVier, "Sitzung", false}});
    h.push(new EhrenamtDetailScreen(h.container(), row.id));
    auto* detail = waitForDetail(h);

    // An entry names the button that opens the choices, the row to take and the whole message, as
    // the form and the review file report with different openings.
    struct Case {
        const char* what;
        QAbstractButton* opens;
        int choice;
        QString message;
    };
    const Case cases[] = {
        {"form", detail->content()->findChild<QPushButton*>("pdfButton"), 1,
            "PDF-Fehler: Auf dem Datenträger ist kein Platz mehr frei."},
        {"review file", detail->exportAction(), 3, "Export-Fehler: Auf dem Datenträger ist kein Platz mehr frei."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.opens, nullptr);
        // The chosen place lies on the mounted disk, so the save dialog succeeds and the failure
        // comes from the writing itself.
        picker->saveAnswers = {disk.path() + "/antrag"};
        QTest::mouseClick(c.opens, Qt::LeftButton);
        auto* sheet = ScreenHarness::waitForDialog<ChoiceSheet>();
        ASSERT_NE(sheet, nullptr);
        static_cast<ClickableFrame*>(sheet->row(c.choice))->click();
        EXPECT_TRUE(h.waitForMessage(c.message, 30000)) << h.messages().join(u'\n').toStdString();
        // Nothing may be left on the disk, not even an empty or half-written file that could be
        // taken for the finished one.
        EXPECT_EQ(disk.entries(), QStringList());
    }
    PluginRegistry::instance().clear();
}
