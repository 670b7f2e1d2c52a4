/*
 * Drives the board, auditor and strike leader screens with synthetic mouse, keyboard and
 * accessibility input, and checks what the user sees against what the database holds. A test sets
 * up an `Offices` with its own name, fills it with members and office holders through SQL or the
 * services, then pushes a screen and acts on its cards and dialogs. Results come back through the
 * event loop, so steps wait with `processEventsUntil` or for a message before they read a card, a
 * dialog or a row. Cards can be rebuilt after a change, which is why they are fetched from the
 * screen again instead of being kept. The fake platform records mail links and save requests and
 * supplies the answers of the save dialog.
 */
#include "core/theme/app_theme.h"
#include "core/theme/dialog_click_guard.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/export_format_dialog.h"
#include "core/widgets/labeled_checkbox.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/text_form_field.h"
#include "core/widgets/switch_tile.h"
#include "domain/providers/auditor_providers.h"
#include "domain/providers/board_providers.h"
#include "domain/providers/strike_leader_providers.h"
#include "domain/services/auditor_service.h"
#include "domain/services/board_service.h"
#include "domain/services/position_history_service.h"
#include "domain/services/strike_leader_service.h"
#include "fake_platform.h"
#include "presentation/member/member_card_screen.h"
#include "presentation/member/widgets/contact_button.h"
#include "presentation/offices/add_board_member_screen.h"
#include "presentation/offices/add_strike_leader_screen.h"
#include "presentation/offices/auditor_screen.h"
#include "presentation/offices/board_screen.h"
#include "presentation/offices/strike_leader_screen.h"
#include "presentation/offices/widgets/auditor_card.h"
#include "presentation/offices/widgets/board_export_dialog.h"
#include "presentation/offices/widgets/board_jubilee_settings_dialog.h"
#include "presentation/offices/widgets/board_member_card.h"
#include "presentation/offices/widgets/board_member_edit_dialog.h"
#include "presentation/offices/widgets/member_picker.h"
#include "presentation/offices/widgets/position_history_dialog.h"
#include "presentation/offices/widgets/position_history_entry_dialog.h"
#include "accessibility_probe.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "test_support.h"
#include "screen_harness.h"

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

using namespace velun;
using namespace velun::test;

namespace {

// The fixture of one test: the fake platform, the screen harness with its database, and shortcuts
// to insert members, run a query and read the mail links that were opened. The name goes to the
// harness, and the tests here give a different one to each fixture.
struct Offices {
    explicit Offices(const QString& name)
        : h(name)
    {
    }
    // Inserts an active member straight into the table, bypassing the services, with `imported_at`
    // 0 and `data_mode` 'og'. An address left out is passed as an invalid QVariant. No phone
    // number is written, so a test that needs one has to update the row itself.
    void member(const QString& id, const QString& first, const QString& last, const QVariant& emailAih = {},
        const QVariant& emailPrivate = {})
    {
        // The lambda copies its captures, so the job handed to the database does not depend on the
        // caller's references. `await` sits around it so that the row is there before the test
        // goes on.
        await(h.database()->run([=](Connection& c) {
            c.execute(QStringLiteral("INSERT INTO members (member_id, first_name, last_name, data_mode, email_aih, "
                                     "email_private, imported_at, is_active) VALUES (?, ?, ?, 'og', ?, ?, 0, 1)"),
                { id, first, last, emailAih, emailPrivate });
        }));
    }
    // Runs a query and returns its rows as lists of values: `rows(sql)[0][0]` is the first column
    // of the first row. Indexing needs at least one row, which `COUNT(*)` gives even for an empty
    // table.
    QList<QVariantList> rows(const QString& sql)
    {
        return await(h.database()->run([sql](Connection& c) { return c.query(sql).rows; }));
    }
    // The links opened so far, in order and decoded for comparison. A subject that travels as
    // `Nachricht%20an%20Vorstand` reads `Nachricht an Vorstand` here.
    QStringList mails() const
    {
        QStringList out;
        // The link is first taken fully encoded and then decoded once as a whole, so the result
        // does not depend on which characters QUrl would leave encoded in its readable form.
        for (const QUrl& u : platform.urlLauncher->launched)
            out << QUrl::fromPercentEncoding(u.toString(QUrl::FullyEncoded).toUtf8());
        return out;
    }
    // Declared before the harness, so it is constructed first and destroyed last: the fake
    // platform is there for the harness's whole life. Swapping the two members would turn that
    // round.
    FakePlatform platform;
    ScreenHarness h;
};

// Finds a push button anywhere below `root` by its exact text, or returns null. It serves the
// dialogs whose buttons the tests do not reach through an accessor.
QPushButton* buttonWithText(QWidget* root, const QString& text)
{
    for (auto* b : root->findChildren<QPushButton*>()) {
        // `isVisible` also requires the parents to be shown, so a button with the same text in a
        // closed dialog or a hidden section is passed over.
        if (b->text() == text && b->isVisible())
            return b;
    }
    return nullptr;
}

// Waits for the screen to show `count` cards, then returns whatever it shows. A timeout is not
// reported here, so callers check the size before they index. `Card` cannot be deduced and has to
// be named; the comma in the template arguments is why calls inside a gtest macro stand in extra
// parentheses.
template <class Screen, class Card> QList<Card*> waitForCards(Screen* screen, int count)
{
    processEventsUntil([&] { return screen->cards().size() == count; });
    return screen->cards();
}

// Types a note, then Tab: the focus leaves the field forward, the note stays as typed, and
// more Tabs reach `submit`, which Space presses.
void typeNoteTabOnAndSubmit(QPlainTextEdit* notes, QPushButton* submit)
{
    // A failed ASSERT leaves only this helper, and the calling test carries on after it. The null
    // checks matter because callers pass the results of `findChild` and `buttonWithText` directly.
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(submit, nullptr);
    // A widget has the focus only while its window is the active one, so the window is activated
    // first and the wait below covers the time until that takes effect.
    notes->activateWindow();
    notes->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([&] { return notes->hasFocus(); }));
    QTest::keyClicks(notes, QStringLiteral("Notiz"));
    QTest::keyClick(notes, Qt::Key_Tab);
    // A QPlainTextEdit by default takes Tab as text. The focus check and the text check belong
    // together: the key must move on and must leave no tab character behind the word.
    EXPECT_FALSE(notes->hasFocus()) << "Tab stays in the notes";
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("Notiz"));
    // Each Tab goes to the widget that has the focus at that moment, since the focus moves with
    // every key. The bound of 12 ends the loop when the button is not on the way, and a lost focus
    // widget ends it before null is passed to `keyClick`.
    for (int i = 0; i < 12 && !submit->hasFocus() && QApplication::focusWidget(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(submit->hasFocus()) << "Tab never reaches " << submit->text().toStdString();
    // Space presses a focused button, so the form is submitted by keyboard alone.
    QTest::keyClick(submit, Qt::Key_Space);
}

// The message `text` that `dialog` shows lies inside it below its buttons, which it leaves free;
// once it is gone, the dialog has its former height again.
void expectMessageBelowTheButtons(QDialog* dialog, const QString& text, int heightBefore)
{
    SnackBarHost* bar = nullptr;
    // The host is looked up again on each pass because it may not exist until the first message
    // comes. Once the wait succeeds, `bar` is set and showing.
    ASSERT_TRUE(processEventsUntil([&] {
        bar = dialog->findChild<SnackBarHost*>();
        return bar && bar->isShowing();
    }));
    EXPECT_EQ(bar->current().text, text);
    // The bar's geometry is relative to its parent, and it is compared here with the dialog's own
    // rectangle, which starts at 0,0.
    EXPECT_TRUE(dialog->rect().contains(bar->geometry()));
    QStringList covered;
    for (auto* button : dialog->findChildren<QPushButton*>()) {
        // Buttons inside the bar itself are left out, since they naturally lie within its area.
        // The others are mapped into the dialog's coordinates first, because they may sit in
        // nested layouts or containers with an origin of their own.
        if (button->isVisible() && !bar->isAncestorOf(button)
            && QRect(button->mapTo(dialog, QPoint(0, 0)), button->size()).intersects(bar->geometry()))
            covered << button->text();
    }
    // Comparing the list of texts instead of a flag makes a failure name the buttons that are
    // covered.
    EXPECT_EQ(covered, QStringList());
    bar->dismissCurrent();
    // The height is read right after the dismissal with no event processing in between, so the
    // dialog has to shrink back at once. `heightBefore` must have been taken before the click that
    // brought up the message.
    EXPECT_EQ(dialog->height(), heightBefore);
}

// "Ämter-Historie" of the board's first card, opened and loaded; null when it did not come.
PositionHistoryDialog* openHistory(BoardScreen* board)
{
    // Needs a board that already shows a card, so callers wait for the cards first. The rows are
    // loaded after the dialog appears; without the second wait `lineTexts` could be read too
    // early.
    board->cards()[0]->openHistoryDialog();
    auto* history = ScreenHarness::waitForDialog<PositionHistoryDialog>();
    if (!history || !processEventsUntil([&] { return !history->isLoading(); }))
        return nullptr;
    return history;
}

} // namespace

// Runs the same keyboard sequence through five notes fields: the add form, the card and the edit
// dialog of a strike leader, the dialog for an audit record, and the entry dialog of the office
// history. After each one the stored note is read, so a tab that slipped into the text would show
// up in the table.
TEST(OfficeScreens, TabLeavesEveryNotesFieldAndNoTabIsStored)
{
    Offices o(QStringLiteral("notes_tab"));
    o.member(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"));
    o.member(QStringLiteral("2"), QStringLiteral("Ben"), QStringLiteral("Cole"));
    const auto notesOf = [&](const QString& sql) {
        const auto rows = o.rows(sql);
        return rows.isEmpty() ? QStringLiteral("<none>") : rows[0][0].toString();
    };

    // "Streikleiter hinzufügen".
    auto* leaders = o.h.push(new StrikeLeaderScreen(o.h.container()));
    auto* add = o.h.push(new AddStrikeLeaderScreen(o.h.container()));
    // Text set at once instead of typed. Only one of the two members matches, so the list settles
    // on a single row.
    add->picker()->searchField()->setText(QStringLiteral("Ada"));
    auto* results = add->picker()->results();
    ASSERT_TRUE(processEventsUntil([&] { return results->count() == 1; }));
    // Item views take mouse input on their viewport, and `visualItemRect` is given in the
    // viewport's coordinates, so the click goes there and not to the list widget. Choosing the row
    // is what makes the form visible.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(results->item(0)).center());
    ASSERT_TRUE(add->form()->isVisible());
    typeNoteTabOnAndSubmit(add->form()->findChild<QPlainTextEdit*>(), add->addButton());
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Streikleiter hinzugefügt")));
    EXPECT_EQ(notesOf(QStringLiteral("SELECT notes FROM strike_leaders WHERE member_id = '1'")), QStringLiteral("Notiz"));

    // The strike leader's note on the card and in "Streikleiter bearbeiten".
    ASSERT_EQ((waitForCards<StrikeLeaderScreen, StrikeLeaderCard>(leaders, 1)).size(), 1);
    // Outside edit mode the note on a card is read-only. The card is fetched only after the
    // switch, as are the controls used on it.
    leaders->setEditMode(true);
    auto* card = leaders->cards()[0];
    QTest::mouseClick(card->notesHeader(), Qt::LeftButton);
    // The field already holds `Notiz` from the add form. Without clearing it, typing the word
    // again would give `NotizNotiz` and the text check in the helper would fail.
    card->noteField()->clear();
    typeNoteTabOnAndSubmit(card->noteField(), card->saveNotesButton());
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Notizen gespeichert")));
    EXPECT_EQ(notesOf(QStringLiteral("SELECT notes FROM strike_leaders WHERE member_id = '1'")), QStringLiteral("Notiz"));
    // The card is taken from the screen again and not from `card`, because saving the note may
    // have replaced the cards.
    leaders->cards()[0]->openEditDialog();
    // A QPointer turns null when the dialog is deleted, so the wait for its closing can still look
    // at it afterwards.
    QPointer<QDialog> edit;
    // The assignment is also the condition: the wait ends as soon as the lookup by object name
    // finds the dialog.
    processEventsUntil([&] { return (edit = leaders->findChild<QDialog*>(QStringLiteral("editStrikeLeaderDialog"))); });
    ASSERT_NE(edit, nullptr);
    edit->findChild<QPlainTextEdit*>(QStringLiteral("notes"))->clear();
    typeNoteTabOnAndSubmit(edit->findChild<QPlainTextEdit*>(QStringLiteral("notes")), buttonWithText(edit, QStringLiteral("Speichern")));
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Änderungen gespeichert")));
    // Deleted and merely hidden both count as closed, and the null test comes first so that a
    // deleted dialog is not touched.
    ASSERT_TRUE(processEventsUntil([&] { return !edit || !edit->isVisible(); }));
    EXPECT_EQ(notesOf(QStringLiteral("SELECT notes FROM strike_leaders WHERE member_id = '1'")), QStringLiteral("Notiz"));

    // "Prüfungsdatum hinzufügen".
    await(o.h.container().read(auditorServiceProvider)->addAuditor(QStringLiteral("2"), QDateTime::currentDateTime()));
    // The auditor was added before this screen is pushed, so its first load already brings the one
    // card.
    auto* auditors = o.h.push(new AuditorScreen(o.h.container()));
    ASSERT_EQ((waitForCards<AuditorScreen, AuditorCard>(auditors, 1)).size(), 1);
    auditors->setEditMode(true);
    QTest::mouseClick(auditors->cards()[0]->recordsHeader(), Qt::LeftButton);
    // The button is reached through `cards()[0]` again, after the click on the header has opened
    // the records section.
    QTest::mouseClick(auditors->cards()[0]->addRecordButton(), Qt::LeftButton);
    QDialog* record = nullptr;
    processEventsUntil([&] { return (record = auditors->findChild<QDialog*>(QStringLiteral("addAuditRecordDialog"))); });
    ASSERT_NE(record, nullptr);
    typeNoteTabOnAndSubmit(record->findChild<QPlainTextEdit*>(QStringLiteral("notes")), buttonWithText(record, QStringLiteral("Hinzufügen")));
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Prüfungsdatum hinzugefügt")));
    // No WHERE is needed: the record saved in the dialog is the only one in this database.
    EXPECT_EQ(notesOf(QStringLiteral("SELECT notes FROM audit_records")), QStringLiteral("Notiz"));

    // "Eintrag hinzufügen" of the office history.
    await(o.h.container().read(boardServiceProvider)
              ->addBoardMember(QStringLiteral("1"), QStringLiteral("Kasse"), QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                  QStringLiteral("og")));
    auto* board = o.h.push(new BoardScreen(o.h.container()));
    ASSERT_EQ((waitForCards<BoardScreen, BoardMemberCard>(board, 1)).size(), 1);
    PositionHistoryDialog* history = openHistory(board);
    ASSERT_NE(history, nullptr);
    QTest::mouseClick(history->addButton(), Qt::LeftButton);
    auto* entry = ScreenHarness::waitForDialog<PositionHistoryEntryDialog>();
    ASSERT_NE(entry, nullptr);
    // The period 2015 to 2018 lies before the current office, which began in 2020, so the entry is
    // stored as an earlier office.
    entry->positionField()->setText(QStringLiteral("Beisitz"));
    entry->startField()->setDateTime(QDateTime(QDate(2015, 1, 1), QTime(0, 0)));
    entry->setEndDate(QDateTime(QDate(2018, 12, 31), QTime(0, 0)));
    typeNoteTabOnAndSubmit(entry->notesField(), entry->submitButton());
    // Two lines are the current office plus the new entry. Only the new one is in
    // `position_history`; the current office comes from the board table, so the query below finds
    // a single row.
    ASSERT_TRUE(processEventsUntil([&] { return !history->isLoading() && history->lineTexts().size() == 2; }));
    EXPECT_EQ(notesOf(QStringLiteral("SELECT notes FROM position_history")), QStringLiteral("Notiz"));
}

// Takes one holder through the whole course: found by search, added, corrected in the edit dialog,
// then moved to a new office. The history at the end must show the corrected values, not those
// first entered.
TEST(BoardScreens, AddAHolderFromTheSearchThenEditAndTakeOverANewOffice)
{
    Offices o(QStringLiteral("board_screens_add"));
    o.member(QStringLiteral("4711"), QStringLiteral("Ada"), QStringLiteral("Berg"));
    o.member(QStringLiteral("815"), QStringLiteral("Ben"), QStringLiteral("Cole"));
    auto* board = o.h.push(new BoardScreen(o.h.container()));
    // An empty board shows a message in place of cards. It appears after the load, hence the wait.
    EXPECT_TRUE(processEventsUntil([&] { return board->messageText().startsWith(QStringLiteral("Keine Vorstandsmitglieder")); }));

    QTest::mouseClick(board->addButton(), Qt::LeftButton);
    // The cast gives null when another screen is on top, so the ASSERT also proves that the button
    // led to the right place.
    auto* add = qobject_cast<AddBoardMemberScreen*>(o.h.navigator()->top());
    ASSERT_NE(add, nullptr);
    // The form stays hidden until a member has been picked.
    EXPECT_FALSE(add->form()->isVisible());
    // The words are in the reverse order of the shown name, in lower case, and the second one is
    // cut short. The search must still find the member.
    QTest::keyClicks(add->picker()->searchField(), QStringLiteral("berg ad"));
    ASSERT_TRUE(processEventsUntil([&] { return add->picker()->shownNames() == QStringList { QStringLiteral("Ada Berg") }; }));
    // The members are loaded by now, so from here on the list follows the search text at once and
    // is checked without waiting.
    add->picker()->searchField()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(add->picker()->resultsMessage(), QStringLiteral("Keine Mitglieder gefunden"));
    // The search also covers the member number: `471` is the start of 4711 and does not occur in
    // 815, so one row is left.
    add->picker()->searchField()->setText(QStringLiteral("471"));
    auto* results = add->picker()->results();
    ASSERT_EQ(results->count(), 1);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(results->item(0)).center());
    // Picking a member empties the search field and brings up the form.
    EXPECT_TRUE(add->picker()->searchField()->text().isEmpty());
    EXPECT_TRUE(add->form()->isVisible());
    add->positionField()->setText(QStringLiteral("Kassenwart"));
    QTest::mouseClick(add->addButton(), Qt::LeftButton);
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Vorstandsmitglied hinzugefügt")));
    // After a successful add the screen closes itself, and the same board object is on top again.
    EXPECT_EQ(o.h.navigator()->top(), board);
    auto cards = waitForCards<BoardScreen, BoardMemberCard>(board, 1);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0]->entry().displayName(), QStringLiteral("Ada Berg"));
    EXPECT_EQ(cards[0]->entry().boardMember.position, QStringLiteral("Kassenwart"));
    EXPECT_EQ(cards[0]->editButton(), nullptr) << "edit buttons only in edit mode";

    // Edit in place.
    board->setEditMode(true);
    cards = board->cards();
    ASSERT_NE(cards[0]->editButton(), nullptr);
    // With a single card there is nowhere to move, so both arrows are disabled.
    EXPECT_FALSE(cards[0]->upButton()->isEnabled());
    EXPECT_FALSE(cards[0]->downButton()->isEnabled());
    cards[0]->openEditDialog();
    auto* edit = ScreenHarness::waitForDialog<BoardMemberEditDialog>();
    ASSERT_NE(edit, nullptr);
    // This corrects the running office and does not start a new one. The date set below is the one
    // the history must later show as the beginning of the old office.
    edit->positionField()->setText(QStringLiteral("Kassierer"));
    // In office since long before the new office below (added today, it would be refused).
    edit->startField()->setDateTime(QDateTime(QDate(2019, 2, 1), QTime(0, 0)));
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Änderungen gespeichert")));

    // Take over a new office: the old one, as corrected in the dialog, goes into the history.
    processEventsUntil([&] { return board->cards().size() == 1
                                 && board->cards()[0]->entry().boardMember.position == QStringLiteral("Kassierer"); });
    // Waiting for the corrected title beforehand makes sure the dialog opens on the reloaded entry
    // and not on the state before the save.
    board->cards()[0]->openEditDialog();
    edit = ScreenHarness::waitForDialog<BoardMemberEditDialog>();
    ASSERT_NE(edit, nullptr);
    edit->newOfficeSwitch()->setChecked(true);
    // The blanks around the title are there on purpose: the card is expected to show it without
    // them.
    edit->newPositionField()->setText(QStringLiteral("  Vorsitzender "));
    edit->newStartField()->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Neues Amt übernommen")));
    // The title on the card is the sign that the board has reloaded; the message alone may come
    // before that.
    ASSERT_TRUE(processEventsUntil([&] { return board->cards().size() == 1
                                         && board->cards()[0]->entry().boardMember.position == QStringLiteral("Vorsitzender"); }));

    PositionHistoryDialog* history = openHistory(board);
    ASSERT_NE(history, nullptr);
    // The current office comes first and the earlier one second. The old office ends on the day
    // the new one starts, so the line runs from the corrected 01.02.2019 to 01.03.2024.
    ASSERT_EQ(history->lineTexts().size(), 2);
    EXPECT_TRUE(history->lineTexts()[0].startsWith(QStringLiteral("Vorsitzender | seit 01.03.2024 · aktuell")));
    EXPECT_TRUE(history->lineTexts()[1].startsWith(QStringLiteral("Kassierer | ")));
    EXPECT_EQ(history->lineTexts()[1], QStringLiteral("Kassierer | 01.02.2019 - 01.03.2024"));
}

// The board is built anew after an entry was added in "Ämter-Historie": once the dialog is
// closed, the keyboard is on the history button of the holder's new card, not on "Zurück".
TEST(BoardScreens, KeyboardComesBackToTheHistoryButtonAfterAnEntryWasAdded)
{
    Offices o(QStringLiteral("board_history_focus"));
    o.member(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"));
    o.member(QStringLiteral("2"), QStringLiteral("Ben"), QStringLiteral("Cole"));
    // Two holders are needed: the history is opened from the second card, so a focus that merely
    // falls on the first button of the board would be noticed.
    for (const char* id : { "1", "2" })
        await(o.h.container().read(boardServiceProvider)
                  ->addBoardMember(QString::fromLatin1(id), QStringLiteral("Kasse"),
                      QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QStringLiteral("og")));
    auto* board = o.h.push(new BoardScreen(o.h.container()));
    ASSERT_EQ((waitForCards<BoardScreen, BoardMemberCard>(board, 2)).size(), 2);
    // `QApplication::focusWidget` and the key input below depend on an active window, so the test
    // stops here if the window does not become active.
    o.h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(o.h.window()));
    // The pointer doubles as a probe: it turns null when the card is destroyed, and this is how
    // the test later knows that the board was rebuilt.
    QPointer<BoardMemberCard> before = board->cards()[1];
    before->historyButton()->setFocus(Qt::TabFocusReason);
    // The whole way through both dialogs is opened by keyboard, because what is examined is where
    // the keyboard ends up.
    QTest::keyClick(before->historyButton(), Qt::Key_Return);
    auto* history = ScreenHarness::waitForDialog<PositionHistoryDialog>();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !history->isLoading(); }));
    QTest::keyClick(history->addButton(), Qt::Key_Return);
    auto* entry = ScreenHarness::waitForDialog<PositionHistoryEntryDialog>();
    ASSERT_NE(entry, nullptr);
    entry->positionField()->setText(QStringLiteral("Beisitz"));
    entry->startField()->setDateTime(QDateTime(QDate(2015, 1, 1), QTime(0, 0)));
    entry->setEndDate(QDateTime(QDate(2018, 12, 31), QTime(0, 0)));
    QTest::keyClick(entry->submitButton(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return !history->isLoading() && history->lineTexts().size() == 2; }));
    // The board was built anew meanwhile.
    ASSERT_TRUE(processEventsUntil([&] { return !before && board->cards().size() == 2; }));
    // Kept as a QPointer because the dialog may be gone after Escape, and the wait below has to
    // look at it safely.
    QPointer<PositionHistoryDialog> open = history;
    // The entry dialog has closed, and the focus must be back inside the history before Escape is
    // sent. Otherwise the key would go to some other widget.
    ASSERT_TRUE(processEventsUntil([&] { return history->isAncestorOf(QApplication::focusWidget()); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return !open || !open->isVisible(); }));
    // The board may be built once more after the dialog closed: look for the button anew each time.
    const auto target = [&]() -> QWidget* {
        // The card is found by member number and not by position or pointer, since a rebuild
        // replaces the objects. Null means that the holder has no card at this moment.
        for (BoardMemberCard* card : board->cards()) {
            if (card->entry().boardMember.memberId == QStringLiteral("2"))
                return card->historyButton();
        }
        return nullptr;
    };
    // `target()` is tested for null on its own: with no card and no focus, both sides of the
    // comparison would be null and would count as equal.
    EXPECT_TRUE(processEventsUntil([&] {
        return o.h.window()->isActiveWindow() && target() && QApplication::focusWidget() == target();
    }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName().toStdString() : "nothing");
}

// A double click on "+ Eintrag hinzufügen": its first click opens "Eintrag hinzufügen" under the
// pointer, and its second click, landing on "Von" there, must not open the date picker on top.
// A click of its own afterwards opens it.
TEST(BoardScreens, SecondClickOfTheDoubleClickThatOpenedADialogDoesNotActInIt)
{
    DialogClickGuard::install(); // as the theme does
    Offices o(QStringLiteral("board_screens_double_click"));
    o.member(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"));
    await(o.h.container().read(boardServiceProvider)
              ->addBoardMember(QStringLiteral("1"), QStringLiteral("Kasse"), QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                  QStringLiteral("og")));
    auto* board = o.h.push(new BoardScreen(o.h.container()));
    ASSERT_EQ((waitForCards<BoardScreen, BoardMemberCard>(board, 1)).size(), 1);
    PositionHistoryDialog* history = openHistory(board);
    ASSERT_NE(history, nullptr);

    // The pointer rests where it pressed "+ Eintrag hinzufügen"; the times are the input's clock.
    const QPoint local = history->addButton()->rect().center();
    // Taken once, before the second dialog opens. All events sent below carry this same screen
    // position, as if the mouse had not moved.
    const QPointF pointer = history->addButton()->mapToGlobal(QPointF(local));
    // Builds a left button event by hand, because the test needs control over the screen position
    // and the time. The local position is the centre of the receiver, so the widget takes the
    // event as a hit wherever the dialog was placed.
    const auto send = [&pointer](QWidget* to, QEvent::Type type, quint64 time) {
        const bool down = type != QEvent::MouseButtonRelease;
        // `buttons` tells what is held after the event: the left button for a press or a double
        // click, nothing for a release.
        QMouseEvent e(type, QPointF(to->rect().center()), pointer, Qt::LeftButton,
            down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        e.setTimestamp(time);
        QApplication::sendEvent(to, &e);
    };
    // An arbitrary starting point; only the distances between the events matter.
    const quint64 t = 1'000'000;
    send(history->addButton(), QEvent::MouseButtonPress, t);
    send(history->addButton(), QEvent::MouseButtonRelease, t + 60);
    auto* entry = ScreenHarness::waitForDialog<PositionHistoryEntryDialog>();
    ASSERT_NE(entry, nullptr);
    QPushButton* from = entry->startField()->button();
    // The second press comes 150 ms after the first one and 90 ms after its release. Press and
    // double click carry the same time because they stand for one and the same press.
    send(from, QEvent::MouseButtonPress, t + 150);
    send(from, QEvent::MouseButtonDblClick, t + 150);
    send(from, QEvent::MouseButtonRelease, t + 210);
    // Lets queued work run, so that a date picker opened by those events would be visible to the
    // check.
    QApplication::processEvents();
    EXPECT_TRUE(ScreenHarness::noDialog<DatePickerDialog>()) << "the second click opened the date picker";

    // The counterpart of the check above: without it, a button that never reacts would pass the
    // test too.
    QTest::mouseClick(from, Qt::LeftButton);
    auto* picker = ScreenHarness::waitForDialog<DatePickerDialog>();
    ASSERT_NE(picker, nullptr) << "a click of its own opens the date picker";
    // The dialogs are closed from the innermost outwards, as each was opened from the one before.
    picker->reject();
    entry->reject();
    history->reject();
}

// Three holders cover the address cases: one has an AIH address, one only a private address, one
// has none. After the mail check the same board is reordered by keyboard and then loses its first
// holder.
TEST(BoardScreens, ReorderEndATermAndEmailTheBoard)
{
    Offices o(QStringLiteral("board_screens_edit"));
    o.member(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"), QStringLiteral("ada@aih.de"));
    o.member(QStringLiteral("2"), QStringLiteral("Ben"), QStringLiteral("Cole"), {}, QStringLiteral("ben@privat.de"));
    o.member(QStringLiteral("3"), QStringLiteral("Cem"), QStringLiteral("Dorn"));
    auto service = o.h.container().read(boardServiceProvider);
    // The order of adding sets the order of the cards, so the board starts as 1, 2, 3. The
    // position is left empty, which is allowed.
    for (const char* id : { "1", "2", "3" })
        await(service->addBoardMember(QString::fromLatin1(id), QString(), QDateTime::currentDateTime(), QStringLiteral("og")));
    auto* board = o.h.push(new BoardScreen(o.h.container()));
    ASSERT_EQ((waitForCards<BoardScreen, BoardMemberCard>(board, 3)).size(), 3);

    QTest::mouseClick(board->emailAction(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !o.mails().isEmpty(); }));
    // The holder without an address is left out and the other two are joined by a comma as direct
    // recipients. The auditor and strike leader screens put theirs into bcc instead.
    EXPECT_EQ(o.mails(), QStringList { QStringLiteral("mailto:ada@aih.de,ben@privat.de?subject=Nachricht an Vorstand") });

    board->setEditMode(true);
    EXPECT_EQ(board->editAction()->toolTip(), QStringLiteral("Bearbeitung beenden"));
    // The card's buttons say whose they are; moved by the keyboard, the card keeps the focus
    // on its arrow.
    EXPECT_EQ(board->cards()[2]->upButton()->accessibleName(), QStringLiteral("Cem Dorn nach oben verschieben"));
    // Needed before the focus is set, since the checks on the focused widget hold only in the
    // active window.
    o.h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(o.h.window()));
    board->cards()[2]->upButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(board->cards()[2]->upButton(), Qt::Key_Space);
    // Writes the board as its member numbers in card order, so a state can be compared as one
    // short string such as `123`.
    auto order = [&] {
        QStringList names;
        for (auto* c : board->cards())
            names << c->entry().boardMember.memberId;
        return names.join(QString());
    };
    // The third card moves up by one place: 123 becomes 132.
    EXPECT_TRUE(processEventsUntil([&] { return order() == QStringLiteral("132"); })) << order().toStdString();
    // The focus must follow the moved card and not stay at the old place. The holder that was at
    // index 2 is now at index 1, and its up button has to have the focus, so that pressing the key
    // again would move the same holder.
    EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == board->cards()[1]->upButton(); }));

    // At 132 the first card is member 1, so the order left after the removal is 32.
    board->cards()[0]->confirmRemoval();
    auto* confirm = ScreenHarness::waitForDialog<QDialog>();
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(buttonWithText(confirm, QStringLiteral("Entfernen")), Qt::LeftButton);
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Vorstandsmitglied entfernt")));
    EXPECT_TRUE(processEventsUntil([&] { return order() == QStringLiteral("32"); })) << order().toStdString();
    // Removing a holder does not delete the row: the term is ended by setting `end_date`, and the
    // board no longer shows it.
    EXPECT_EQ(o.rows(QStringLiteral("SELECT COUNT(*) FROM board_members WHERE end_date IS NOT NULL"))[0][0].toInt(), 1);
}

// The board draws every action as one of the program's symbols, not as a character of a font:
// each button shows an icon and no text, keeps its tooltip as its name, and the contact buttons
// take the program's primary colour. The edit action switches by mouse and by keyboard.
TEST(BoardScreens, ActionsAreTheProgramsSymbols)
{
    Offices o(QStringLiteral("board_symbols"));
    o.member(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"), QStringLiteral("ada@aih.de"));
    // `Offices::member` writes no phone number. The number is needed here for the call and message
    // buttons, which the list of names below expects next to the mail button.
    await(o.h.database()->run([](Connection& c) {
        c.execute(QStringLiteral("UPDATE members SET mobile_private = '0170 1' WHERE member_id = '1'"), {});
    }));
    await(o.h.container().read(boardServiceProvider)
              ->addBoardMember(QStringLiteral("1"), QStringLiteral("Kasse"), QDateTime::currentDateTime(), QStringLiteral("og")));
    auto* board = o.h.push(new BoardScreen(o.h.container()));
    ASSERT_EQ((waitForCards<BoardScreen, BoardMemberCard>(board, 1)).size(), 1);

    QTest::mouseClick(board->editAction(), Qt::LeftButton);
    // Waits until the card has its up button, so that the loop below sees the edit controls as
    // well.
    ASSERT_TRUE(processEventsUntil([&] { return board->cards().size() == 1 && board->cards()[0]->upButton(); }));
    QStringList names;
    for (QToolButton* b : board->findChildren<QToolButton*>()) {
        // Hidden buttons are not part of what the user sees, and the back button belongs to the
        // app bar and not to the board's actions.
        if (!b->isVisible() || b == board->findChild<AppBar*>()->backButton())
            continue;
        names << b->accessibleName();
        EXPECT_TRUE(b->text().isEmpty()) << qPrintable(b->accessibleName()) << ": " << qPrintable(b->text());
        EXPECT_FALSE(b->icon().isNull()) << qPrintable(b->accessibleName());
        EXPECT_FALSE(b->toolTip().isEmpty()) << qPrintable(b->accessibleName());
    }
    // The names hold umlauts in narrow literals, hence `fromUtf8`. The edit action appears under
    // its name for the running edit mode, and the buttons of the card carry the holder's name so
    // that they can be told apart by ear.
    for (const char* name : { "Vorstandsjubiläen", "Bearbeitung beenden", "Exportieren", "Email an alle",
             "Ada Berg nach oben verschieben", "Ada Berg bearbeiten", "Ada Berg entfernen", "Ämter-Historie von Ada Berg",
             "Anrufen", "Nachricht", "Email" })
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name << " in " << qPrintable(names.join(u'|'));
    const QColor primary = AppTheme::current().primary;
    for (auto* contact : board->cards()[0]->findChildren<ContactButton*>())
        EXPECT_EQ(contact->iconColor(), primary) << qPrintable(contact->accessibleName());
    EXPECT_EQ(board->cards()[0]->findChildren<ContactButton*>().size(), 4); // the history and three contacts

    // The mouse switched edit mode on above; the keyboard now switches it off, and name and
    // tooltip must both go back.
    board->editAction()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(board->editAction(), Qt::Key_Space);
    EXPECT_EQ(board->editAction()->accessibleName(), QStringLiteral("Bearbeiten"));
    EXPECT_EQ(board->editAction()->toolTip(), QStringLiteral("Bearbeiten"));
}

// "Eintrag hinzufügen", opened from the history dialog, stands in the program's window below
// its app bar (over it only when it needs the window's height), also after the switch changed
// its height.
TEST(BoardScreens, EntryDialogStandsBelowTheAppBar)
{
    // The smaller window leaves less room below the bar, the larger one more. Each size gets a
    // fixture with the width in its name, so the two runs do not share one.
    for (const QSize size : { QSize(900, 600), QSize(1280, 800) }) {
        SCOPED_TRACE(size.width());
        Offices o(QStringLiteral("board_entry_place_%1").arg(size.width()));
        // Resized before the screen is pushed, so the board and its dialogs are laid out for this
        // size from the start.
        o.h.window()->resize(size);
        o.member(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"));
        await(o.h.container().read(boardServiceProvider)
                  ->addBoardMember(QStringLiteral("1"), QStringLiteral("Kasse"), QDateTime::currentDateTime(), QStringLiteral("og")));
        auto* board = o.h.push(new BoardScreen(o.h.container()));
        ASSERT_EQ((waitForCards<BoardScreen, BoardMemberCard>(board, 1)).size(), 1);
        QTest::mouseClick(board->cards()[0]->historyButton(), Qt::LeftButton);
        auto* history = ScreenHarness::waitForDialog<PositionHistoryDialog>();
        ASSERT_NE(history, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return !history->isLoading(); }));
        QTest::mouseClick(history->addButton(), Qt::LeftButton);
        auto* entry = ScreenHarness::waitForDialog<PositionHistoryEntryDialog>();
        ASSERT_NE(entry, nullptr);
        // Both the window and the bar are converted to screen coordinates, because the frame of a
        // dialog that is a window of its own is given in those.
        const QRect window(o.h.window()->mapToGlobal(QPoint(0, 0)), o.h.window()->size());
        auto* bar = board->findChild<AppBar*>();
        // A point at the bar's full height lies just below its last row of pixels.
        const int barBottom = bar->mapToGlobal(QPoint(0, bar->height())).y();
        // Below the bar while it fits there; over it only to take the window's height.
        const auto placed = [&] {
            // For example, in a window 600 high at y 0 with a bar ending at 56, `bottom()` is 599
            // and 543 remain. A dialog 500 high must then stand below the bar, while one 560 high
            // may reach over it. In both cases it has to lie inside the window.
            const QRect frame = entry->frameGeometry();
            return window.contains(frame) && (frame.top() > barBottom || frame.height() > window.bottom() - barBottom);
        };
        // The switch changes the height of the dialog. Going on and off again checks that the
        // place is right after growing and after shrinking, not only when the dialog opens.
        for (const bool takeOver : { false, true, false }) {
            entry->takeOverSwitch()->setChecked(takeOver);
            EXPECT_TRUE(processEventsUntil(placed)) << takeOver << ": " << entry->frameGeometry().y() << ' '
                                                    << entry->frameGeometry().height() << ", bar ends at " << barBottom;
        }
        entry->reject();
        history->reject();
    }
}

// Checks the number parsing by itself first, then the way through the dialog into the settings
// row.
TEST(BoardScreens, JubileeSettingsAreSavedAndReadBack)
{
    struct Case {
        const char* text;
        int expected;
    };
    // Text that is not a number gives the default 30, numbers are limited to 0 through 3650, and
    // blanks around a number are ignored.
    for (const Case& c : { Case { "abc", 30 }, Case { "-5", 0 }, Case { "99999", 3650 }, Case { " 12 ", 12 } })
        EXPECT_EQ(BoardJubileeSettingsDialog::leadDaysFromText(QString::fromLatin1(c.text)), c.expected) << c.text;

    Offices o(QStringLiteral("board_jubilee_settings"));
    auto* board = o.h.push(new BoardScreen(o.h.container()));
    QTest::mouseClick(board->jubileeAction(), Qt::LeftButton);
    auto* dialog = ScreenHarness::waitForDialog<BoardJubileeSettingsDialog>();
    ASSERT_NE(dialog, nullptr);
    // In a fresh database the feature is off, and the lead time cannot be edited until the switch
    // is on.
    EXPECT_FALSE(dialog->leadField()->isEnabled());
    dialog->enabledSwitch()->setChecked(true);
    EXPECT_TRUE(dialog->leadField()->isEnabled());
    dialog->leadField()->setText(QStringLiteral("99999"));
    // Only the blanks at the ends are dropped. The doubled comma is kept as typed, as the stored
    // value below shows.
    dialog->yearsField()->setText(QStringLiteral(" 5,,25 "));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Vorstandsjubiläen gespeichert")));
    const auto row = o.rows(QStringLiteral(
        "SELECT board_jubilee_enabled, board_jubilee_lead_days, board_jubilee_custom_years FROM settings"));
    EXPECT_EQ(row[0][0].toInt(), 1);
    // The value typed was 99999, so the limit also applies on the way through the dialog.
    EXPECT_EQ(row[0][1].toInt(), 3650);
    EXPECT_EQ(row[0][2].toString(), QStringLiteral("5,,25"));
}

// Follows one audit record from the dialog to the card and back out of the table, then sends the
// mail. The card is replaced on reload, so the test also checks that the section the user opened
// stays open.
TEST(AuditorScreens, AddAndDeleteAnAuditRecordThenEmailEveryone)
{
    Offices o(QStringLiteral("auditor_screens"));
    o.member(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"), QStringLiteral("ada@aih.de"));
    await(o.h.container().read(auditorServiceProvider)->addAuditor(QStringLiteral("1"), QDateTime::currentDateTime()));
    auto* screen = o.h.push(new AuditorScreen(o.h.container()));
    ASSERT_EQ((waitForCards<AuditorScreen, AuditorCard>(screen, 1)).size(), 1);
    screen->setEditMode(true);
    auto* card = screen->cards()[0];
    QTest::mouseClick(card->recordsHeader(), Qt::LeftButton);
    EXPECT_TRUE(card->isExpanded());
    QTest::mouseClick(card->addRecordButton(), Qt::LeftButton);
    QDialog* dialog = nullptr;
    // The dialog has no class of its own to wait for, so it is found by object name below the
    // screen.
    processEventsUntil([&] { return (dialog = screen->findChild<QDialog*>(QStringLiteral("addAuditRecordDialog"))); });
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<DateFormField*>()->setDateTime(QDateTime(QDate(2024, 2, 3), QTime(0, 0)));
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("notes"))->setPlainText(QStringLiteral("Jahresabschluss"));
    QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Hinzufügen")), Qt::LeftButton);
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Prüfungsdatum hinzugefügt")));
    // Waits for the reloaded card to show a record. The message alone does not prove that the new
    // cards are there.
    ASSERT_TRUE(processEventsUntil([&] { return screen->cards().size() == 1 && !screen->cards()[0]->recordTexts().isEmpty(); }));
    // From here on the earlier `card` pointer must not be used: the reload may have destroyed what
    // it points to.
    card = screen->cards()[0];
    EXPECT_TRUE(card->isExpanded()) << "the card keeps its expansion across the reload";
    // The date comes on the first line and the notes follow on the second.
    EXPECT_EQ(card->recordTexts(), QStringList { QStringLiteral("Hat geprüft am: 03.02.2024\nJahresabschluss") });

    card->confirmDeleteRecord(card->entry().auditRecords[0].id);
    // Reset so that the ASSERT below judges the new lookup and not the address of the dialog that
    // was just closed.
    dialog = nullptr;
    processEventsUntil([&] { return (dialog = screen->findChild<QDialog*>(QStringLiteral("deleteAuditRecordDialog"))); });
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Löschen")), Qt::LeftButton);
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Prüfungsdatum gelöscht")));
    EXPECT_TRUE(processEventsUntil([&] { return screen->cards().size() == 1 && screen->cards()[0]->entry().auditRecords.isEmpty(); }));

    QTest::mouseClick(screen->emailAction(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !o.mails().isEmpty(); }));
    EXPECT_EQ(o.mails().size(), 1);
    // The auditors are addressed in bcc, so the recipients do not see each other.
    EXPECT_TRUE(o.mails()[0].contains(QStringLiteral("bcc=ada@aih.de"))) << o.mails()[0].toStdString();
    EXPECT_TRUE(o.mails()[0].contains(QStringLiteral("subject=Nachricht an Kassenprüfer"))) << o.mails()[0].toStdString();
}

// Covers a note with blanks, a leader without a member record, moving a card, and the single mail
// to all. The order set by moving is seen again in the order of the recipients.
TEST(StrikeLeaderScreens, NoteIsSavedAndEmailGoesAsOneBccDraft)
{
    Offices o(QStringLiteral("strike_screens"));
    o.member(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"), QStringLiteral("ada@aih.de"));
    o.member(QStringLiteral("2"), QStringLiteral("Ben"), QStringLiteral("Cole"), {}, QStringLiteral("ben@privat.de"));
    auto service = o.h.container().read(strikeLeaderServiceProvider);
    await(service->addStrikeLeader(QStringLiteral("1"), {}));
    await(service->addStrikeLeader(QStringLiteral("2"), QStringLiteral("Tor 2")));
    // No member with number 9 exists. The leader is still listed, under a substitute name with the
    // number in brackets, and has no address to add to the mail.
    await(service->addStrikeLeader(QStringLiteral("9"), {}));
    auto* screen = o.h.push(new StrikeLeaderScreen(o.h.container()));
    ASSERT_EQ((waitForCards<StrikeLeaderScreen, StrikeLeaderCard>(screen, 3)).size(), 3);
    EXPECT_EQ(screen->cards()[2]->entry().displayName(), QStringLiteral("Unbekannt (9)"));
    EXPECT_TRUE(screen->cards()[1]->noteField()->isReadOnly());

    screen->setEditMode(true);
    auto* card = screen->cards()[0];
    QTest::mouseClick(card->notesHeader(), Qt::LeftButton);
    // The blanks are deliberate: unlike a position title, a note is stored exactly as typed.
    card->noteField()->setPlainText(QStringLiteral(" Halle 3 "));
    QTest::mouseClick(card->saveNotesButton(), Qt::LeftButton);
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Notizen gespeichert")));
    EXPECT_EQ(o.rows(QStringLiteral("SELECT notes FROM strike_leaders WHERE member_id = '1'"))[0][0].toString(),
        QStringLiteral(" Halle 3 "));

    // Moving keeps each card's note with its strike leader.
    QTest::mouseClick(screen->cards()[1]->upButton(), Qt::LeftButton);
    // The second card was moved up, so the order is now 2, 1, 9.
    ASSERT_TRUE(processEventsUntil([&] { return screen->cards().size() == 3 && screen->cards()[0]->entry().strikeLeader.memberId == QStringLiteral("2"); }));
    EXPECT_EQ(screen->cards()[0]->noteField()->toPlainText(), QStringLiteral("Tor 2"));
    EXPECT_EQ(screen->cards()[1]->noteField()->toPlainText(), QStringLiteral(" Halle 3 "));

    QTest::mouseClick(screen->emailAction(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !o.mails().isEmpty(); }));
    ASSERT_EQ(o.mails().size(), 1);
    // The addresses follow the new card order, so member 2 comes first. Its private address is
    // used because it has no other.
    EXPECT_TRUE(o.mails()[0].contains(QStringLiteral("bcc=ben@privat.de,ada@aih.de"))) << o.mails()[0].toStdString();
    EXPECT_TRUE(o.mails()[0].contains(QStringLiteral("subject=Nachricht an Streikleiter"))) << o.mails()[0].toStdString();
}

// Adds an earlier office and then deletes the current one. This shows that the history and the
// board stay in step: the earlier office first changes the date since when the holder is on the
// board, then becomes the current office again.
TEST(BoardScreens, HistoryDialogAddsAndDeletesEntriesAndUndoesTheCurrentOffice)
{
    Offices o(QStringLiteral("board_history"));
    o.member(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"));
    await(o.h.container().read(boardServiceProvider)
              ->addBoardMember(QStringLiteral("1"), QStringLiteral("Kasse"), QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                  QStringLiteral("og")));
    auto* board = o.h.push(new BoardScreen(o.h.container()));
    ASSERT_EQ((waitForCards<BoardScreen, BoardMemberCard>(board, 1)).size(), 1);
    PositionHistoryDialog* history = openHistory(board);
    ASSERT_NE(history, nullptr);
    // The current office is listed although `position_history` is still empty, as it comes from
    // the board's own table.
    EXPECT_EQ(history->lineTexts(), QStringList { QStringLiteral("Kasse | seit 01.01.2020 · aktuell") });

    // An earlier office with an end date and notes; a blank title is refused first.
    QTest::mouseClick(history->addButton(), Qt::LeftButton);
    auto* entry = ScreenHarness::waitForDialog<PositionHistoryEntryDialog>();
    ASSERT_NE(entry, nullptr);
    // The title is still blank, so this must neither close the dialog nor write anything.
    QTest::mouseClick(entry->submitButton(), Qt::LeftButton);
    // There is no message to wait for here. Settling gives a wrongly accepted entry the time to
    // show before the checks that nothing happened.
    ScreenHarness::settle();
    EXPECT_TRUE(entry->isVisible());
    EXPECT_TRUE(o.rows(QStringLiteral("SELECT * FROM position_history")).isEmpty());
    entry->positionField()->setText(QStringLiteral("Beisitz"));
    entry->startField()->setDateTime(QDateTime(QDate(2015, 1, 1), QTime(0, 0)));
    entry->setEndDate(QDateTime(QDate(2018, 12, 31), QTime(0, 0)));
    entry->notesField()->setPlainText(QStringLiteral("gewählt"));
    QTest::mouseClick(entry->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !history->isLoading() && history->lineTexts().size() == 2; }));
    // The three parts are title, period and notes. The third one is missing from a line when the
    // entry has no notes.
    EXPECT_EQ(history->lineTexts()[1], QStringLiteral("Beisitz | 01.01.2015 - 31.12.2018 | gewählt"));
    // The board-since date follows the earlier office.
    EXPECT_TRUE(processEventsUntil([&] {
        return board->cards().size() == 1 && board->cards()[0]->entry().boardSince.date() == QDate(2015, 1, 1);
    }));

    // Deleting the current office brings the earlier one back and closes the dialog.
    QTest::mouseClick(history->deleteButtons()[0], Qt::LeftButton);
    QDialog* confirm = nullptr;
    // Index 0 is the current office, which has a confirmation dialog of its own; the object name
    // makes sure it is that one.
    processEventsUntil([&] { return (confirm = history->findChild<QDialog*>(QStringLiteral("deleteCurrentOfficeDialog"))); });
    ASSERT_NE(confirm, nullptr);
    // Deleting the current office closes the history dialog, so it is watched through a QPointer
    // that copes with its deletion.
    QPointer<PositionHistoryDialog> open = history;
    QTest::mouseClick(buttonWithText(confirm, QStringLiteral("Löschen")), Qt::LeftButton);
    EXPECT_TRUE(processEventsUntil([&] { return !open || !open->isVisible(); }));
    EXPECT_TRUE(processEventsUntil([&] {
        return board->cards().size() == 1 && board->cards()[0]->entry().boardMember.position == QStringLiteral("Beisitz");
    }));
    // The earlier office was moved, not copied: it is the current one again and its history row is
    // gone.
    EXPECT_TRUE(o.rows(QStringLiteral("SELECT * FROM position_history")).isEmpty());
}

// Opens the member card from all three screens and checks that a subject template from the
// settings is filled in when the board is mailed.
TEST(OfficeScreens, TappingAHolderOpensTheMemberCardAndSubjectsFillTheSender)
{
    Offices o(QStringLiteral("office_member_card"));
    o.member(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"), QStringLiteral("ada@aih.de"));
    await(o.h.database()->getSettings());
    SettingsCompanion settings;
    settings.ogName = QStringLiteral("Nord");
    // A template for the board alone. `ogName` comes from the settings, while `firstName` belongs
    // to a single person.
    settings.emailSubjects = QStringLiteral("{\"board\":\"Vorstand {{ogName}} an {{firstName}}\"}");
    await(o.h.database()->updateSettings(settings));
    await(o.h.container().read(boardServiceProvider)->addBoardMember(
        QStringLiteral("1"), QString(), QDateTime::currentDateTime(), QStringLiteral("og")));
    await(o.h.container().read(auditorServiceProvider)->addAuditor(QStringLiteral("1"), QDateTime::currentDateTime()));
    await(o.h.container().read(strikeLeaderServiceProvider)->addStrikeLeader(QStringLiteral("1"), {}));

    // Clicks a card, reports whether the right member card opened, and goes back, so that the
    // screen under test is on top again for the next step.
    const auto opensCard = [&](QWidget* card) {
        // A point near the corner, so that the click lands on the card itself and not on one of
        // the buttons it holds.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(8, 8));
        auto* top = qobject_cast<MemberCardScreen*>(o.h.navigator()->top());
        // Worked out before the pop, because the screen may be deleted by it.
        const bool opened = top && top->member().memberId == u"1";
        if (top)
            o.h.navigator()->pop();
        return opened;
    };
    auto* board = o.h.push(new BoardScreen(o.h.container()));
    ASSERT_EQ((waitForCards<BoardScreen, BoardMemberCard>(board, 1)).size(), 1);
    EXPECT_TRUE(opensCard(board->cards()[0]));
    QTest::mouseClick(board->emailAction(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !o.mails().isEmpty(); }));
    // `ogName` became `Nord`, and `firstName` is empty in a mail to the whole board, which leaves
    // the blank at the end of the subject.
    EXPECT_EQ(o.mails(), QStringList { QStringLiteral("mailto:ada@aih.de?subject=Vorstand Nord an ") });
    o.h.navigator()->pop();

    auto* auditors = o.h.push(new AuditorScreen(o.h.container()));
    ASSERT_EQ((waitForCards<AuditorScreen, AuditorCard>(auditors, 1)).size(), 1);
    EXPECT_TRUE(opensCard(auditors->cards()[0]));
    o.h.navigator()->pop();

    auto* leaders = o.h.push(new StrikeLeaderScreen(o.h.container()));
    ASSERT_EQ((waitForCards<StrikeLeaderScreen, StrikeLeaderCard>(leaders, 1)).size(), 1);
    EXPECT_TRUE(opensCard(leaders->cards()[0]));
}

// Opens the export dialog three times: cancelled in the dialog, saved as PDF, and cancelled in the
// save dialog. The three must be told apart by the requests made and by the message shown.
TEST(OfficeExports, BoardDialogChoicesAndSavedDocuments)
{
    Offices o(QStringLiteral("office_exports_board"));
    o.member(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"), QStringLiteral("ada@aih.de"));
    await(o.h.container().read(boardServiceProvider)
              ->addBoardMember(QStringLiteral("1"), QStringLiteral("Vorsitz"), QDateTime::currentDateTime(), QStringLiteral("og")));
    auto* board = o.h.push(new BoardScreen(o.h.container()));
    ASSERT_EQ((waitForCards<BoardScreen, BoardMemberCard>(board, 1)).size(), 1);

    // Cancelling the dialog does nothing.
    QTest::mouseClick(board->exportAction(), Qt::LeftButton);
    auto* dialog = ScreenHarness::waitForDialog<BoardExportDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // A cancelled dialog gives no message, so the test lets pending work finish before it checks
    // that no save was requested.
    ScreenHarness::settle();
    EXPECT_TRUE(o.platform.filePicker->saveRequests.isEmpty());

    QTest::mouseClick(board->exportAction(), Qt::LeftButton);
    dialog = ScreenHarness::waitForDialog<BoardExportDialog>();
    ASSERT_NE(dialog, nullptr);
    // The name column is ticked and cannot be changed.
    EXPECT_FALSE(dialog->flag(BoardExportDialog::Name)->isAvailable());
    EXPECT_TRUE(dialog->flag(BoardExportDialog::Name)->checkBox()->isChecked()); // every list prints the names
    EXPECT_FALSE(dialog->flag(BoardExportDialog::History)->value());
    // Switching to the form hides the columns and keeps their values.
    QTest::mouseClick(dialog->flag(BoardExportDialog::Phone)->checkBox(), Qt::LeftButton);
    ASSERT_NE(dialog->formatChoice(ExportFormat::formblatt), nullptr);
    // The form has a fixed layout, so there are no columns to choose. Going back to PDF must bring
    // them back with the phone column still unticked.
    dialog->formatChoice(ExportFormat::formblatt)->setChecked(true);
    EXPECT_FALSE(dialog->showsColumns());
    dialog->formatChoice(ExportFormat::pdf)->setChecked(true);
    EXPECT_TRUE(dialog->showsColumns());
    EXPECT_FALSE(dialog->flag(BoardExportDialog::Phone)->value());
    // Blanks around the entry are dropped in the options. The date is today unless the user
    // changes it.
    dialog->bezirkField()->setText(QStringLiteral("  Nord  "));
    EXPECT_EQ(dialog->options().bezirk, QStringLiteral("Nord"));
    EXPECT_EQ(dialog->options().datum, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));

    const QString target = freshDir(QStringLiteral("office-exports-board")) + QStringLiteral("/vorstand.pdf");
    // The answer has to be in place before the export starts, since the fake save dialog takes it
    // from here when it is asked.
    o.platform.filePicker->saveAnswers = { target };
    QTest::mouseClick(dialog->exportButton(), Qt::LeftButton);
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Export erfolgreich")));
    // Exactly one request: the dialog cancelled earlier has not added any.
    ASSERT_EQ(o.platform.filePicker->saveRequests.size(), 1);
    // This is the suggested name with the date in ISO form. The file itself goes to the path the
    // fake dialog answered with.
    EXPECT_EQ(o.platform.filePicker->saveRequests.first().fileName,
        QStringLiteral("vorstand_") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".pdf"));
    // A PDF file starts with these characters, so this tells a written document from an empty or
    // different file.
    EXPECT_TRUE(readFile(target).startsWith("%PDF"));

    // A cancelled save is a warning, not a success.
    QTest::mouseClick(board->exportAction(), Qt::LeftButton);
    dialog = ScreenHarness::waitForDialog<BoardExportDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->formatChoice(ExportFormat::formblatt)->setChecked(true);
    // An empty optional stands for the user closing the save dialog without choosing a file.
    o.platform.filePicker->saveAnswers = { std::nullopt };
    QTest::mouseClick(dialog->exportButton(), Qt::LeftButton);
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Export abgebrochen")));
    EXPECT_TRUE(o.platform.filePicker->saveRequests.last().fileName.startsWith(QStringLiteral("formblatt20_vorstand_")));
}

TEST(OfficeExports, HistoryTickedByAnAssistiveToolGoesIntoTheDocument)
{
    Offices o(QStringLiteral("office_exports_history"));
    o.member(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"));
    await(o.h.container().read(boardServiceProvider)
              ->addBoardMember(QStringLiteral("1"), QStringLiteral("Vorsitz"), QDateTime::currentDateTime(), QStringLiteral("og")));
    auto* board = o.h.push(new BoardScreen(o.h.container()));
    ASSERT_EQ((waitForCards<BoardScreen, BoardMemberCard>(board, 1)).size(), 1);
    EXPECT_EQ(accessibleNameOf(board->exportAction()), QStringLiteral("Exportieren"));
    // The action is triggered through the accessibility interface and not by a click, so the
    // button must offer it to assistive tools and act on it.
    ASSERT_TRUE(doAccessibleAction(board->exportAction(), QAccessibleActionInterface::pressAction()));
    auto* dialog = ScreenHarness::waitForDialog<BoardExportDialog>();
    ASSERT_NE(dialog, nullptr);

    QCheckBox* history = dialog->flag(BoardExportDialog::History)->checkBox();
    EXPECT_EQ(accessibleNameOf(history), QStringLiteral("Ämter-Historie einbeziehen"));
    // Toggling through the interface must reach the options as well, not only the tick that is
    // drawn.
    ASSERT_TRUE(doAccessibleAction(history, QAccessibleActionInterface::toggleAction()));
    EXPECT_TRUE(history->isChecked());
    EXPECT_TRUE(dialog->options().includeHistory);
    // Space on the focused box works the same way.
    QCheckBox* phone = dialog->flag(BoardExportDialog::Phone)->checkBox();
    phone->setFocus(Qt::TabFocusReason);
    QTest::keyClick(phone, Qt::Key_Space);
    // The phone column is ticked at first, so a single Space takes it out of the options.
    EXPECT_FALSE(dialog->options().includePhone);

    QTest::mouseClick(dialog->formatChoice(ExportFormat::pdf), Qt::LeftButton);
    // Choosing a format must not reset the columns ticked before.
    EXPECT_TRUE(dialog->options().includeHistory);
    const QString target = freshDir(QStringLiteral("office-exports-history")) + QStringLiteral("/vorstand.pdf");
    o.platform.filePicker->saveAnswers = { target };
    QTest::mouseClick(dialog->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(o.h.waitForMessage(QStringLiteral("Export erfolgreich")));
    EXPECT_TRUE(readFile(target).startsWith("%PDF"));
}

TEST(OfficeExports, StrikeLeaderListAsPdf)
{
    Offices o(QStringLiteral("office_exports_strike"));
    o.member(QStringLiteral("1"), QStringLiteral("Eva"), QStringLiteral("Lang"));
    await(o.h.container().read(strikeLeaderServiceProvider)->addStrikeLeader(QStringLiteral("1"), QStringLiteral("Nord")));
    auto* screen = o.h.push(new StrikeLeaderScreen(o.h.container()));
    // The screen gets time to load its list before the export is started.
    ScreenHarness::settle();

    QTest::mouseClick(screen->exportAction(), Qt::LeftButton);
    auto* formats = ScreenHarness::waitForDialog<ExportFormatDialog>();
    ASSERT_NE(formats, nullptr);
    // The form exists for the board only, so this dialog offers no tile for it.
    EXPECT_EQ(formats->tile(ExportFormat::formblatt), nullptr);
    const QString target = freshDir(QStringLiteral("office-exports-strike")) + QStringLiteral("/s.pdf");
    o.platform.filePicker->saveAnswers = { target };
    QTest::mouseClick(formats->tile(ExportFormat::pdf), Qt::LeftButton);
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Export erfolgreich")));
    EXPECT_TRUE(o.platform.filePicker->saveRequests.first().fileName.startsWith(QStringLiteral("streikleiter_")));
    EXPECT_TRUE(readFile(target).startsWith("%PDF"));
}

namespace {

// Every interface below `iface` with `role` and `name`.
int countAccessible(QAccessibleInterface* iface, QAccessible::Role role, const QString& name)
{
    // Ends the recursion for a missing interface, since `child` may return null.
    if (!iface)
        return 0;
    // The starting interface is counted too when it matches, and the children are then added depth
    // first.
    int n = iface->role() == role && iface->text(QAccessible::Name) == name ? 1 : 0;
    for (int i = 0; i < iface->childCount(); ++i)
        n += countAccessible(iface->child(i), role, name);
    return n;
}

} // namespace

// A board or auditor card is read with what it tells of the office, and the auditor's
// "Prüfungsdaten" tells whether it is open.
TEST(OfficeScreens, HolderCardsAreReadWithTheirOfficeAndRecordsTellIfOpen)
{
    Offices o(QStringLiteral("office_names"));
    o.member(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"));
    o.member(QStringLiteral("2"), QStringLiteral("Ben"), QStringLiteral("Cole"));
    await(o.h.container().read(boardServiceProvider)
              ->addBoardMember(QStringLiteral("1"), QStringLiteral("Kasse"), QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                  QStringLiteral("og")));
    await(o.h.container().read(auditorServiceProvider)
              ->addAuditor(QStringLiteral("2"), QDateTime(QDate(2024, 2, 3), QTime(0, 0))));
    auto* board = o.h.push(new BoardScreen(o.h.container()));
    ASSERT_EQ((waitForCards<BoardScreen, BoardMemberCard>(board, 1)).size(), 1);
    // The name joins the holder, the office and the date, so that a screen reader gives the
    // content of the card in one go.
    EXPECT_EQ(accessibleNameOf(board->cards()[0]), QStringLiteral("Ada Berg, Kasse, Im Amt seit: 01.01.2020"));

    auto* auditors = o.h.push(new AuditorScreen(o.h.container()));
    ASSERT_EQ((waitForCards<AuditorScreen, AuditorCard>(auditors, 1)).size(), 1);
    AuditorCard* card = auditors->cards()[0];
    EXPECT_EQ(accessibleNameOf(card), QStringLiteral("Ben Cole, Gewählt am: 03.02.2024"));
    QAccessibleInterface* records = accessible(card->recordsHeader());
    EXPECT_EQ(records->text(QAccessible::Name), QStringLiteral("Prüfungsdaten"));
    // The header must say that it can be opened, and that it is closed at the moment; the two
    // states are separate flags.
    EXPECT_TRUE(records->state().expandable);
    EXPECT_FALSE(records->state().expanded);
    ASSERT_TRUE(doAccessibleAction(card->recordsHeader(), QAccessibleActionInterface::pressAction()));
    ASSERT_TRUE(card->isExpanded());
    // The interface is asked for again after the press, so the state read is the present one.
    EXPECT_TRUE(accessible(card->recordsHeader())->state().expanded);
}

// "Ämter-Historie" opens on a control that says what it is, every Tab stop of it and of
// "Eintrag hinzufügen" has a name, and the switch of the latter is one check box.
TEST(BoardScreens, HistoryDialogsOpenOnNamedControlsAndNameEveryStop)
{
    Offices o(QStringLiteral("board_history_keys"));
    o.member(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"));
    await(o.h.container().read(boardServiceProvider)
              ->addBoardMember(QStringLiteral("1"), QStringLiteral("Kasse"), QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                  QStringLiteral("og")));
    // Stored through the service, so the dialog opens with two lines and thus with two delete
    // buttons to name.
    await(o.h.container().read(positionHistoryServiceProvider)
              ->addHistoryEntry(QStringLiteral("1"), QStringLiteral("Beisitz"), QDateTime(QDate(2015, 1, 1), QTime(0, 0)),
                  QDateTime(QDate(2018, 12, 31), QTime(0, 0)), std::nullopt));
    auto* board = o.h.push(new BoardScreen(o.h.container()));
    ASSERT_EQ((waitForCards<BoardScreen, BoardMemberCard>(board, 1)).size(), 1);
    PositionHistoryDialog* history = openHistory(board);
    ASSERT_NE(history, nullptr);
    // What the dialog gives the keyboard when it is active, and the stops from there on.
    QWidget* first = history->focusWidget();
    ASSERT_NE(first, nullptr);
    QStringList stops;
    QWidget* w = first;
    // The focus chain is a ring, so the walk starts at the first stop and ends when it is back
    // there. The body has to run once before the comparison, as the start would otherwise end the
    // loop at once.
    do {
        // The chain also holds hidden, disabled and purely decorative widgets. Only those that Tab
        // can really stop at are collected.
        if (history->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            stops << accessibleNameOf(w);
        w = w->nextInFocusChain();
    } while (w && w != first);
    // The order counts as well as the names. Each delete button carries the title and period of
    // its line, so that the two can be told apart without seeing the list.
    EXPECT_EQ(stops,
        (QStringList { QStringLiteral("+ Eintrag hinzufügen"), QStringLiteral("Schließen"),
            QStringLiteral("Kasse (seit 01.01.2020 · aktuell) löschen"),
            QStringLiteral("Beisitz (01.01.2015 - 31.12.2018) löschen") }));

    // Return on the add button opens "Eintrag hinzufügen", on its first field.
    history->addButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(history->addButton(), Qt::Key_Return);
    auto* entry = ScreenHarness::waitForDialog<PositionHistoryEntryDialog>();
    ASSERT_NE(entry, nullptr);
    QStringList unnamed;
    // The ring is walked from the dialog itself round to the dialog again.
    for (QWidget* w = entry->nextInFocusChain(); w && w != entry; w = w->nextInFocusChain()) {
        // A widget with a focus proxy passes the focus on, so the proxy is the one that needs the
        // name. Unnamed widgets are reported by class, as there is nothing else to call them by.
        if (entry->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy() && accessibleNameOf(w).isEmpty())
            unnamed << QString::fromLatin1(w->metaObject()->className());
    }
    EXPECT_EQ(unnamed, QStringList());
    // Exactly one: a second match would mean that the switch and a part of it are both announced
    // as the same check box.
    EXPECT_EQ(countAccessible(accessible(entry), QAccessible::CheckBox, QStringLiteral("Als aktuelles Amt übernehmen")), 1);
    entry->reject();
}

// Tries three periods that cannot be right, through the history dialog and the edit dialog, and
// after each one reads the database from outside. At the end the earliest permitted day must go
// through.
TEST(BoardScreens, AnOfficePeriodEndingBeforeItBeganIsRefusedAndNothingStored)
{
    Offices o(QStringLiteral("board_period_refused"));
    o.member(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"));
    await(o.h.container().read(boardServiceProvider)
              ->addBoardMember(QStringLiteral("1"), QStringLiteral("Kasse"), QDateTime(QDate(2024, 12, 16), QTime(9, 0)),
                  QStringLiteral("og")));
    // Read by the command-line tool, past the program's own connection.
    const QString path = o.h.database()->path();
    const auto stored = [&] {
        // The tool prints the results of both statements one below the other, with columns
        // separated by a bar. The start is stored as seconds since 1970 and is turned into a local
        // date, so `Kasse|2024-12-16` and then `0` is the untouched state.
        const auto run = runTool(QStringLiteral("/usr/bin/sqlite3"),
            { path,
                QStringLiteral("SELECT position, date(start_date, 'unixepoch', 'localtime') FROM board_members;"
                               "SELECT count(*) FROM position_history;") });
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return QString::fromUtf8(run.out).trimmed();
    };
    const QString untouched = QStringLiteral("Kasse|2024-12-16\n0");
    // Checked once before any input, so that the later comparisons are against a proven starting
    // point.
    ASSERT_EQ(stored(), untouched);
    auto* board = o.h.push(new BoardScreen(o.h.container()));
    ASSERT_EQ((waitForCards<BoardScreen, BoardMemberCard>(board, 1)).size(), 1);
    const QString tooEarly = QStringLiteral("Das neue Amt kann nicht vor dem Beginn des bisherigen Amtes (16.12.2024) beginnen.");

    // "Ämter-Historie" → "+ Eintrag hinzufügen" → "Als aktuelles Amt übernehmen" dated before the current office.
    PositionHistoryDialog* history = openHistory(board);
    ASSERT_NE(history, nullptr);
    QTest::mouseClick(history->addButton(), Qt::LeftButton);
    auto* entry = ScreenHarness::waitForDialog<PositionHistoryEntryDialog>();
    ASSERT_NE(entry, nullptr);
    // Only the part before the colon is compared, as the rest of the name is the date shown. The
    // label changes when the take-over switch is on.
    EXPECT_EQ(entry->startField()->button()->accessibleName().section(u':', 0, 0), QStringLiteral("Von"));
    entry->takeOverSwitch()->setChecked(true);
    // The date button is named after its label, before any date is picked.
    EXPECT_EQ(entry->startField()->button()->accessibleName(),
        QStringLiteral("Im Amt seit: ") + entry->startField()->displayText());
    QTest::keyClicks(entry->positionField(), QStringLiteral("Vorsitz"));
    // 1 December lies before 16 December, when the current office began.
    entry->startField()->setDateTime(QDateTime(QDate(2024, 12, 1), QTime(0, 0)));
    // Taken after the switch has changed the layout and before the submit, so it is the height the
    // dialog must return to once the message is gone.
    const int entryHeight = entry->height();
    QTest::mouseClick(entry->submitButton(), Qt::LeftButton);
    expectMessageBelowTheButtons(entry, tooEarly, entryHeight);
    // The dialog stays open after a refusal, so the input is kept and can be corrected. The next
    // case goes on in the same dialog.
    EXPECT_TRUE(entry->isVisible());
    EXPECT_EQ(stored(), untouched);

    // An earlier office whose "Bis" lies before its "Von".
    entry->takeOverSwitch()->setChecked(false);
    entry->startField()->setDateTime(QDateTime(QDate(2019, 6, 1), QTime(0, 0)));
    // One day before the start is enough to be refused; the message names both dates.
    entry->setEndDate(QDateTime(QDate(2019, 5, 31), QTime(0, 0)));
    QTest::mouseClick(entry->submitButton(), Qt::LeftButton);
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Das Ende des Amtes (31.05.2019) liegt vor seinem Beginn (01.06.2019).")));
    EXPECT_TRUE(entry->isVisible());
    EXPECT_EQ(stored(), untouched);
    entry->reject();
    history->reject();

    // "Bearbeiten" with "Neues Amt übernehmen" dated before the start shown in the dialog.
    board->setEditMode(true);
    board->cards()[0]->openEditDialog();
    auto* edit = ScreenHarness::waitForDialog<BoardMemberEditDialog>();
    ASSERT_NE(edit, nullptr);
    edit->newOfficeSwitch()->setChecked(true);
    QTest::keyClicks(edit->newPositionField(), QStringLiteral("Vorsitz"));
    // The day before the current office began, which is the closest date that must still be
    // refused.
    edit->newStartField()->setDateTime(QDateTime(QDate(2024, 12, 15), QTime(0, 0)));
    const int editHeight = edit->height();
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    // The same wording as in the history dialog, so both ways into a take-over follow one rule.
    expectMessageBelowTheButtons(edit, tooEarly, editHeight);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(stored(), untouched);

    // On the day the office began, the take-over goes through.
    edit->newStartField()->setDateTime(QDateTime(QDate(2024, 12, 16), QTime(0, 0)));
    // The office began on this day at 9:00 and the new date is midnight, so as a point in time it
    // is earlier. It is accepted, which shows that days are compared and not times.
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Neues Amt übernommen")));
    // The new office has replaced the old one in the board table, and the old one is now the
    // single history row.
    EXPECT_EQ(stored(), QStringLiteral("Vorsitz|2024-12-16\n1"));
}

// Pastes a title with a control character in the middle and checks the stored bytes, since such a
// character would not be seen on the screen or in a printed value.
TEST(BoardScreens, ControlCharactersPastedIntoThePositionAreDropped)
{
    Offices o(QStringLiteral("board_position_controls"));
    o.member(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"));
    await(o.h.container().read(boardServiceProvider)
              ->addBoardMember(QStringLiteral("1"), QString(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QStringLiteral("og")));
    auto* board = o.h.push(new BoardScreen(o.h.container()));
    ASSERT_EQ((waitForCards<BoardScreen, BoardMemberCard>(board, 1)).size(), 1);
    board->setEditMode(true);
    board->cards()[0]->openEditDialog();
    auto* edit = ScreenHarness::waitForDialog<BoardMemberEditDialog>();
    ASSERT_NE(edit, nullptr);
    // Ctrl+V is sent to the position field, so the window is activated and the field given the
    // focus first.
    edit->activateWindow();
    edit->positionField()->setFocus(Qt::OtherFocusReason);
    // `\a` is the bell character with code 7, placed between two letters.
    QApplication::clipboard()->setText(QStringLiteral("Kassen\awart"));
    QTest::keyClick(edit->positionField(), Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(o.h.waitForMessage(QStringLiteral("Änderungen gespeichert")));
    // `hex` makes each byte visible: the bell would appear as `07` between `6E` and `77`.
    const auto run = runTool(QStringLiteral("/usr/bin/sqlite3"), { o.h.database()->path(), QStringLiteral("SELECT hex(position) FROM board_members;") });
    // Expected is 4B617373656E77617274. SQLite writes the digits in upper case and `toHex` in
    // lower case, hence `toUpper`.
    EXPECT_EQ(QString::fromUtf8(run.out).trimmed(), QString::fromLatin1(QByteArray("Kassenwart").toHex().toUpper()));
}
