/*
 * Drives the delegate management screen through simulated clicks and typing, then compares what
 * its rows show with what the database holds. Each test builds its own harness, seeds delegates
 * through the service where needed, opens the screen and waits for an expected state name.
 * Dialogs, writes and list updates finish through the event loop, so checks that depend on them
 * come after a polling wait. The helpers in the anonymous namespace read the two sides separately:
 * stored() asks the service, while rowText() and rowNames() read the widgets.
 */
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "domain/providers/active_view_provider.h"
#include "domain/services/delegate_service.h"
#include "domain/services/phone_list_service.h"
#include "presentation/phone_list/delegates_management_screen.h"
#include "presentation/phone_list/widgets/delegate_editor_dialog.h"
#include "screen_harness.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velun;
using test::await;
using test::ScreenHarness;

namespace {

DelegatesManagementScreen* openScreen(ScreenHarness& h, const QString& expected)
{
    auto* screen = h.push(new DelegatesManagementScreen(h.container()));
    // EXPECT rather than ASSERT, because the fatal form returns without a value and would not
    // compile in a function that returns a pointer. On failure the message prints the state the
    // screen was really in.
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->stateName() == expected; })) << screen->stateName().toStdString();
    return screen;
}

QList<DelegateData> stored(ScreenHarness& h, const QString& mode)
{
    // Reads past the screen, straight from the database. The temporary service lives until the end
    // of the full expression, so it outlasts the await.
    return await(DelegateService(h.database()).getAllDelegates(mode));
}

QString rowText(QWidget* row, const char* name)
{
    auto* label = row->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Keeps the order of rows(), so comparing the result checks sorting as well as content.
QStringList rowNames(DelegatesManagementScreen* s)
{
    QStringList out;
    for (QWidget* row : s->rows())
        out << rowText(row, "name");
    return out;
}

DelegateEditorDialog* openAdd(DelegatesManagementScreen* s)
{
    QTest::mouseClick(s->addButton(), Qt::LeftButton);
    return ScreenHarness::waitForDialog<DelegateEditorDialog>();
}

} // namespace

TEST(DelegatesManagementScreen, AddsTrimmedDelegatesAndRefusesBlankNames)
{
    ScreenHarness h("delegates-add");
    auto* screen = openScreen(h, "empty");
    EXPECT_EQ(screen->appBar()->title(), "Delegierte verwalten");
    EXPECT_EQ(screen->addButton()->toolTip(), "Delegierten anlegen");

    DelegateEditorDialog* dialog = openAdd(screen);
    // ASSERT leaves the test here on null; an EXPECT would carry on into the dereferences below.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Delegierten anlegen");
    EXPECT_EQ(dialog->confirmButton()->text(), "Anlegen");
    for (auto* swatch : dialog->swatches())
        EXPECT_FALSE(swatch->isChosen());
    QTest::keyClicks(dialog->nameField(), "   ");
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // That nothing happens cannot be polled for, so the loop runs for a while to give an unwanted
    // close or write the chance to show up.
    ScreenHarness::settle(200);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(stored(h, "og").isEmpty());

    dialog->nameField()->setText("  Vada Radozo ");
    // Notes made only of whitespace must end up as no value rather than an empty string, and the
    // row then has no notes label at all.
    dialog->notesField()->setPlainText("   \n ");
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([] { return ScreenHarness::noDialog<DelegateEditorDialog>(); }));
    const QList<DelegateData> og = stored(h, "og");
    ASSERT_EQ(og.size(), 1);
    EXPECT_EQ(og[0].name, "Vada Radozo");
    EXPECT_FALSE(og[0].notes.has_value());
    EXPECT_FALSE(og[0].color.has_value());

    ASSERT_TRUE(test::processEventsUntil([&] { return screen->stateName() == "list"; }));
    ASSERT_EQ(screen->rows().size(), 1);
    QWidget* row = screen->rows()[0];
    EXPECT_EQ(rowText(row, "name"), "Vada Radozo");
    EXPECT_EQ(rowText(row, "count"), "0 Mitglieder zugewiesen");
    EXPECT_EQ(row->findChild<QLabel*>("notes"), nullptr);
    // No colour is drawn in the accent.
    EXPECT_EQ(row->findChild<QLabel*>("avatar")->property("colour").value<QColor>(), QColor(0x00, 0x79, 0x6B));
}

TEST(DelegatesManagementScreen, ColoursRoundTripThroughTheStore)
{
    ScreenHarness h("delegates-colours");
    DelegateService service(h.database());
    // The LL literal keeps the opaque alpha byte in a positive 64-bit number; the value exceeds
    // what a signed 32-bit integer can hold.
    const DelegateData foreign = await(service.createDelegate("Import", "og", 0xFF123456LL, QStringLiteral("aus Datei")));
    auto* screen = openScreen(h, "list");

    DelegateEditorDialog* add = openAdd(screen);
    add->nameField()->setText("Zedu");
    // Two clicks in a row show that the choice is exclusive: choosing swatch 1 must release swatch
    // 3.
    QTest::mouseClick(add->swatches()[3], Qt::LeftButton);
    QTest::mouseClick(add->swatches()[1], Qt::LeftButton);
    EXPECT_TRUE(add->swatches()[1]->isChosen());
    EXPECT_FALSE(add->swatches()[3]->isChosen());
    add->notesField()->setPlainText(" Nordbezirk\nmontags ");
    QTest::mouseClick(add->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([] { return ScreenHarness::noDialog<DelegateEditorDialog>(); }));
    // last() relies on the order of the result: "Zedu" comes after "Import".
    DelegateData zedu = stored(h, "og").last();
    EXPECT_EQ(zedu.name, "Zedu");
    // 4280191205 is 0xFF1E88E5, opaque alpha followed by the RGB 1E 88 E5 that the avatar is
    // checked for below.
    EXPECT_EQ(zedu.color, std::optional<qint64>(4280191205LL));
    EXPECT_EQ(zedu.notes, QStringLiteral("Nordbezirk\nmontags"));
    // Reads the column itself, without the service's conversion. A value squeezed into signed 32
    // bits would come back as -14776091 and fail the check.
    const QVariant raw = await(h.database()->run([id = zedu.id](Connection& c) {
        return c.query("SELECT color FROM delegates WHERE id = ?", { id }).rows.at(0).at(0);
    }));
    EXPECT_EQ(raw.toLongLong(), 4280191205LL);

    ASSERT_TRUE(test::processEventsUntil([&] { return screen->rows().size() == 2; }));
    EXPECT_EQ(rowNames(screen), (QStringList { "Import", "Zedu" }));
    EXPECT_EQ(screen->rows()[1]->findChild<QLabel*>("avatar")->property("colour").value<QColor>(), QColor(0x1E, 0x88, 0xE5));

    // Editing marks the stored colour; a colour from outside the eight marks none and stays.
    auto* editZedu = screen->rows()[1]->findChild<QToolButton*>("edit");
    QTest::mouseClick(editZedu, Qt::LeftButton);
    DelegateEditorDialog* edit = ScreenHarness::waitForDialog<DelegateEditorDialog>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->windowTitle(), "Delegierten bearbeiten");
    EXPECT_EQ(edit->confirmButton()->text(), "Speichern");
    EXPECT_EQ(edit->nameField()->text(), "Zedu");
    EXPECT_TRUE(edit->swatches()[1]->isChosen());
    // Closes without saving. The wait that follows makes sure the next waitForDialog cannot pick
    // up this dialog.
    edit->reject();
    ASSERT_TRUE(test::processEventsUntil([] { return ScreenHarness::noDialog<DelegateEditorDialog>(); }));

    QTest::mouseClick(screen->rows()[0]->findChild<QToolButton*>("edit"), Qt::LeftButton);
    edit = ScreenHarness::waitForDialog<DelegateEditorDialog>();
    ASSERT_NE(edit, nullptr);
    for (auto* swatch : edit->swatches())
        EXPECT_FALSE(swatch->isChosen());
    EXPECT_EQ(edit->notesField()->toPlainText(), "aus Datei");
    edit->nameField()->setText("Aaron ");
    edit->notesField()->clear();
    QTest::mouseClick(edit->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([] { return ScreenHarness::noDialog<DelegateEditorDialog>(); }));
    const DelegateData renamed = stored(h, "og").first();
    // The same id shows that editing updates the existing delegate instead of replacing it with a
    // new one.
    EXPECT_EQ(renamed.id, foreign.id);
    EXPECT_EQ(renamed.name, "Aaron");
    EXPECT_FALSE(renamed.notes.has_value());
    EXPECT_EQ(renamed.color, std::optional<qint64>(0xFF123456LL));
    EXPECT_TRUE(test::processEventsUntil([&] { return rowNames(screen) == QStringList({ "Aaron", "Zedu" }); }));
}

TEST(DelegatesManagementScreen, DeletingNamesTheCountAndFreesTheMembers)
{
    ScreenHarness h("delegates-delete");
    DelegateService service(h.database());
    const qint64 busy = await(service.createDelegate("Bernd", "og", std::nullopt)).id;
    await(service.createDelegate("Anna", "og", std::nullopt));
    for (const char* m : { "1", "2", "3" })
        await(service.assignDelegate(m, busy, "og"));
    // Member 1 is also assigned in the other mode. The confirmation still says 3, not 4, since it
    // counts only the mode on display, yet deleting must clear this assignment too.
    await(service.assignDelegate("1", busy, "lf"));
    auto* screen = openScreen(h, "list");
    // The size test comes first so that rows()[1] is not read too early. Bernd was created first
    // but sits in row 1, because rows are sorted by name.
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->rows().size() == 2 && rowText(screen->rows()[1], "count") == "3 Mitglieder zugewiesen"; }));
    EXPECT_EQ(rowText(screen->rows()[0], "count"), "0 Mitglieder zugewiesen");

    // The wording has three cases: 0 drops the second sentence, 1 uses the singular, and the
    // dialog below covers the plural with 3.
    EXPECT_EQ(DelegatesManagementScreen::deleteText("Anna", 0), "Anna wird gelöscht.");
    EXPECT_EQ(DelegatesManagementScreen::deleteText("Anna", 1),
              "Anna wird gelöscht. Die Zuweisung von 1 Mitglied wird aufgehoben.");
    EXPECT_EQ(DelegatesManagementScreen::countText(1), "1 Mitglied zugewiesen");

    QTest::mouseClick(screen->rows()[1]->findChild<QToolButton*>("delete"), Qt::LeftButton);
    auto* confirm = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), "Delegierten löschen?");
    EXPECT_EQ(confirm->findChild<QLabel*>("text")->text(),
              "Bernd wird gelöscht. Die Zuweisung von 3 Mitgliedern wird aufgehoben.");
    QTest::mouseClick(confirm->yesButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([] { return ScreenHarness::noDialog<ConfirmDialog>(); }));
    EXPECT_TRUE(test::processEventsUntil([&] { return rowNames(screen) == QStringList { "Anna" }; }));
    // Empty although Anna still exists: a delegate without members has no entry in the counts.
    EXPECT_TRUE(await(service.getDelegateMemberCounts("og")).isEmpty());
    EXPECT_TRUE(await(service.getDelegateMemberCounts("lf")).isEmpty());
    // Deleting a delegate removes the assignments only; the three members keep their phone list
    // entries.
    EXPECT_EQ(await(PhoneListService(h.database()).getAllEntries("og")).size(), 3);
}

TEST(DelegatesManagementScreen, ListsAndAddsInTheActiveMode)
{
    ScreenHarness h("delegates-mode");
    DelegateService service(h.database());
    await(service.createDelegate("OG-Delegierte", "og", std::nullopt));
    // Awaited before the screen opens, so its first load already uses "lf". Reaching "empty" while
    // an "og" delegate exists proves the filtering.
    await(h.container().notifier(activeViewProvider).setActiveView("lf"));
    auto* screen = openScreen(h, "empty");
    DelegateEditorDialog* add = openAdd(screen);
    add->nameField()->setText("Wahlbetrieb");
    QTest::mouseClick(add->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->stateName() == "list"; }));
    EXPECT_EQ(rowNames(screen), QStringList { "Wahlbetrieb" });
    ASSERT_EQ(stored(h, "lf").size(), 1);

    // Switching the mode shows the other mode's delegates without any refresh.
    h.container().notifier(activeViewProvider).setActiveView("og");
    EXPECT_TRUE(test::processEventsUntil([&] { return rowNames(screen) == QStringList { "OG-Delegierte" }; }));
}

TEST(DelegatesManagementScreen, AFailedWriteKeepsTheDialogOpenAndSaysWhy)
{
    ScreenHarness h("delegates-fail");
    auto* screen = openScreen(h, "empty");
    DelegateEditorDialog* add = openAdd(screen);
    add->nameField()->setText("Vada");
    // Closed only now, since the screen had to load and reach "empty" with a working database.
    h.database()->close(); // every later write fails
    QTest::mouseClick(add->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] {
        const QStringList shown = h.messages();
        // The emptiness check guards last(), which must not be called on an empty list.
        return !shown.isEmpty() && shown.last().startsWith("Fehler: ");
    }));
    EXPECT_TRUE(add->isVisible());
    // The button has to be usable again after the failure, so the typed input can be submitted
    // once more.
    EXPECT_TRUE(add->confirmButton()->isEnabled());
    EXPECT_EQ(screen->stateName(), "empty");
}
