/*
 * Drives the settings screen's reminders, mode choice, backup, factory reset and jubilee years
 * through its widgets, and checks the stored rows as well as the messages. The usual path is fake
 * platform, harness, seeded rows, loaded screen, click, then a wait for a message or a polled row.
 * Seeds are written before the screen opens, since it loads its form from the settings row. File
 * picker answers are queued before the click that uses them, and an import can pass through two
 * dialogs before anything is reported.
 */
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/dialog_section.h"
#include "core/widgets/labeled_checkbox.h"
#include "core/widgets/switch_tile.h"
#include "core/widgets/text_form_field.h"
#include "data/database/tables/auditors_table.h"
#include "data/database/tables/board_members_table.h"
#include "data/database/tables/phone_call_records_table.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/services/notification_service.h"
#include "fake_platform.h"
#include "presentation/settings/settings_screen.h"
#include "presentation/settings/widgets/birthday_notification_section.h"
#include "presentation/settings/widgets/config_options_dialog.h"
#include "presentation/settings/widgets/settings_section.h"
#include "presentation/settings/widgets/sync_conflict_dialog.h"
#include "screen_harness.h"
#include "small_disk.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velun;
using test::ScreenHarness;

namespace {

// Reads the database and not the screen's form, so an expectation on the result proves that a
// value was stored, not merely shown.
SettingsData row(ScreenHarness& h)
{
    return test::await(h.database()->getSettings());
}

// Both calls are awaited in this order, so the values are in place on return and a screen opened
// next loads them.
void write(ScreenHarness& h, const SettingsCompanion& values)
{
    test::await(h.database()->getSettings());
    test::await(h.database()->updateSettings(values));
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A screen that never
// loads is recorded as a failure, but the pointer still comes back and the test goes on.
SettingsScreen* openLoaded(ScreenHarness& h)
{
    auto* screen = h.push(new SettingsScreen(h.container()));
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->isLoaded(); }));
    return screen;
}

// Adds a board member whose end date is left unset; openBoard() finds holders by exactly that. The
// lambda captures copies, so it does not depend on the caller's strings.
void board(ScreenHarness& h, const QString& memberId, const QString& position)
{
    test::await(h.database()->run([=](Connection& c) {
        BoardMembersCompanion b;
        b.memberId = memberId;
        b.position = position;
        b.startDate = QDateTime(QDate(2022, 1, 1), QTime());
        c.insert<BoardMembersTable>(b);
    }));
}

// Returns the member ids of terms without an end date. Tests compare the whole list, so a holder
// too many fails just as a missing one does, while a term that was ended simply drops out.
QStringList openBoard(ScreenHarness& h)
{
    QStringList out;
    for (const auto& b : test::await(h.database()->run(
             [](Connection& c) { return c.select<BoardMembersTable>({ "end_date IS NULL", {}, "id" }); })))
        out << b.memberId;
    return out;
}

// Carries the content in memory with an empty path, so an import has to take it from the bytes.
PickedFile jsonFile(const QByteArray& bytes)
{
    return PickedFile { "backup.json", "", bytes };
}

// Shared by two import tests. Holder 200 causes a conflict or not, depending on the board seeded
// before. The phone entry points to delegate 3, which neither test creates, so it counts as an
// entry without a valid delegate.
const QByteArray kBackup = R"({
  "version": "2.7.1", "exportDate": "2025-03-05T10:00:00.000",
  "settings": {"ogName": "OG Import", "emailSignature": "Gruß"},
  "boardMembers": [{"memberId": "200", "position": "Vorsitz", "startDate": "2024-01-01T00:00:00.000"}],
  "phoneList": [{"memberId": "600", "delegateId": 3}]
})";

} // namespace

// The seeded times are deliberately incomplete: "9" has no minutes and "7:ab" has unreadable ones.
// Both fall back to minute 00, giving 09:00 and 07:00 on the buttons.
TEST(SettingsReminders, SwitchesAndTimesAreWrittenAtOnceAndReminderRescheduled)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-reminders");
    SettingsCompanion seed;
    seed.birthdayNotificationTime = "9";
    seed.birthdayNotificationTimeWb = "7:ab";
    write(h, seed);
    auto* screen = openLoaded(h);
    BirthdayNotificationSection* section = screen->birthdayNotifications();
    ASSERT_TRUE(section);
    EXPECT_EQ(section->subtitleLabel()->text(), "Deaktiviert");
    // The flag picks the card: false reads the plain columns (OG), true the ones ending in Wb.
    EXPECT_EQ(section->timeButton(false)->text(), "09:00");
    EXPECT_EQ(section->timeButton(true)->text(), "07:00");
    EXPECT_TRUE(section->testButton()->isHidden());

    // Refused permission: nothing is written, the switch stays off.
    platform.notifications->permission = false;
    section->switchTile(false)->toggle()->click();
    ASSERT_TRUE(h.waitForMessage("Benachrichtigungs-Berechtigung wurde verweigert"));
    EXPECT_FALSE(section->switchTile(false)->isChecked());
    EXPECT_FALSE(row(h).birthdayNotificationsEnabled);

    platform.notifications->permission = true;
    // Taken before the click, as cancelAll may already have run while the screen opened. A higher
    // count afterwards is the sign that the reminders were set up anew.
    const int cancelsBefore = platform.notifications->cancelAllCalls;
    section->switchTile(false)->toggle()->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return row(h).birthdayNotificationsEnabled; }));
    ASSERT_TRUE(test::processEventsUntil([&] { return platform.notifications->cancelAllCalls > cancelsBefore; }));
    // Turning on the OG switch rewrites both times, "9" as "09:00" and "7:ab" as "07:00", while
    // the WB switch stays off.
    SettingsData stored = row(h);
    EXPECT_EQ(stored.birthdayNotificationTime, "09:00"); // written back in its full form
    EXPECT_EQ(stored.birthdayNotificationTimeWb, "07:00");
    EXPECT_FALSE(stored.birthdayNotificationsEnabledWb);
    EXPECT_EQ(section->subtitleLabel()->text(), "Aktiv: OG 09:00");
    EXPECT_FALSE(section->testButton()->isHidden());

    // A time can be changed while its own switch is off, and it is stored without pressing save.
    // Minute 5 is padded, so the row holds "17:05"; the OG switch must survive this write.
    section->setNotificationTime(true, QTime(17, 5));
    ASSERT_TRUE(test::processEventsUntil([&] { return row(h).birthdayNotificationTimeWb == "17:05"; }));
    EXPECT_TRUE(row(h).birthdayNotificationsEnabled);

    section->sendTestNotification();
    ASSERT_TRUE(h.waitForMessage("Test-Benachrichtigung gesendet"));
    // Stops the test here if nothing was shown, because last() on an empty list is invalid.
    ASSERT_FALSE(platform.notifications->shown.isEmpty());
    EXPECT_EQ(platform.notifications->shown.last().id, NotificationService::testNotificationId);
}

// With "og_only" the WB card is hidden and its switch no longer counts for the summary, which
// reads "Deaktiviert". The test button goes by the stored switches of both modes, so it stays.
TEST(SettingsReminders, HiddenModeKeepsItsSwitchButLeavesTheSummary)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-reminders-hidden");
    SettingsCompanion seed;
    seed.enabledModes = "og_only";
    seed.birthdayNotificationsEnabledWb = true;
    write(h, seed);
    auto* screen = openLoaded(h);
    BirthdayNotificationSection* section = screen->birthdayNotifications();
    EXPECT_FALSE(section->card(false)->isHidden());
    EXPECT_TRUE(section->card(true)->isHidden());
    EXPECT_EQ(section->subtitleLabel()->text(), "Deaktiviert");
    EXPECT_FALSE(section->testButton()->isHidden()); // the hidden mode's switch is on
}

// A mode is stored by the click itself, without the save button. Choosing "lf_only" also moves the
// active view to "lf", which changes the title. The message quotes the label, the row holds the
// key.
TEST(SettingsModes, ChoosingAModeWritesItAndSwitchesTheActiveMode)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-modes");
    auto* screen = openLoaded(h);
    EXPECT_EQ(screen->section("Modi-Auswahl")->subtitleLabel()->text(), "OG und WB");
    screen->modeRadio("lf_only")->click();
    ASSERT_TRUE(h.waitForMessage("Modi-Auswahl auf \"Nur Wahlbetrieb\" geändert"));
    EXPECT_EQ(row(h).enabledModes, "lf_only");
    EXPECT_EQ(h.container().read(activeViewProvider), "lf");
    EXPECT_EQ(screen->appBar()->title(), "WB Einstellungen");
    EXPECT_TRUE(screen->modeRadio("lf_only")->isChecked());
    EXPECT_EQ(screen->section("Modi-Auswahl")->subtitleLabel()->text(), "Nur Wahlbetrieb");

    screen->modeRadio("both")->click();
    ASSERT_TRUE(h.waitForMessage("Modi-Auswahl auf \"OG und WB\" geändert"));
    EXPECT_EQ(h.container().read(activeViewProvider), "lf"); // "both" keeps the mode
}

TEST(SettingsBackup, ExportWritesTheChosenSectionsToTheSavedFile)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-export");
    SettingsCompanion seed;
    seed.ogName = "OG Süd";
    write(h, seed);
    auto* screen = openLoaded(h);
    const QString path = test::freshDir("settings-export-out") + "/backup.json";
    // One answer for two exports: the first takes the path, the second finds none left and counts
    // as cancelled.
    platform.filePicker->saveAnswers = { path };

    screen->exportButton()->click();
    auto* dialog = ScreenHarness::waitForDialog<ConfigExportDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    // The click below is a real mouse event on a label, so the sections are unfolded first.
    // Clicking the label and not the box shows that the text ticks the option too; the enabled
    // confirm button proves it.
    for (auto* section : dialog->findChildren<DialogSection*>())
        section->setExpanded(true);
    QTest::mouseClick(dialog->checkbox(ConfigOption::personalInfo)->label(), Qt::LeftButton);
    ASSERT_TRUE(dialog->confirmButton()->isEnabled());
    dialog->confirmButton()->click();
    ASSERT_TRUE(h.waitForMessage("Konfiguration erfolgreich exportiert"));
    ASSERT_EQ(platform.filePicker->saveRequests.size(), 1);
    EXPECT_TRUE(platform.filePicker->saveRequests.first().fileName.startsWith("og_config_"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Compares raw UTF-8 bytes, so the umlaut has to be written as such and not as an escape. The
    // board was not chosen, yet its key is still there with an empty list.
    EXPECT_TRUE(bytes.contains("\"ogName\": \"OG Süd\"")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\"boardMembers\": []"));

    // A cancelled save dialog is reported as such.
    screen->exportButton()->click();
    dialog = ScreenHarness::waitForDialog<ConfigExportDialog>();
    ASSERT_TRUE(dialog);
    dialog->allButton()->click();
    dialog->confirmButton()->click();
    ASSERT_TRUE(h.waitForMessage("Export abgebrochen oder fehlgeschlagen"));
}

TEST(SettingsBackup, AFailedSaveSaysWhyAndIsNoCancel)
{
    // Declared first and so destroyed last: the harness and the platform are gone before the disk
    // goes away.
    test::SmallDisk disk(1024);
    // Mounting needs rights that not every machine grants, so the test is skipped there and does
    // not fail.
    if (!disk.ready())
        GTEST_SKIP() << "no right to mount a small file system here";
    test::FakePlatform platform;
    ScreenHarness h("settings-export-full");
    auto* screen = openLoaded(h);
    platform.filePicker->saveAnswers = {disk.path() + "/backup.json"};
    screen->exportButton()->click();
    auto* dialog = ScreenHarness::waitForDialog<ConfigExportDialog>();
    ASSERT_TRUE(dialog);
    dialog->allButton()->click();
    dialog->confirmButton()->click();
    ASSERT_TRUE(h.waitForMessage("Export fehlgeschlagen: Auf dem Datenträger ist kein Platz mehr frei."))
        << h.messages().join(" | ").toStdString();
    // A failed write and a cancel are told apart: just the message with the cause may appear. The
    // empty listing after it shows that no half-written file stays on the full disk.
    EXPECT_FALSE(h.messages().contains("Export abgebrochen oder fehlgeschlagen"));
    EXPECT_EQ(disk.entries(), QStringList());
}

// Builds the dialog straight from a preview, with no database or screen. Options the file holds
// start ticked, here the signature and two board members. Auditors have a count of 0 and cannot be
// chosen, and the unset export date is shown as "Unbekannt".
TEST(SettingsBackup, ImportDialogOffersWhatTheFileHolds)
{
    ConfigPreview p;
    p.hasSignature = true;
    p.boardMemberCount = 2;
    p.version = "2.7.1";
    ConfigImportDialog dialog(p);
    EXPECT_EQ(dialog.selection(), (QSet<ConfigOption> { ConfigOption::signature, ConfigOption::boardMembers }));
    EXPECT_EQ(dialog.checkbox(ConfigOption::boardMembers)->label()->text(), "Vorstandsmitglieder (2)");
    EXPECT_EQ(dialog.checkbox(ConfigOption::auditors)->label()->text(), "Kassenpruefer (0)");
    EXPECT_FALSE(dialog.checkbox(ConfigOption::auditors)->isAvailable());
    dialog.noneButton()->click();
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());
    dialog.allButton()->click();
    EXPECT_EQ(dialog.selection().size(), 2); // never an option the file lacks
    EXPECT_FALSE(dialog.checkbox(ConfigOption::auditors)->value());
    QStringList texts;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("Version: 2.7.1"));
    EXPECT_TRUE(texts.contains("Export: Unbekannt"));
}

TEST(SettingsBackup, ImportWithConflictingHoldersAsksAndUsesTheChoice)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-import-conflict");
    // The database has 100 as the open holder and the file has 200, so the two boards differ and
    // the import has to ask.
    board(h, "100", "Kasse");
    auto* screen = openLoaded(h);
    platform.filePicker->pickAnswers = { jsonFile(kBackup) };

    screen->importButton()->click();
    auto* options = ScreenHarness::waitForDialog<ConfigImportDialog>();
    ASSERT_TRUE(options);
    options->confirmButton()->click();
    // The second dialog appears once the options are confirmed. Choosing the file's side leaves
    // 200 as the sole open holder; 100 no longer has an open term.
    auto* conflict = ScreenHarness::waitForDialog<SyncConflictDialog>();
    ASSERT_TRUE(conflict);
    QStringList texts;
    for (QLabel* l : conflict->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("• 100"));
    EXPECT_TRUE(texts.contains("• 200"));
    conflict->button(SyncStrategy::useFile)->click();
    ASSERT_TRUE(h.waitForMessage("Import erfolgreich"));
    EXPECT_EQ(openBoard(h), QStringList { "200" });
    // The form shows the imported row.
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->form().ogName == "OG Import"; }));
    EXPECT_EQ(screen->form().templates.value("email_signature"), "Gruß");
}

TEST(SettingsBackup, ImportWithoutConflictReportsCountsAndDanglingDelegates)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-import-plain");
    board(h, "200", "Vorsitz"); // the same holder as in the file: no dialog
    auto* screen = openLoaded(h);
    // The answers are used in order, one for each click below: a cancel, a file with null
    // settings, text that is no JSON, and the full backup.
    platform.filePicker->pickAnswers = { std::nullopt, jsonFile(R"({"version": "1", "settings": null})"),
        jsonFile("kein json"), jsonFile(kBackup) };

    screen->importButton()->click(); // cancelled: nothing at all
    // Nothing announces a cancel, so the test gives a dialog time to appear before it checks that
    // there is none.
    ScreenHarness::settle(200);
    EXPECT_TRUE(ScreenHarness::noDialog<ConfigImportDialog>());
    screen->importButton()->click();
    ASSERT_TRUE(h.waitForMessage("Die Konfigurationsdatei enthält keine Daten"));
    screen->importButton()->click();
    // Only the start of the message is compared, since the rest depends on the parse error. The
    // message of the step before is already in the list, so the last one is polled until it
    // changes.
    ASSERT_TRUE(test::processEventsUntil([&] {
        const QStringList m = h.messages();
        return !m.isEmpty() && m.last().startsWith("Ungültiges Dateiformat: ");
    }));

    screen->importButton()->click();
    auto* options = ScreenHarness::waitForDialog<ConfigImportDialog>();
    ASSERT_TRUE(options);
    options->confirmButton()->click();
    ASSERT_TRUE(h.waitForMessage(
        "Import erfolgreich – 1 Telefonlisten-Einträge ohne gültige Delegierten-Zuordnung übernommen"));
    EXPECT_TRUE(ScreenHarness::noDialog<SyncConflictDialog>());
    // One entry and not two: a holder found on both sides is not added a second time.
    EXPECT_EQ(openBoard(h), QStringList { "200" });
}

// A backup from a later version: the import dialog says so and names what this version leaves
// out before anything is taken; the rest is imported by the usual rules.
TEST(SettingsBackup, ABackupFromANewerVersionSaysWhatIsLeftOut)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-import-newer");
    auto* screen = openLoaded(h);
    // Unknown names sit at four depths: a settings field, a phone entry field, a call record field
    // and a whole section.
    platform.filePicker->pickAnswers = { jsonFile(R"({
  "version": "9.0.0", "exportDate": "2031-03-05T10:00:00.000",
  "settings": {"ogName": "OG Zukunft", "themeColour": "violett"},
  "phoneList": [{"memberId": "600", "priority": 1,
                 "callRecords": [{"callDate": "2031-01-02T10:00:00.000", "mood": "gut"}]}],
  "calendar": [{"day": "2031-01-01"}]
})") };

    screen->importButton()->click();
    auto* options = ScreenHarness::waitForDialog<ConfigImportDialog>();
    ASSERT_TRUE(options);
    auto* note = options->findChild<QLabel*>("unknownContentText");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    // Nested names are joined by dots without list positions, as in "phoneList.callRecords.mood".
    // An unknown section is named once, not field by field.
    EXPECT_EQ(note->text(), "Die Datei stammt von einer neueren Programmversion (9.0.0; diese Version: 2.7.1). "
                            "Diese Version kennt nicht alle Einträge; nicht übernommen werden: "
                            "„settings.themeColour“, „phoneList.priority“, „phoneList.callRecords.mood“, "
                            "„calendar“.");
    options->confirmButton()->click();
    ASSERT_TRUE(h.waitForMessage("Import erfolgreich: 1 Einstellungen, 0 Vorstandsmitglieder, 0 Kassenprüfer, "
                                 "0 Streikleiter"));
    EXPECT_EQ(row(h).ogName, "OG Zukunft");
    // Just the unknown "mood" is dropped; the call record around it is still stored.
    EXPECT_EQ(test::await(h.database()->run([](Connection& c) { return c.select<PhoneCallRecordsTable>({}).size(); })),
              1);
}

TEST(SettingsFactoryReset, DeletesMembersBoardAndSettingsButKeepsTheRest)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-reset");
    SettingsCompanion seed;
    seed.ogName = "OG Weg";
    write(h, seed);
    board(h, "100", "Vorsitz");
    // An auditor is added because auditors must outlive the reset; the dialog says so and the
    // count at the end confirms it.
    test::await(h.database()->run([](Connection& c) {
        AuditorsCompanion a;
        a.memberId = "400";
        a.electedDate = QDateTime(QDate(2023, 1, 1), QTime());
        c.insert<AuditorsTable>(a);
    }));
    auto* screen = openLoaded(h);

    screen->factoryResetButton()->click();
    auto* ask = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_TRUE(ask);
    ask->noButton()->click();
    // Time for a wrongly started reset to show before the board is checked: "no" must leave holder
    // 100 open.
    ScreenHarness::settle(200);
    EXPECT_EQ(openBoard(h), QStringList { "100" });

    screen->factoryResetButton()->click();
    ask = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_TRUE(ask);
    QStringList texts;
    for (QLabel* l : ask->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.join("\n").contains("Erhalten bleiben: Kassenprüfer"));
    ask->yesButton()->click();
    ASSERT_TRUE(h.waitForMessage("App wurde auf Werkseinstellungen zurückgesetzt"));
    EXPECT_TRUE(openBoard(h).isEmpty());
    // The reset leaves the name without a value, which is not the same as an empty string.
    EXPECT_FALSE(row(h).ogName.has_value());
    EXPECT_EQ(test::await(h.database()->run([](Connection& c) { return c.select<AuditorsTable>(); })).size(), 1);
    EXPECT_EQ(h.navigator()->depth(), 1);
}

TEST(SettingsJubilees, SavingAndResettingUpdateTheJubileeCells)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-jubilee-cells");
    // Ten years a member this month: a jubilee only with 10 as the additional year.
    const QDate today = QDate::currentDate();
    // The entry date is ten years before today, so it falls in the current month. On 29 February
    // addYears gives 28 February if the target year is no leap year, which is still the same
    // month.
    test::await(h.database()->run([today](Connection& c) {
        MembersCompanion m;
        m.memberId = "1";
        m.lastName = "Berg";
        m.firstName = "Tom";
        m.importedAt = QDateTime(today, QTime());
        m.entryDate = QDateTime(today.addYears(-10), QTime());
        c.insert<MembersTable>(m);
    }));
    auto* screen = openLoaded(h);
    // Asking for the future starts the provider, the loop runs events until it has a value, and
    // the members are counted. Each call reads anew, so an old result kept after a save would show
    // as a wrong count.
    const auto jubilees = [&h] {
        (void)h.container().future(currentMonthJubileesProvider);
        test::processEventsUntil([&] { return !h.container().read(currentMonthJubileesProvider).isLoading(); });
        return h.container().read(currentMonthJubileesProvider).value().size();
    };
    EXPECT_EQ(jubilees(), 0);

    // Saving is refused without a group name, so one is entered although the test is about the
    // year.
    screen->textField("ogName")->lineEdit()->setText("OG Nord");
    screen->jubileeCustomYearEdit()->setText("10");
    screen->saveSettings();
    ASSERT_TRUE(h.waitForMessage("Einstellungen gespeichert"));
    EXPECT_EQ(jubilees(), 1);
    screen->resetJubileeSettingsToDefault();
    ASSERT_TRUE(h.waitForMessage("Jubilare-Einstellungen auf Standard zurückgesetzt"));
    EXPECT_EQ(jubilees(), 0);
}
