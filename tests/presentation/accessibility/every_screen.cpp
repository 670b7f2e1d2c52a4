/*
 * Fills a test database with a small set of linked records, then builds two lists that pair a
 * display name with a function creating one screen or dialog. fillStore has to run first, because
 * everyScreen looks up member "1" and everyDialog reads the board members of "og", both written
 * there. Looking up and awaiting data happens while a list is built; the widgets themselves are
 * constructed only when a caller runs `make`. Those functions keep a reference to the harness's
 * container, and the dialog ones also a pointer to its window, so the harness must outlive both
 * lists.
 */
#include "every_screen.h"

#include "core/widgets/confirm_dialog.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/excel_password_dialog.h"
#include "core/widgets/export_format_dialog.h"
#include "core/widgets/multi_select_filter_sheet.h"
#include "data/database/tables/members_table.h"
#include "data/database/tables/movements_table.h"
#include "domain/providers/auditor_providers.h"
#include "domain/providers/board_providers.h"
#include "domain/providers/ehrenamt_providers.h"
#include "domain/providers/phone_list_providers.h"
#include "domain/providers/strike_leader_providers.h"
#include "domain/services/auditor_service.h"
#include "domain/services/board_service.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/delegate_service.h"
#include "domain/services/ehrenamt_service.h"
#include "domain/services/member_category_service.h"
#include "domain/services/phone_list_service.h"
#include "domain/services/strike_leader_service.h"
#include "member_fixtures.h"
#include "presentation/common/formblatt21_dialog.h"
#include "presentation/communication/familienrechtsschutz_screen.h"
#include "presentation/communication/group_email_screen.h"
#include "presentation/communication/jugend_screen.h"
#include "presentation/communication/member_category_screen.h"
#include "presentation/communication/outdated_data_screen.h"
#include "presentation/dashboard/dashboard_screen.h"
#include "presentation/dashboard/data_management_screen.h"
#include "presentation/dashboard/widgets/birthday_overview_dialog.h"
#include "presentation/dashboard/widgets/birthday_settings_sheet.h"
#include "presentation/dashboard/widgets/jubilee_list_dialog.h"
#include "presentation/dashboard/widgets/jubilee_settings_sheet.h"
#include "presentation/ehrenamt/ehrenamt_detail_screen.h"
#include "presentation/ehrenamt/ehrenamt_list_screen.h"
#include "presentation/ehrenamt/ehrenamt_received_screen.h"
#include "presentation/ehrenamt/widgets/month_picker_dialog.h"
#include "presentation/ehrenamt/widgets/name_dialog.h"
#include "presentation/ehrenamt/widgets/quick_entry_sheet.h"
#include "presentation/ehrenamt/widgets/signature_capture_screen.h"
#include "presentation/import/column_resolution_dialog.h"
#include "presentation/import/import_screen.h"
#include "presentation/import/lf_import_screen.h"
#include "presentation/import/og_date_prompt_dialog.h"
#include "presentation/import/xlsx_import_screen.h"
#include "presentation/member/member_card_config_screen.h"
#include "presentation/member/member_card_screen.h"
#include "presentation/member/member_changes_screen.h"
#include "presentation/member/member_export_screen.h"
#include "presentation/member/member_list_screen.h"
#include "presentation/member/movements_screen.h"
#include "presentation/member/widgets/custom_field_dialog.h"
#include "presentation/offices/add_auditor_screen.h"
#include "presentation/offices/add_board_member_screen.h"
#include "presentation/offices/add_strike_leader_screen.h"
#include "presentation/offices/auditor_screen.h"
#include "presentation/offices/board_screen.h"
#include "presentation/offices/strike_leader_screen.h"
#include "presentation/offices/widgets/board_export_dialog.h"
#include "presentation/offices/widgets/board_jubilee_settings_dialog.h"
#include "presentation/offices/widgets/board_member_edit_dialog.h"
#include "presentation/offices/widgets/position_history_dialog.h"
#include "presentation/offices/widgets/position_history_entry_dialog.h"
#include "presentation/phone_list/delegates_management_screen.h"
#include "presentation/phone_list/delegation_export_screen.h"
#include "presentation/phone_list/delegation_import_screen.h"
#include "presentation/phone_list/phone_list_screen.h"
#include "presentation/phone_list/widgets/delegate_editor_dialog.h"
#include "presentation/settings/column_mapping_screen.h"
#include "presentation/settings/settings_screen.h"
#include "presentation/settings/user_manual_screen.h"
#include "presentation/settings/widgets/header_picker_dialog.h"
#include "presentation/statistics/statistics_screen.h"
#include "presentation/statistics/widgets/date_range_picker_dialog.h"
#include "screen_harness.h"

namespace velun::test {

// Members go in first, since the office holders, the assignment and the call that follow refer to
// them by the numbers "1", "2" and "3". Each write is awaited before the next starts, which also
// makes the ids returned for the auditor and the delegate available to the steps that need them.
// Changing a number or the "og" key here means changing the lookups in everyScreen and everyDialog
// too.
void fillStore(ScreenHarness& h)
{
    // Birth dates, the volunteer month and the movements are all counted from the current day, so
    // the data keeps the same distance to today whenever the tests run. Fixed dates would drift
    // out of any view that looks at the present.
    const QDate today = QDate::currentDate();
    // The three differ on purpose in how much they carry: "1" has contacts, company, activity and
    // gender, "2" a company and a birth date, "3" just a birth date beyond the name. Rows with
    // gaps are thus walked as well as full ones.
    insertMembers(*h.database(),
        { memberRow("1", "Ada", "Berg",
              [&](MembersCompanion& m) {
                  m.mobilePrivate = QStringLiteral("0171 1");
                  m.emailPrivate = QStringLiteral("ada@example.org");
                  m.company1 = QStringLiteral("Werk Nord");
                  m.activity = QStringLiteral("Pflege");
                  // Exactly thirty years back, so the birthday falls on the day of the run. On 29
                  // February QDate::addYears moves to 28 February when the target year has no leap
                  // day.
                  m.birthDate = QDateTime(today.addYears(-30), QTime(0, 0));
                  m.gender = QStringLiteral("w");
              }),
            memberRow("2", "Bodo", "Claus",
                [&](MembersCompanion& m) {
                    m.company1 = QStringLiteral("Werk Süd");
                    // Turns 70 in two days: on 10 March 2025 this gives 10 March 1955 and then 12
                    // March 1955. The age today is still 69, and the birthday lies just ahead
                    // instead of on the day itself, as it does for "1" and "3".
                    m.birthDate = QDateTime(today.addYears(-70).addDays(2), QTime(0, 0));
                }),
            memberRow("3", "Cora", "Dorn", [&](MembersCompanion& m) { m.birthDate = QDateTime(today.addYears(-20), QTime(0, 0)); }) });
    // everyDialog asks for the active board members under the same "og" and takes the first one
    // for two of its dialogs. Under another key that list would lack this entry.
    await(h.container().read(boardServiceProvider)
              ->addBoardMember(QStringLiteral("1"), QStringLiteral("Vorsitz"), QDateTime::currentDateTime(), QStringLiteral("og")));
    // The returned id belongs to the auditor entry, not to member "2", and the audit record below
    // is attached through it.
    const qint64 auditor = await(h.container().read(auditorServiceProvider)->addAuditor(QStringLiteral("2"), QDateTime::currentDateTime()));
    await(h.container().read(auditorServiceProvider)->addAuditRecord(auditor, QDateTime::currentDateTime(), QString(QStringLiteral("Kasse"))));
    await(h.container().read(strikeLeaderServiceProvider)->addStrikeLeader(QStringLiteral("3"), QStringLiteral("Tor 1")));
    // Built directly on the harness's database instead of being read from the container like the
    // other services. It can be a local because both calls on it are awaited before the function
    // ends.
    DelegateService delegates(h.database());
    // Only the id of the created delegate is kept; the assignment on the next line needs it to
    // link member "1" to this delegate.
    const qint64 vada = await(delegates.createDelegate(QStringLiteral("Vada"), QStringLiteral("og"), std::nullopt)).id;
    await(delegates.assignDelegate(QStringLiteral("1"), vada, QStringLiteral("og")));
    await(h.container().read(phoneListServiceProvider)->addCallRecord(QStringLiteral("1"), QStringLiteral("og"), QStringLiteral("Rückruf"), true));
    // The result is dropped here: everyScreen makes the same request for the current month and
    // takes the id from its own answer.
    await(h.container().read(ehrenamtServiceProvider)->getOrCreateForMonth(today.year(), today.month()));
    // A new member of this month with every button of a card, and a member who left.
    await(h.database()->run([today](Connection& c) {
        // Sets what both movements share and leaves the date to the caller, since an entry fills
        // entryDate and an exit fills exitDate and exitReason. The numbers "9" and "8" are not
        // among the members inserted above, so the name has to be stored in the movement itself.
        auto movement = [](const char* id, const char* first, const char* type) {
            MovementsCompanion m;
            m.memberId = QString::fromUtf8(id);
            m.firstName = QString::fromUtf8(first);
            m.lastName = QStringLiteral("Fink");
            m.movementType = QString::fromUtf8(type);
            return m;
        };
        MovementsCompanion entry = movement("9", "Edda", "entry");
        // The first of the month is never in the future and always in the current month: a run on
        // 17 May gives 1 May. Counting some days back from today could slip into the month before.
        entry.entryDate = QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0));
        entry.mobilePrivate = QStringLiteral("0171 9");
        entry.emailPrivate = QStringLiteral("edda@example.org");
        entry.company1 = QStringLiteral("Werk Nord");
        c.insert<MovementsTable>(entry);
        MovementsCompanion exit = movement("8", "Gero", "exit");
        // QDate::addMonths keeps to the length of the target month, so 31 March becomes the last
        // day of February. A run in January puts this exit into December of the previous year.
        exit.exitDate = QDateTime(today.addMonths(-1), QTime(0, 0));
        exit.exitReason = QStringLiteral("Umzug");
        c.insert<MovementsTable>(exit);
    }));
}


// Does its database work at once and returns functions that construct the screens later. The
// screens are created without a parent, so whoever runs `make` has to give the widget an owner,
// for instance by pushing it onto the harness.
QList<NamedScreen> everyScreen(ScreenHarness& h)
{
    ProviderContainer& c = h.container();
    // Asking again is what yields the id for the month's detail screen. It also gives that screen
    // a row to open if the month has changed since the store was filled.
    const qint64 month = await(c.read(ehrenamtServiceProvider)->getOrCreateForMonth(QDate::currentDate().year(),
                                                                                   QDate::currentDate().month())).id;
    // Reads back the full row of member "1", because the member card screen takes the member's
    // data and not just a number.
    const auto ada = await(h.database()->run([](Connection& db) {
        return db.select<MembersTable>({ QStringLiteral("member_id = ?"), { QStringLiteral("1") } }).value(0);
    }));
    // The container is captured by reference, while the member and the month id are copied, as
    // these locals are gone once the list is returned. Some classes appear more than once with
    // different arguments, such as MovementsScreen with 0 and 2, so the name and not the type
    // tells the entries apart. The signature screen takes no container and captures nothing.
    return {
        { "Startseite", [&c, ada, month] { return new DashboardScreen(c); } },
        { "Datenverwaltung", [&c, ada, month] { return new DataManagementScreen(c); } },
        { "Mitglieder", [&c, ada, month] { return new MemberListScreen(c); } },
        { "SBV", [&c, ada, month] { return new MemberListScreen(c, false, true); } },
        { "Mitgliedskarte", [&c, ada, month] { return new MemberCardScreen(c, ada); } },
        { "Kartenfelder", [&c, ada, month] { return new MemberCardConfigScreen(c); } },
        { "Mitglieder exportieren", [&c, ada, month] { return new MemberExportScreen(c, std::nullopt, QStringLiteral("mitglieder")); } },
        { "Änderungen", [&c, ada, month] { return new MemberChangesScreen(c); } },
        { "Eintritte", [&c, ada, month] { return new MovementsScreen(c, 0); } },
        { "Austritte", [&c, ada, month] { return new MovementsScreen(c, 2); } },
        { "Vorstand", [&c, ada, month] { return new BoardScreen(c); } },
        { "Vorstand hinzufügen", [&c, ada, month] { return new AddBoardMemberScreen(c, false); } },
        { "Kassenprüfer", [&c, ada, month] { return new AuditorScreen(c); } },
        { "Kassenprüfer hinzufügen", [&c, ada, month] { return new AddAuditorScreen(c); } },
        { "Streikleitung", [&c, ada, month] { return new StrikeLeaderScreen(c); } },
        { "Streikleitung hinzufügen", [&c, ada, month] { return new AddStrikeLeaderScreen(c); } },
        { "Telefonliste", [&c, ada, month] { return new PhoneListScreen(c); } },
        { "Delegierte", [&c, ada, month] { return new DelegatesManagementScreen(c); } },
        { "Delegation exportieren", [&c, ada, month] { return new DelegationExportScreen(c); } },
        { "Delegation importieren", [&c, ada, month] { return new DelegationImportScreen(c); } },
        { "Gruppen-E-Mail", [&c, ada, month] { return new GroupEmailScreen(c); } },
        { "Jugend", [&c, ada, month] { return new JugendScreen(c); } },
        { "Senioren", [&c, ada, month] { return new MemberCategoryScreen(c, MemberCategory::senioren); } },
        { "Frauenvertretung", [&c, ada, month] { return new MemberCategoryScreen(c, MemberCategory::frauenvertretung); } },
        { "Familienrechtsschutz", [&c, ada, month] { return new FamilienrechtsschutzScreen(c); } },
        { "Veraltete Daten", [&c, ada, month] { return new OutdatedDataScreen(c); } },
        { "Ehrenamtspauschale", [&c, ada, month] { return new EhrenamtListScreen(c); } },
        { "Monat", [&c, ada, month] { return new EhrenamtDetailScreen(c, month); } },
        { "Anträge prüfen", [&c, ada, month] { return new EhrenamtReceivedScreen(c); } },
        { "Unterschrift", [] { return new SignatureCaptureScreen; } },
        { "Statistik", [&c, ada, month] { return new StatisticsScreen(c); } },
        { "Import Stammdaten", [&c, ada, month] { return new ImportScreen(c, QStringLiteral("stammdaten")); } },
        { "Import Excel", [&c, ada, month] { return new XlsxImportScreen(c); } },
        { "Import WB", [&c, ada, month] { return new LfImportScreen(c); } },
        { "Import-Spalten", [&c, ada, month] { return new ColumnMappingScreen(c, QStringLiteral("stammdaten")); } },
        { "Einstellungen", [&c, ada, month] { return new SettingsScreen(c); } },
        { "Benutzerhandbuch", [&c, ada, month] { return new UserManualScreen(c); } },
    };
}

// Every dialog gets the harness's window as its parent, so Qt deletes it with that window at the
// latest. Running the same `make` twice gives two separate dialogs.
QList<NamedDialog> everyDialog(ScreenHarness& h)
{
    ProviderContainer& c = h.container();
    QWidget* w = h.window();
    // Read once and copied into the functions that use it. The history and edit dialogs call
    // first() on this list, which is invalid on an empty one; a store that was not filled would
    // therefore fail when those two are made, not here.
    const QList<BoardMemberWithDetails> board = await(c.read(boardServiceProvider)->getActiveBoardMembersWithDetails(QStringLiteral("og")));
    const QColor green(0x01, 0x81, 0x33);
    // Taken once, so that the ranges handed to the date dialogs fit together: the date picker gets
    // today and the day one year earlier, the range picker today and three years earlier. Asking
    // for the date inside each function could give different days around midnight.
    const QDate today = QDate::currentDate();
    // The default mapping is checked against a header row of just two columns, so the column
    // dialog is given a result in which other mapped columns found no match.
    const ColumnMatchResult missing = ColumnMappingService::checkMapping(ColumnMappingService::defaultStammdatenMapping(),
        { QStringLiteral("Mitgliedsnummer"), QStringLiteral("Vorname") });
    // `[=, &c]` copies the window pointer, dates, colour, board list and match result into the
    // functions that use them, as those locals end with this call. The container is excepted and
    // stays a reference, so the dialogs work on the harness's own container.
    return {
        { "Geburtstage im Zeitraum", [=, &c] { return new BirthdayOverviewDialog(c, green, QStringLiteral("alle"), false, w); } },
        { "Zeitraum (Geburtstage)", [=, &c] { return new BirthdaySettingsSheet(c, w); } },
        { "Jubilare", [=, &c] { return new JubileeListDialog(c, green, w); } },
        { "Jubilare Einstellungen", [=, &c] { return new JubileeSettingsSheet(c, green, w); } },
        { "Vorstandsjubiläen", [=, &c] { return new BoardJubileeSettingsDialog(c, w, w); } },
        { "Ämter-Historie", [=, &c] { return new PositionHistoryDialog(c, board.first(), w); } },
        { "Eintrag hinzufügen", [=, &c] { return new PositionHistoryEntryDialog(w); } },
        { "Vorstand bearbeiten", [=, &c] { return new BoardMemberEditDialog(c, board.first(), false, w, w); } },
        { "Vorstand exportieren", [=, &c] { return new BoardExportDialog(QStringLiteral("OG Nord"), true, w); } },
        { "Spalten zuordnen", [=, &c] { return new ColumnResolutionDialog(missing, ColumnMappingService::stammdatenFieldLabels(), w); } },
        { "Datenstand", [=, &c] { return new OgDatePromptDialog(w); } },
        { "Delegierten anlegen", [=, &c] { return new DelegateEditorDialog(std::nullopt, w); } },
        { "Eigenes Feld", [=, &c] { return new CustomFieldDialog(c, std::nullopt, w, w); } },
        { "Spalte wählen", [=, &c] { return new HeaderPickerDialog({ QStringLiteral("Vorname"), QStringLiteral("Nachname") }, QStringLiteral("Vorname"), w); } },
        { "Formblatt 21", [=, &c] { return new Formblatt21Dialog(today.addMonths(-1), QStringLiteral("OG Nord"), today, w); } },
        { "Exportformat", [=, &c] { return new ExportFormatDialog(QStringLiteral("Jubilare exportieren"), true, w); } },
        { "Passwort", [=, &c] { return new ExcelPasswordDialog(w); } },
        { "Löschen?", [=, &c] { return new ConfirmDialog(QStringLiteral("Löschen?"), QStringLiteral("Wirklich löschen?"), QStringLiteral("Abbrechen"), QStringLiteral("Löschen"), w); } },
        { "Datum", [=, &c] { return new DatePickerDialog(today, today.addYears(-1), today, w); } },
        { "Zeitraum wählen", [=, &c] { return new DateRangePickerDialog(std::nullopt, today.addYears(-3), today, w); } },
        { "Filter", [=, &c] { return new MultiSelectFilterSheet(QStringLiteral("Betrieb"), { QStringLiteral("Werk Nord"), QStringLiteral("Werk Süd") }, {}, green, [](const QStringList&) {}, w); } },
        { "Tag erfassen", [=, &c] { return new QuickEntrySheet(today.day(), today.month(), today.year(), std::nullopt, w); } },
        { "Name", [=, &c] { return new NameDialog(w); } },
        { "Monat wählen", [=, &c] { return new MonthPickerDialog(today, w); } },
    };
}

} // namespace velun::test
