/*
 * Drives the delegation export and import screens the way a user would and checks what they show,
 * store and write. A test builds a ScreenHarness, puts delegates or members into its database
 * where it needs them, pushes a screen and waits for a state to appear, because loading and saving
 * run asynchronously. The import tests get most of their input from callList, which runs the real
 * exporter, so both directions are held to one format. File dialogs are answered by a FakePlatform
 * set up before the save starts. Where the app asks in a dialog of its own, the returned future is
 * awaited after the dialog has been answered.
 */
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "data/database/settings_access.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/phone_list_providers.h"
#include "domain/services/delegate_service.h"
#include "domain/services/delegation_export_service.h"
#include "domain/services/phone_list_service.h"
#include "fake_platform.h"
#include "formats/xlsx/xlsx_writer.h"
#include "member_fixtures.h"
#include "presentation/phone_list/delegation_export_screen.h"
#include "presentation/phone_list/delegation_import_screen.h"
#include "presentation/phone_list/phone_list_screen.h"
#include "presentation/phone_list/widgets/delegation_transfer_dialogs.h"
#include "presentation/phone_list/widgets/imported_member_model.h"
#include "presentation/phone_list/widgets/imported_member_sheet.h"
#include "accessibility_probe.h"
#include "python_tools.h"
#include "screen_harness.h"

#include <QAccessibleActionInterface>
#include <QListView>
#include <QTest>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace velun;
using namespace Qt::StringLiterals;
using test::await;
using test::ScreenHarness;
using Json = nlohmann::ordered_json;

namespace {

// Writes members straight into the database, with their numbers as ids. The surname is padded to
// two digits so that text order and number order agree up to 99: member 1 becomes Nachname01,
// Vorname1. callList builds the same names and ids, so a list made there meets these members on
// transfer.
void addMembers(ScreenHarness& h, int count, int first = 1)
{
    QList<MembersCompanion> rows;
    for (int i = first; i < first + count; ++i)
        rows << test::memberRow(QString::number(i), u"Vorname%1"_s.arg(i), u"Nachname%1"_s.arg(i, 2, 10, QChar(u'0')));
    test::insertMembers(*h.database(), rows);
}

// Reads the saved import list back from the settings, not from the screen. With nothing stored it
// gives an empty string, so a poll with contains() simply stays false until the first save has
// arrived.
QString importState(ScreenHarness& h)
{
    return await(h.database()->getSettings()).delegationImportState.value_or(QString());
}

// A call list as the export writes it, for members first..first+count-1.
QByteArray callList(const QString& delegate, int count, int first = 1)
{
    QList<MemberData> members;
    for (int i = first; i < first + count; ++i) {
        MemberData m;
        m.memberId = QString::number(i);
        m.lastName = u"Nachname%1"_s.arg(i, 2, 10, QChar(u'0'));
        m.firstName = u"Vorname%1"_s.arg(i);
        // Odd numbers belong to Nord-Süd, even ones to West. Of members 1 to 6 that makes 1, 3 and
        // 5, the three rows the search test expects.
        m.ogName = i % 2 ? u"Nord-Süd"_s : u"West"_s;
        members << m;
    }
    DelegateData d;
    d.name = delegate;
    // Larger than a signed 32-bit integer can hold, hence the LL suffix; the import test compares
    // the stored colour with this same number, so a narrowing on the way would show.
    d.color = 4280191205LL;
    return await(DelegationExportService().exportAsJson(
        {}, d, u"OG Mitte"_s, {DelegationExportField::name, DelegationExportField::ogName}, members));
}

// Opens the import screen and waits until it has read back a list saved earlier. Without that wait
// a check of isListOpen() could run before the restore and see a closed list although one is
// stored.
DelegationImportScreen* openImport(ScreenHarness& h)
{
    auto* s = h.push(new DelegationImportScreen(h.container()));
    await(s->restored());
    return s;
}

// A click flips a box, so a box that is already ticked is left alone; the result is ticked
// whatever the starting state was.
void clickTrue(QCheckBox* box)
{
    if (!box->isChecked())
        box->click();
}

} // namespace

// Walks one form through its states. The export button needs at least one delegate and at least
// one format, and each of the two conditions is taken away on its own: no delegate at the start,
// no format at the end.
TEST(DelegationExportScreen, ChoicesDecideWhatCanBeExported)
{
    ScreenHarness h("delegation-export-choice");
    DelegateService delegates(h.database());
    for (const char* name : {"Anna", "Bernd", "Carla"})
        await(delegates.createDelegate(QString::fromUtf8(name), u"og"_s, std::nullopt));
    auto* s = h.push(new DelegationExportScreen(h.container()));
    // The form replaces the loading state once the delegates have been read. This is an ASSERT
    // because the checks below index into the delegate boxes.
    ASSERT_TRUE(test::processEventsUntil([&] { return s->stateName() == u"form"_s; }));
    EXPECT_EQ(s->appBar()->title(), u"Delegation exportieren"_s);
    EXPECT_EQ(s->chosenFields(), QList({DelegationExportField::name, DelegationExportField::mobile,
        DelegationExportField::landline}));
    // The name cannot be taken out of the export: its box is disabled, so chosenFields() keeps it
    // in front through the changes below.
    EXPECT_FALSE(s->fieldCheckBox(DelegationExportField::name)->isEnabled());
    EXPECT_FALSE(s->exportButton()->isEnabled()); // no delegate yet
    ASSERT_EQ(s->delegateCheckBoxes().size(), 3);
    EXPECT_TRUE(s->delegateCheckBoxes()[2]->isVisible());

    s->delegateCheckBoxes()[0]->click();
    EXPECT_EQ(s->allCheckBox()->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(s->exportButton()->isEnabled());
    EXPECT_FALSE(s->fileCountNote()->isVisible()); // one delegate: no note
    // From the mixed state, with one of three ticked, a click must go on to all, not to none.
    s->allCheckBox()->click();
    EXPECT_EQ(s->allCheckBox()->checkState(), Qt::Checked);
    s->pdfCheckBox()->click();
    // Only PDF was clicked, so JSON was ticked from the start: 3 delegates times 2 formats gives 6
    // files.
    EXPECT_EQ(s->fileCountNote()->text(),
        u"Es wird eine Datei pro Delegiertem erstellt (3 Delegierte × JSON + PDF = 6 Dateien)"_s);
    // From fully ticked the click leads to none. The next one ticks all again, so that at the end
    // of the test a lack of delegates cannot be what disables the button.
    s->allCheckBox()->click();
    EXPECT_EQ(s->allCheckBox()->checkState(), Qt::Unchecked);
    s->allCheckBox()->click();

    // Unticking and ticking again moves a field to the end.
    s->fieldCheckBox(DelegationExportField::mobile)->click();
    s->fieldCheckBox(DelegationExportField::mobile)->click();
    EXPECT_EQ(s->chosenFields(), QList({DelegationExportField::name, DelegationExportField::landline,
        DelegationExportField::mobile}));
    // JSON is on from the start and PDF since the click above, so these two clicks switch both off
    // while all three delegates stay chosen.
    s->jsonCheckBox()->click();
    s->pdfCheckBox()->click();
    EXPECT_FALSE(s->exportButton()->isEnabled()); // no format left
}

// Repeats the choices without a mouse. Qt's stock toggle action calls toggle(), which emits
// toggled but not clicked, so a form that listened to clicked alone would show a tick and not
// count it. The Space key is tried as a second way in.
TEST(DelegationExportScreen, BoxesTickedByAssistiveToolsOrKeyboardDecideTheExport)
{
    ScreenHarness h("delegation-export-toggle");
    DelegateService delegates(h.database());
    const qint64 anna = await(delegates.createDelegate(u"Anna"_s, u"og"_s, std::nullopt)).id;
    await(delegates.createDelegate(u"Bernd"_s, u"og"_s, std::nullopt));
    auto* s = h.push(new DelegationExportScreen(h.container()));
    ASSERT_TRUE(test::processEventsUntil([&] { return s->stateName() == u"form"_s; }));
    const auto toggle = [](QWidget* w) { return test::doAccessibleAction(w, QAccessibleActionInterface::toggleAction()); };
    ASSERT_EQ(s->delegateCheckBoxes().size(), 2);
    EXPECT_EQ(test::accessibleNameOf(s->delegateCheckBoxes()[0]), u"Anna"_s);
    EXPECT_FALSE(s->exportButton()->isEnabled());

    // A delegate ticked through the accessible action counts as chosen.
    ASSERT_TRUE(toggle(s->delegateCheckBoxes()[0]));
    EXPECT_TRUE(s->exportButton()->isEnabled());
    EXPECT_EQ(s->allCheckBox()->checkState(), Qt::PartiallyChecked);

    // "Alle auswählen" chooses all, then none, never the mixed state.
    ASSERT_TRUE(toggle(s->allCheckBox()));
    EXPECT_EQ(s->allCheckBox()->checkState(), Qt::Checked);
    EXPECT_TRUE(s->delegateCheckBoxes()[1]->isChecked());
    // The key event acts as it would for a user tabbing to the box. All delegates are ticked at
    // this point, so Space must lead to none and disable the export again.
    s->allCheckBox()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(s->allCheckBox(), Qt::Key_Space);
    EXPECT_EQ(s->allCheckBox()->checkState(), Qt::Unchecked);
    EXPECT_FALSE(s->exportButton()->isEnabled());

    // Ticking Bernd again takes the delegates out of the question: from here on the button follows
    // the formats. JSON off leaves no format, Excel on brings one back.
    ASSERT_TRUE(toggle(s->delegateCheckBoxes()[1]));
    ASSERT_TRUE(toggle(s->fieldCheckBox(DelegationExportField::mobile)));
    EXPECT_EQ(s->chosenFields(), QList({DelegationExportField::name, DelegationExportField::landline}));
    ASSERT_TRUE(toggle(s->jsonCheckBox()));
    EXPECT_FALSE(s->exportButton()->isEnabled()); // no format left
    ASSERT_TRUE(toggle(s->excelCheckBox()));
    EXPECT_TRUE(s->exportButton()->isEnabled());

    // A refresh of the delegates keeps the rows (and the choice) of those that stay.
    QCheckBox* bernd = s->delegateCheckBoxes()[1];
    // The rename goes through the test's own service and the provider is then refreshed by hand.
    // Comparing the box pointer afterwards shows that Bernd's row was kept and not rebuilt with a
    // copied tick; a rebuilt row would also lose the keyboard focus.
    await(delegates.updateDelegate(anna, u"Anja"_s, std::nullopt, std::nullopt));
    h.container().refresh(delegatesProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return test::accessibleNameOf(s->delegateCheckBoxes()[0]) == u"Anja"_s; }));
    EXPECT_EQ(s->delegateCheckBoxes()[1], bernd);
    EXPECT_TRUE(bernd->isChecked());
    EXPECT_TRUE(s->exportButton()->isEnabled());
}

// A click on a row's text ticks its box as a click on the box does: a delegate's name, note and
// badge, "Alle auswählen", a field, a format's title and its subtitle.
TEST(DelegationExportScreen, AClickOnARowsTextTicksItsBox)
{
    ScreenHarness h("delegation-export-rows");
    DelegateService delegates(h.database());
    await(delegates.createDelegate(u"Anna"_s, u"og"_s, std::nullopt, u"Frühschicht"_s));
    await(delegates.createDelegate(u"Bernd"_s, u"og"_s, std::nullopt));
    auto* s = h.push(new DelegationExportScreen(h.container()));
    ASSERT_TRUE(test::processEventsUntil([&] { return s->stateName() == u"form"_s && s->delegateCheckBoxes().size() == 2; }));
    // Looks up the label by object name inside the row that holds the box, then clicks 4 pixels
    // from its left edge. A label can be stretched far wider than its text, so its centre might
    // lie on empty space.
    const auto click = [](QCheckBox* box, const char* part) {
        auto* label = box->parentWidget()->findChild<QLabel*>(QString::fromLatin1(part));
        ASSERT_NE(label, nullptr) << part;
        ASSERT_TRUE(label->isVisible()) << part;
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(4, label->height() / 2));
    };
    QCheckBox* annaBox = s->delegateCheckBoxes()[0];

    click(annaBox, "title");
    EXPECT_TRUE(annaBox->isChecked());
    EXPECT_EQ(s->allCheckBox()->checkState(), Qt::PartiallyChecked);
    // A click on the text hands the focus to the box just as a click on the box would, so Space
    // can go on from there.
    EXPECT_TRUE(annaBox->hasFocus());
    click(annaBox, "subtitle");
    EXPECT_FALSE(annaBox->isChecked());
    click(annaBox, "badge");
    EXPECT_TRUE(annaBox->isChecked());

    // Anna alone is ticked here, so the row starts in the mixed state: the first click ticks
    // everybody, the second nobody.
    click(s->allCheckBox(), "title");
    EXPECT_EQ(s->allCheckBox()->checkState(), Qt::Checked);
    EXPECT_TRUE(s->delegateCheckBoxes()[1]->isChecked());
    click(s->allCheckBox(), "title");
    EXPECT_EQ(s->allCheckBox()->checkState(), Qt::Unchecked);
    EXPECT_FALSE(annaBox->isChecked());

    // The address is appended behind the three default fields, since the order of ticking is the
    // order of export. The name's box is disabled, so a click on its text must not get round that
    // and untick it.
    click(s->fieldCheckBox(DelegationExportField::address), "title");
    click(s->fieldCheckBox(DelegationExportField::name), "title"); // stays ticked
    EXPECT_EQ(s->chosenFields(), QList({DelegationExportField::name, DelegationExportField::mobile,
        DelegationExportField::landline, DelegationExportField::address}));

    click(s->excelCheckBox(), "title");
    EXPECT_TRUE(s->excelCheckBox()->isChecked());
    click(s->excelCheckBox(), "subtitle");
    EXPECT_FALSE(s->excelCheckBox()->isChecked());
    click(s->pdfCheckBox(), "subtitle");
    EXPECT_TRUE(s->pdfCheckBox()->isChecked());
    // The box itself still ticks once a click.
    QTest::mouseClick(s->jsonCheckBox(), Qt::LeftButton);
    // JSON starts ticked, so one click must leave it off. If the row handled the same click as
    // well, the box would flip twice and end up ticked.
    EXPECT_FALSE(s->jsonCheckBox()->isChecked());
}

// Runs the export for two delegates of whom one has members, then once more with no answers left
// for the save dialog. Anna holds members 1 and 3, Bernd none, so a single file is asked for and
// Bernd is reported as skipped.
TEST(DelegationExportScreen, WritesOneFilePerDelegateAndSkipsThoseWithoutMembers)
{
    ScreenHarness h("delegation-export-run");
    test::FakePlatform platform;
    addMembers(h, 3);
    DelegateService delegates(h.database());
    const DelegateData anna = await(delegates.createDelegate(u"Anna Ärger"_s, u"og"_s, std::nullopt));
    await(delegates.createDelegate(u"Bernd"_s, u"og"_s, std::nullopt));
    await(delegates.assignDelegate(u"1"_s, anna.id, u"og"_s));
    await(delegates.assignDelegate(u"3"_s, anna.id, u"og"_s));
    const QString out = test::freshDir(u"delegation-export-out"_s) + u"/liste.json"_s;
    // One answer for one expected dialog; the count of saveRequests below confirms that Bernd
    // caused none.
    platform.filePicker->saveAnswers = {out};

    auto* s = h.push(new DelegationExportScreen(h.container()));
    ASSERT_TRUE(test::processEventsUntil([&] { return s->stateName() == u"form"_s; }));
    s->allCheckBox()->click();
    // Two clicks move the mobile number behind the landline, which gives the file a field order
    // that differs from the default one.
    s->fieldCheckBox(DelegationExportField::mobile)->click();
    s->fieldCheckBox(DelegationExportField::mobile)->click();
    // Straight after opening: the member cells may still be loading, and the run waits for them.
    await(s->runExport(await(delegates.getAllDelegates(u"og"_s))));
    EXPECT_TRUE(h.messages().contains(u"Bernd: Keine Mitglieder zugewiesen – übersprungen."_s));
    EXPECT_TRUE(h.messages().contains(u"1 Datei erfolgreich exportiert."_s));
    ASSERT_EQ(platform.filePicker->saveRequests.size(), 1);
    // The suggested name carries the mode, the delegate and today's date. The space and the Ä of
    // "Anna Ärger" each turn into an underscore, which is why two of them stand in a row.
    EXPECT_EQ(platform.filePicker->saveRequests[0].fileName,
        u"delegation_og_Anna__rger_"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u".json"_s);

    const Json file = Json::parse(test::readFile(out).toStdString());
    EXPECT_EQ(file["exportedBy"], "Velun Manager"); // no group name set
    // The fields list follows the order of ticking, so landline comes before mobile here.
    EXPECT_EQ(file["fields"], Json::parse(R"(["name","landline","mobile"])"));
    ASSERT_EQ(file["members"].size(), 2u);
    EXPECT_EQ(file["members"][1]["memberId"], "3");
    // Member keys keep the declaration order.
    QStringList keys;
    // Although landline was chosen first, mobile precedes it in each member. The check depends on
    // Json being ordered_json: the plain json type sorts its keys by name and would hide the order
    // in the file.
    for (const auto& [key, value] : file["members"][0].items())
        keys << QString::fromStdString(key);
    EXPECT_EQ(keys, QStringList({u"memberId"_s, u"lastName"_s, u"firstName"_s, u"mobile"_s, u"landline"_s}));
    EXPECT_FALSE(s->isBusy());

    // Cancelling every save dialog ends without a closing message.
    h.messages();
    platform.filePicker->saveAnswers.clear();
    // Remembers how many messages there are so far, so that the comparison below sees only those
    // of the second run.
    const int before = int(h.messages().size());
    await(s->runExport(await(delegates.getAllDelegates(u"og"_s))));
    // Gives a late closing message time to turn up; comparing at once could pass merely because it
    // had not been shown yet. Bernd's notice comes in both runs, as it does not depend on a save
    // dialog.
    ScreenHarness::settle();
    const QStringList after = h.messages().mid(before);
    EXPECT_EQ(after, QStringList({u"Bernd: Keine Mitglieder zugewiesen – übersprungen."_s}));
}

// With no delegate to choose there is nothing the form could export, so the screen ends in its
// empty state with a button that leads back.
TEST(DelegationExportScreen, WithoutDelegatesOffersTheWayBack)
{
    ScreenHarness h("delegation-export-empty");
    auto* s = h.push(new DelegationExportScreen(h.container()));
    ASSERT_TRUE(test::processEventsUntil([&] { return s->stateName() == u"empty"_s; }));
    EXPECT_EQ(s->backButton()->text(), u"Zurück"_s);
}

// Follows one list through its life: opened, marked, saved, restored by a new screen, replaced by
// newer files and finally opened in the other mode. The steps build on each other's marks, so
// their order matters.
TEST(DelegationImportScreen, OpensMarksAndCarriesMarksOver)
{
    ScreenHarness h("delegation-import-open");
    // An og delegate VADA exists; the lf mode has none.
    DelegateService delegates(h.database());
    await(delegates.createDelegate(u"VADA"_s, u"og"_s, std::nullopt));
    {
        auto* s = openImport(h);
        EXPECT_FALSE(s->isListOpen());
        EXPECT_EQ(s->appBar()->title(), u"Delegation importieren"_s);
        // The file says "Vada " with a trailing blank, the database VADA. The two are matched
        // without regard to case or outer blanks, so the number of delegates stays at 1, while the
        // title shows the name just as the file has it.
        await(s->openFile(u"liste.json"_s, callList(u"Vada "_s, 6)));
        ASSERT_TRUE(s->isListOpen());
        EXPECT_TRUE(h.messages().isEmpty()); // the delegate exists (in any case), first list: no message
        EXPECT_EQ(await(delegates.getAllDelegates(u"og"_s)).size(), 1);
        EXPECT_EQ(s->appBar()->title(), u"Anrufliste: Vada "_s);
        EXPECT_EQ(s->fromLabel()->text(), u"Von: OG Mitte"_s);
        EXPECT_TRUE(s->exportedLabel()->text().startsWith(u"Exportiert: "_s));

        // Entries 0 to 2 become reached, 3 and 4 not reached, and 5 stays open, hence the counts
        // 6, 3 and 2. Entry 4 is marked both ways in turn because an entry never holds both marks.
        for (int i : {0, 1, 2})
            s->mark(i, true);
        s->mark(3, false);
        s->mark(4, true);
        s->mark(4, false); // the other mark replaces it
        EXPECT_EQ(s->chipTexts(), QStringList({u"6 Gesamt"_s, u"3 erreicht"_s, u"2 nicht erreicht"_s}));

        // Capital letters are used on purpose: the search must find Nord-Süd regardless of case,
        // the umlaut included. Members 1, 3 and 5 match.
        s->searchField()->setText(u"SÜD"_s);
        EXPECT_EQ(s->model()->rowCount(), 3);
        EXPECT_EQ(s->chipTexts()[0], u"6 Gesamt"_s); // counts cover the whole list
        // Saving runs in the background. The screen is left only after the marks have reached the
        // settings, otherwise the restore below could find an older state.
        ASSERT_TRUE(test::processEventsUntil([&] { return importState(h).contains(u"\"notReached\":true"_s); }));
    }
    // Leaves the first screen, so that the next openImport builds a new one that has to take its
    // marks from the settings.
    h.navigator()->popToRoot();
    ScreenHarness::settle();

    // A restart finds the list with its marks.
    auto* s = openImport(h);
    ASSERT_TRUE(s->isListOpen());
    EXPECT_EQ(s->chipTexts(), QStringList({u"6 Gesamt"_s, u"3 erreicht"_s, u"2 nicht erreicht"_s}));

    // The new file carries no marks; the 3 reached and 2 not reached come from the open list,
    // matched by member: 5 in all.
    await(s->openFile(u"liste.json"_s, callList(u"Vada"_s, 6)));
    EXPECT_EQ(h.messages().last(), u"5 Markierungen übernommen"_s);
    // The file now covers members 2 to 7. Member 1 takes its reached mark along, so 5 marks become
    // 4 and the reached count falls from 3 to 2; member 7 arrives without a mark.
    await(s->openFile(u"liste.json"_s, callList(u"Vada"_s, 6, 2))); // member 1 gone, member 7 new
    EXPECT_EQ(h.messages().last(), u"4 Markierungen übernommen · 1 neu · 1 entfernt"_s);
    EXPECT_EQ(s->chipTexts(), QStringList({u"6 Gesamt"_s, u"2 erreicht"_s, u"2 nicht erreicht"_s}));

    // In the other mode the name is unknown: the delegate is made, trimmed, with the file's colour.
    await(h.container().notifier(activeViewProvider).setActiveView(u"lf"_s));
    // The VADA from the start of the test belongs to og and does not count for lf, so this time a
    // delegate is created. The stored name has lost the trailing blank that the file carries.
    await(s->openFile(u"liste.json"_s, callList(u"Vada "_s, 6, 2)));
    EXPECT_EQ(h.messages().last(), u"Delegierter \"Vada\" wurde angelegt"_s);
    const QList<DelegateData> lf = await(delegates.getAllDelegates(u"lf"_s));
    ASSERT_EQ(lf.size(), 1);
    EXPECT_EQ(lf[0].name, u"Vada"_s);
    EXPECT_EQ(lf[0].color, 4280191205LL);
}

// Opens a good list, marks an entry and then offers files that must be turned down. The cases
// share one screen, and after each the three entries and the mark are checked, so a case that
// damages the list is named by its own failure output.
TEST(DelegationImportScreen, RefusedFilesChangeNothing)
{
    ScreenHarness h("delegation-import-refused");
    auto* s = openImport(h);
    await(s->openFile(u"liste.json"_s, callList(u"Vada"_s, 3)));
    s->mark(0, true);
    // The snapshot is taken after the mark has been stored. A save still on its way would change
    // the settings later and make the final comparison fail for the wrong reason.
    ASSERT_TRUE(test::processEventsUntil([&] { return importState(h).contains(u"\"reached\":true"_s); }));
    const QString state = importState(h);
    const int delegates = int(await(DelegateService(h.database()).getAllDelegates(u"og"_s)).size());

    XlsxWriter oneRow;
    oneRow.addSheet(u"Anrufliste"_s);
    // A heading and no data row: a valid workbook that still holds nothing to import, which has a
    // message of its own.
    oneRow.appendRow({u"MitgliedsID"_s});
    const QString invalid = u"Ungültige Datei. Bitte eine Delegation-JSON- oder Excel-Datei wählen."_s;
    struct Case {
        QString name;
        QByteArray bytes;
        QString message;
    };
    // The cases fail at different depths. The first is no JSON, the second has its version as text
    // instead of the number 1, the third is a result file and not a call list. The fourth passes
    // these checks and fails at a member whose "reached" is a string; its delegate "Neu" must not
    // be created. The last looks like a zip by its first two letters and breaks on reading, so
    // just the start of its message is fixed, marked by an empty expectation.
    const QList<Case> cases{
        {u"a.json"_s, "kein JSON", invalid},
        {u"a.json"_s, R"({"version":"1","delegate":{},"members":[]})", invalid},
        {u"ergebnis.json"_s,
            DelegationExportService::buildResultJson(s->list(), QDateTime::currentDateTime()), invalid},
        {u"a.json"_s, R"({"version":1,"delegate":{"name":"Neu"},"members":[{"reached":"ja"}]})",
            u"Fehler beim Öffnen: Ungültiger Wert für „reached“ in der Datei."_s},
        {u"a.xlsx"_s, oneRow.toBytes(), u"Keine Daten in der Excel-Datei gefunden."_s},
        {u"a.xlsx"_s, "PK kaputt", QString()},
    };
    for (const Case& c : cases) {
        await(s->openFile(c.name, c.bytes));
        // value() gives an empty string when there is no message yet, at index -1, where
        // operator[] would be out of range.
        const QString shown = h.messages().value(h.messages().size() - 1);
        if (c.message.isEmpty())
            EXPECT_TRUE(shown.startsWith(u"Fehler beim Öffnen: "_s)) << shown.toStdString();
        else
            EXPECT_EQ(shown, c.message);
        EXPECT_EQ(s->model()->entries().size(), 3) << c.name.toStdString();
        EXPECT_TRUE(s->model()->entries()[0].reached);
    }
    // Lets a save that one of the refused files might have started come through before the
    // settings are compared with the snapshot.
    ScreenHarness::settle();
    EXPECT_EQ(importState(h), state);
    EXPECT_EQ(await(DelegateService(h.database()).getAllDelegates(u"og"_s)).size(), delegates);
}

// Uses a hand-written file with gaps. A null delegate name leaves the title empty after the colon,
// and the landline is shown because the mobile number is null.
TEST(DelegationImportScreen, DetailsSheetMarksAnEntry)
{
    ScreenHarness h("delegation-import-sheet");
    auto* s = openImport(h);
    const QByteArray file = R"({"version":1,"delegate":{"name":null},"members":[
        {"memberId":"1","lastName":"Berg","landline":"030 1","mobile":null,"ogName":"","company":"Werk","location":"Nord","callNotes":["a"]}]})";
    await(s->openFile(u"liste.json"_s, file));
    EXPECT_EQ(s->appBar()->title(), u"Anrufliste: "_s);
    EXPECT_EQ(s->model()->index(0).data(ImportedMemberModel::PhoneRole).toString(), u"030 1"_s);
    ImportedMemberSheet* sheet = s->showDetails(0);
    ASSERT_NE(sheet, nullptr);
    // Fields that are null or empty get no row: neither the mobile number nor the og name is
    // listed, and the location has no label of its own.
    EXPECT_EQ(sheet->rowLabels(), QStringList({u"Festnetz"_s, u"Betrieb"_s}));
    sheet->notReachedButton()->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return s->model()->entries()[0].notReached; }));
    EXPECT_FALSE(s->model()->entries()[0].reached);
}

// As a screen reader user works through the list: it is named, its rows read like the phone
// list's cards, Return, Space and the row's action open the entry's sheet, which is named after
// the entry, and a mark is heard as the row's new name.
TEST(DelegationImportScreen, EntriesReadLikeTheirCardsAndOpenByKeyboard)
{
    ScreenHarness h("delegation-import-keyboard");
    // Created before the screen opens, so that it is already listening when the rows change their
    // names.
    test::ScreenReader reader;
    auto* s = openImport(h);
    const QByteArray file = R"({"version":1,"delegate":{"name":"Vada"},"members":[
        {"memberId":"1","lastName":"Neuname","firstName":"Anna","mobile":"0171 2000","landline":null,"ogName":null},
        {"memberId":"2","lastName":"Altname","firstName":"Bert","mobile":"","landline":"030 1","ogName":"OG Süd"},
        {"memberId":"3","lastName":"Ohne","firstName":"Nummer","mobile":null,"landline":null,"ogName":""}]})";
    await(s->openFile(u"liste.json"_s, file));
    QAccessibleInterface* list = test::accessible(s->listView());
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), u"Anrufliste"_s);
    // One marked entry is enough to show that the state is part of the name; the other two still
    // read "nicht angerufen".
    s->mark(2, false);
    const auto rows = [&] {
        QStringList out;
        for (int i = 0; i < list->childCount(); ++i)
            out << list->child(i)->text(QAccessible::Name);
        return out;
    };
    // Each name is put together from what the entry has. Bert's empty mobile number gives way to
    // his landline, the third entry has neither and says so, and the OG part is left out when it
    // is null or empty.
    EXPECT_EQ(rows(), QStringList({u"Neuname, Anna, 0171 2000, nicht angerufen"_s,
                          u"Altname, Bert, 030 1, OG: OG Süd, nicht angerufen"_s, u"Ohne, Nummer, Keine Nummer, nicht erreicht"_s}));
    EXPECT_EQ(test::accessibilityProblems(s), QStringList());

    struct Case {
        const char* how;
        std::function<void()> open;
        bool reached;
        QString heard;
    };
    // The marks alternate between reached and not reached, so each case changes the first row's
    // name and has something to be heard. The cases therefore depend on their order.
    const Case cases[] = {
        {"Return", [&] { QTest::keyClick(s->listView(), Qt::Key_Return); }, true, u"Neuname, Anna, 0171 2000, erreicht"_s},
        {"Space", [&] { QTest::keyClick(s->listView(), Qt::Key_Space); }, false,
            u"Neuname, Anna, 0171 2000, nicht erreicht"_s},
        {"the row's action", [&] { list->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); },
            true, u"Neuname, Anna, 0171 2000, erreicht"_s},
    };
    // Key events need an active window, the focus on the list and a current row; Return and Space
    // act on the current entry, which is row 0 in each round.
    h.window()->activateWindow();
    s->listView()->setFocus(Qt::TabFocusReason);
    s->listView()->setCurrentIndex(s->model()->index(0));
    for (const Case& c : cases) {
        c.open();
        auto* sheet = ScreenHarness::waitForDialog<ImportedMemberSheet>();
        ASSERT_NE(sheet, nullptr) << c.how;
        EXPECT_EQ(sheet->windowTitle(), u"Neuname, Anna"_s) << c.how;
        // Taken just before the click, so that names announced while the sheet was opening do not
        // count.
        const int mark = reader.mark();
        (c.reached ? sheet->reachedButton() : sheet->notReachedButton())->click();
        ASSERT_TRUE(test::processEventsUntil([&] { return !sheet->isVisible(); })) << c.how;
        QStringList named;
        QApplication::processEvents();
        // Other widgets may announce changes too, so the filter keeps name changes of list items.
        // Exactly one must remain: a second would make the reader speak twice for one mark.
        for (const test::Heard& heard : reader.heardSince(mark)) {
            if (heard.type == QAccessible::NameChanged && heard.role == QAccessible::ListItem)
                named << heard.name;
        }
        EXPECT_EQ(named, QStringList { c.heard }) << c.how;
        ScreenHarness::settle();
    }
}

// Marks one of three entries and sends the result back through the confirmation and the save
// dialog, then reads the written file.
TEST(DelegationImportScreen, ResultFileHoldsTheMarks)
{
    ScreenHarness h("delegation-import-result");
    test::FakePlatform platform;
    const QString out = test::freshDir(u"delegation-result"_s) + u"/ergebnis.json"_s;
    platform.filePicker->saveAnswers = {out};
    auto* s = openImport(h);
    await(s->openFile(u"liste.json"_s, callList(u"Vada Radozo"_s, 3)));
    s->mark(1, true);
    // The future ends only after the question has been answered, so it is kept and awaited after
    // the click on yes. Awaiting it here would wait for an answer that the test itself still has
    // to give.
    QFuture<void> done = s->exportResults();
    auto* ask = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), u"Ergebnis zurücksenden"_s);
    // One of three entries is marked: 1 reached, 0 not reached, 3 - 1 = 2 open. Just the beginning
    // is compared, as more text follows.
    EXPECT_TRUE(ask->findChild<QLabel*>(u"text"_s)->text().startsWith(
        u"Aktueller Stand:\n• 1 erreicht\n• 0 nicht erreicht\n• 2 offen\n\n"_s));
    ask->yesButton()->click();
    await(done);
    EXPECT_EQ(platform.filePicker->saveRequests.value(0).fileName,
        u"ergebnis_Vada_Radozo_"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u".json"_s);
    const Json result = Json::parse(test::readFile(out).toStdString());
    EXPECT_EQ(result["delegate"]["name"], "Vada Radozo");
    EXPECT_EQ(result["members"][1]["reached"], true);
    // Pins the number of keys per member, so a key that is added or dropped does not pass
    // unnoticed.
    EXPECT_EQ(result["members"][1].size(), 12u);
}

// Members 1 to 3 exist, the list holds 1 to 4, and 1 and 2 already have a call. Marks on 1, 2 and
// 4 thus cover both situations: two conflicts with earlier calls and one new member without any.
TEST(DelegationImportScreen, TransferAsksOnConflictsAndWritesThePhoneList)
{
    ScreenHarness h("delegation-import-transfer");
    addMembers(h, 3);
    PhoneListService phone(h.database());
    await(phone.addCallRecord(u"1"_s, u"og"_s, u"alt"_s, false));
    await(phone.addCallRecord(u"2"_s, u"og"_s, u"auch alt"_s, true));
    auto* s = openImport(h);
    // Members 1..4; 4 is unknown to the mode.
    await(s->openFile(u"liste.json"_s, callList(u"Vada"_s, 4)));
    // These are list positions, not member numbers: 0, 1 and 3 stand for members 1, 2 and 4.
    // Member 3 stays unmarked and is assigned without a call.
    for (int i : {0, 1, 3})
        s->mark(i, true);

    QFuture<void> done = s->transferToMainList();
    auto* confirm = ScreenHarness::waitForDialog<TransferConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->findChild<QLabel*>(u"text"_s)->text(),
        u"4 Mitglieder werden dem Delegierten zugeordnet.\nDavon 3 mit Anruf-Status (erreicht/nicht erreicht)."_s);
    // The box is there only if the list names somebody the mode does not know, here member 4. Left
    // ticked, it lets that member be created.
    ASSERT_NE(confirm->createMissingBox(), nullptr);
    EXPECT_TRUE(confirm->createMissingBox()->isChecked());
    confirm->transferButton()->click();

    auto* conflict = ScreenHarness::waitForDialog<ConflictDialog>();
    ASSERT_NE(conflict, nullptr);
    EXPECT_EQ(conflict->findChild<QLabel*>(u"name"_s)->text(), u"Nachname01, Vorname1"_s);
    // The dialog comes up for member 1 first. With this box ticked, the decision to keep also
    // settles member 2 and no second dialog follows.
    clickTrue(conflict->applyAllBox());
    conflict->keepButton()->click();
    await(done);
    EXPECT_TRUE(ScreenHarness::noDialog<ConflictDialog>()); // the second conflict took the same choice
    // 4 assigned, member 4 newly created, its call written as the only one, and the earlier calls
    // of members 1 and 2 kept.
    EXPECT_EQ(h.messages().last(), u"4 zugeordnet · 1 neu angelegt · 1 Anrufe · 2 behalten"_s);

    const PhoneCallRecordsByMember calls = await(phone.getAllCallRecordsGrouped(u"og"_s));
    EXPECT_EQ(calls.value(u"1"_s).value(0).notes, u"alt"_s);
    EXPECT_EQ(calls.value(u"2"_s).size(), 1);
    EXPECT_EQ(calls.value(u"4"_s).size(), 1);
    EXPECT_FALSE(calls.contains(u"3"_s));
    const QList<DelegateData> vada = await(DelegateService(h.database()).getAllDelegates(u"og"_s));
    ASSERT_EQ(vada.size(), 1); // made when the list was opened, found again here
    EXPECT_EQ(await(DelegateService(h.database()).getDelegateMemberCounts(u"og"_s)).value(vada[0].id), 4);

    // Cancelling writes nothing.
    QFuture<void> cancelled = s->transferToMainList();
    auto* again = ScreenHarness::waitForDialog<TransferConfirmDialog>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->createMissingBox(), nullptr); // member 4 exists now
    again->cancelButton()->click();
    await(cancelled);
    // Compares the whole set of calls with the one read before, so a changed note or date would
    // show as well as an additional record.
    EXPECT_EQ(await(phone.getAllCallRecordsGrouped(u"og"_s)), calls);
}

TEST(DelegationImportScreen, ListWithoutMemberNumbersIsNotTransferred)
{
    ScreenHarness h("delegation-import-nonumbers");
    auto* s = openImport(h);
    await(s->openFile(u"liste.json"_s, R"({"version":1,"delegate":{},"members":[{"lastName":"Ohne"}]})"));
    // Awaited directly because no dialog may open: an entry without a member number cannot be
    // matched to anybody, and the run ends with a message.
    await(s->transferToMainList());
    EXPECT_EQ(h.messages().last(), u"Keine Einträge zum Übernehmen."_s);
    EXPECT_TRUE(ScreenHarness::noDialog<TransferConfirmDialog>());
}

TEST(DelegationScreens, ThePhoneListMenuOpensThem)
{
    ScreenHarness h("delegation-menu");
    auto* list = h.push(new PhoneListScreen(h.container()));
    for (const char* name : {"delegationExport", "delegationImport"}) {
        // The actions are found by object name, so a changed menu text does not break the test.
        QAction* action = list->menu()->findChild<QAction*>(QString::fromUtf8(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        QApplication::processEvents();
        QWidget* top = h.navigator()->top();
        if (QByteArray(name) == "delegationExport")
            EXPECT_NE(qobject_cast<DelegationExportScreen*>(top), nullptr);
        else
            EXPECT_NE(qobject_cast<DelegationImportScreen*>(top), nullptr);
        // Goes back to the phone list, so that the second action starts from the same place as the
        // first.
        h.navigator()->pop();
        QApplication::processEvents();
    }
}
