/*
 * Drives the import screens for Excel workbooks as a user would: a workbook is built in memory,
 * queued as the fake file picker's answer, and the pick button is clicked. The screen works on the
 * event loop, so a test waits for a block name, a message or a dialog before it checks the result
 * card and queries the harness database for what was stored. The answer has to be queued before
 * the click that asks for it. Between them the tests cover passwords, missing columns, role
 * sheets, overlarge content and unreadable characters, for member lists and Wahlbetrieb lists
 * alike.
 */
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/switch_tile.h"
#include "core/widgets/text_form_field.h"
#include "data/database/connection.h"
#include "domain/providers/import_notifier.h"
#include "domain/services/column_mapping_service.h"
#include "formats/xlsx/xlsx_writer.h"
#include "formats/office_crypto/office_crypto.h"
#include "fake_platform.h"
#include "presentation/import/column_resolution_dialog.h"
#include "presentation/import/lf_import_screen.h"
#include "presentation/import/og_date_prompt_dialog.h"
#include "presentation/import/widgets/field_row.h"
#include "presentation/import/widgets/import_status_card.h"
#include "presentation/import/xlsx_import_screen.h"
#include "presentation/phone_list/delegation_import_screen.h"
#include "qstring_printer.h"
#include "screen_harness.h"
#include "zip_fixtures.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cstdio>

using namespace velun;
using test::ScreenHarness;

namespace {

// Puts a fake platform beside the screen harness and reads the database with plain SQL, so that an
// expectation rests on stored rows and not on what the screen reports.
struct Harness : ScreenHarness {
    test::FakePlatform platform;
    explicit Harness(const QString& name) : ScreenHarness(name) {}

    // Queues one answer for the file picker. The content travels as bytes and the middle member
    // stays empty, so no file has to exist on disk; the name still matters, because the member
    // import reads the group and date from it.
    void offer(const QString& name, const QByteArray& bytes)
    {
        platform.filePicker->pickAnswers.append(PickedFile{name, QString(), bytes});
    }
    // Runs the statement through the database's own queue and blocks until it is done. It takes
    // the first cell of the first row, so the statement must yield at least one row: COUNT(*) does
    // so even on an empty table, a plain column only once something is stored.
    qint64 count(const QString& sql)
    {
        return test::await(database()->run([sql](Connection& c) { return c.query(sql, {}).rows.at(0).at(0).toLongLong(); }));
    }
    // The mode goes into the SQL text as it is, which suits the literals "og" and "lf" passed
    // here.
    qint64 members(const char* mode)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM members WHERE data_mode = '%1'").arg(mode));
    }
};

QByteArray sampleWorkbook()
{
    return ColumnMappingService::buildSampleXlsx(ColumnMappingService::defaultStammdatenMapping());
}

// The sample's members with a board sheet beside them.
QByteArray workbookWithRoles(const ColumnMapping& mapping)
{
    // Headers and sample rows both come from the same mapping, so each value lands under its own
    // header whatever order the mapping iterates in.
    XlsxWriter w;
    w.addSheet(QStringLiteral("Mitglieder"));
    QList<XlsxValue> header;
    for (const auto& [field, h] : mapping)
        header.append(h);
    w.appendRow(header);
    for (const QStringList& row : ColumnMappingService::sampleRows(mapping)) {
        QList<XlsxValue> cells;
        for (const QString& v : row)
            cells.append(v);
        w.appendRow(cells);
    }
    w.addSheet(QStringLiteral("Vorstand"));
    // The board sheet borrows the member sheet's first three headers, so the mapping needs at
    // least three entries, and they have to fit the values below: number, last name, first name.
    // The single row is why an import with roles ends with exactly one board member.
    w.appendRow({header.at(0), header.at(1), header.at(2), QStringLiteral("#Position")});
    w.appendRow({QStringLiteral("100001"), QStringLiteral("Mustermann"), QStringLiteral("Max"), QStringLiteral("Vorsitz")});
    return w.toBytes();
}

// Lets the event loop run until the screen shows the named block, and returns false if it does not
// get there in time. Callers assert on it, since the card and rows they look at next exist only
// after that point.
template <class S>
bool reaches(S* screen, const char* block)
{
    return test::processEventsUntil([&] { return screen->blockName() == block; });
}

qint64 boardRows(Harness& h)
{
    return h.count(QStringLiteral("SELECT COUNT(*) FROM board_members"));
}

} // namespace

TEST(XlsxImportScreen, WorkbookImportsWithTheResultTexts)
{
    Harness h("xlsx-import");
    auto* screen = h.push(new XlsxImportScreen(h.container()));
    EXPECT_EQ(screen->appBar()->title(), "OG XLSX Import");
    EXPECT_EQ(screen->blockName(), "form");
    EXPECT_FALSE(screen->passwordField()->isVisible());

    // The name carries both facts the import needs: 20240115 becomes 15.01.2024 and the part
    // between the underscores becomes OG Nord. That is why the form goes straight to success here
    // without a prompt.
    h.offer("20240115_OG Nord_all.xlsx", sampleWorkbook());
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(screen, "success"));
    // The fake keeps the options of each request, so the filter shown to the user can be checked
    // after the import.
    const PickFileOptions& asked = h.platform.filePicker->pickRequests.first();
    EXPECT_EQ(asked.allowedExtensions, (QStringList{"xlsx", "xls"}));
    EXPECT_TRUE(h.messages().contains("Aus Dateiname erkannt: OG Nord, 15.01.2024"));
    // Without role sheets there is no question.
    EXPECT_TRUE(ScreenHarness::noDialog<ConfirmDialog>());
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(screen->successCard()->message(), "Import erfolgreich!");
    EXPECT_EQ(screen->successCard()->lines(), (QStringList{"Ortsgruppe: OG Nord", "2 Datensaetze importiert",
                                                          "Ortsgruppenbewegungen wurden deaktiviert"}));
    // The sample workbook holds two member rows below its header, which gives the 2 here and in
    // the card's second line.
    EXPECT_EQ(h.members("og"), 2);
    EXPECT_EQ(test::await(h.database()->getSettings()).importMode, "xlsx");

    // Closing by this button hands true to whoever opened the screen and sets the shared import
    // state back to idle. Without that reset the next screen reading the same container would
    // start from a finished import.
    QTest::mouseClick(screen->doneButton(), Qt::LeftButton);
    EXPECT_EQ(h.results().first().result().toBool(), true);
    EXPECT_EQ(h.container().read(importNotifierProvider).status, ImportStatus::Idle);
}

TEST(XlsxImportScreen, PasswordSwitchRequiresAPasswordAndForgetsItWhenTurnedOff)
{
    Harness h("xlsx-password-form");
    auto* screen = h.push(new XlsxImportScreen(h.container()));
    EXPECT_EQ(screen->passwordSwitch()->titleLabel()->text(), "Passwortgeschützt");
    EXPECT_EQ(screen->passwordSwitch()->subtitleLabel()->text(), "Datei wurde in Excel mit Kennwort verschlüsselt");
    QTest::mouseClick(screen->passwordSwitch()->toggle(), Qt::LeftButton);
    ASSERT_TRUE(screen->passwordField()->isVisible());
    EXPECT_EQ(screen->passwordField()->label()->text(), "Passwort *");
    EXPECT_EQ(screen->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);

    // No file is queued, as the click must stop at the empty password. Letting the event loop
    // settle first gives a picker request the time to show up, so the empty request list means
    // something.
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    ScreenHarness::settle();
    EXPECT_TRUE(h.platform.filePicker->pickRequests.isEmpty());
    EXPECT_EQ(screen->passwordField()->errorText(), "Bitte Passwort eingeben");

    // Off and on again must leave an empty field: a password typed for one file is not kept for
    // the next.
    QTest::keyClicks(screen->passwordField()->lineEdit(), "geheim");
    QTest::mouseClick(screen->passwordSwitch()->toggle(), Qt::LeftButton);
    QTest::mouseClick(screen->passwordSwitch()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(screen->passwordField()->text().isEmpty());
}

TEST(XlsxImportScreen, ProtectedAndUnreadableFilesGiveTheirMessages)
{
    Harness h("xlsx-bad-files");
    auto* screen = h.push(new XlsxImportScreen(h.container()));
    // Encrypted once and used three times: without a password, with a wrong one, and at the end
    // with the right one.
    const QByteArray locked = office_crypto::encryptOfficeFile(sampleWorkbook(), QStringLiteral("richtig"));
    const QString prefix = QStringLiteral("Fehler beim Auswählen der Datei: ");
    const struct {
        QByteArray bytes;
        const char* password; // nullptr: switch off
        QString message;
    } cases[] = {
        {locked, nullptr,
         prefix + "Die Datei ist passwortgeschützt. Bitte \"Passwortgeschützt\" aktivieren und das Passwort eingeben."},
        {locked, "falsch", prefix + "Falsches Passwort. Bitte überprüfen Sie das Passwort."},
        {QByteArray("Das ist keine Arbeitsmappe."), nullptr,
         prefix + "Die Datei kann nicht gelesen werden. Möglicherweise ist sie passwortgeschützt. Bitte "
                  "\"Passwortgeschützt\" aktivieren und das Passwort eingeben."},
    };
    // One screen serves all cases, so the switch keeps its state from one to the next. It is
    // clicked only when it differs from what the case wants: it stays off for the first, goes on
    // for the second and off again for the third.
    for (const auto& c : cases) {
        if (screen->passwordSwitch()->isChecked() != (c.password != nullptr))
            QTest::mouseClick(screen->passwordSwitch()->toggle(), Qt::LeftButton);
        if (c.password) {
            // Key clicks add to the text already there, so the field is emptied first.
            screen->passwordField()->lineEdit()->clear();
            QTest::keyClicks(screen->passwordField()->lineEdit(), c.password);
        }
        h.offer("20240115_OG Nord_all.xlsx", c.bytes);
        QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
        EXPECT_TRUE(h.waitForMessage(c.message)) << c.message.toStdString() << "\n got: " << h.messages().join(" / ").toStdString();
        // A refused file must leave the form usable, or the user could not correct the password
        // and try again on the same screen.
        EXPECT_FALSE(screen->isBusy());
        EXPECT_EQ(screen->blockName(), "form");
    }
    // Three refusals, and no row was written on the way.
    EXPECT_EQ(h.members("og"), 0);

    // The right password opens it.
    QTest::mouseClick(screen->passwordSwitch()->toggle(), Qt::LeftButton);
    // The last case left the switch off, so the click above turned it on. Turning it off had also
    // emptied the field, which makes "richtig" the whole password.
    ASSERT_TRUE(screen->passwordSwitch()->isChecked());
    QTest::keyClicks(screen->passwordField()->lineEdit(), "richtig");
    h.offer("20240115_OG Nord_all.xlsx", locked);
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(screen, "success"));
    EXPECT_EQ(h.members("og"), 2);
}

TEST(XlsxImportScreen, UnmatchedNameAsksFirstAndCancellingLeavesTheForm)
{
    Harness h("xlsx-prompt");
    auto* screen = h.push(new XlsxImportScreen(h.container()));
    // "export.xlsx" holds neither date nor group, so the screen has to ask for them before it goes
    // on.
    h.offer("export.xlsx", sampleWorkbook());
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    auto* prompt = ScreenHarness::waitForDialog<OgDatePromptDialog>();
    ASSERT_NE(prompt, nullptr);
    QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
    // A longer pause than the default, so that an import running on despite the cancel would have
    // the time to change the block or store its header row.
    ScreenHarness::settle(200);
    EXPECT_EQ(screen->blockName(), "form");
    EXPECT_FALSE(screen->isBusy());
    // The column check never ran: no header row was stored.
    EXPECT_FALSE(test::await(h.database()->getSettings()).lastXlsxHeaders.has_value());
}

TEST(XlsxImportScreen, RoleSheetsAreTakenOnlyWhenAsked)
{
    Harness h("xlsx-roles");
    auto* screen = h.push(new XlsxImportScreen(h.container()));
    const QByteArray file = workbookWithRoles(ColumnMappingService::defaultStammdatenMapping());
    // Declining comes first, while the board table is still empty: a count of 0 then shows that
    // the answer was heeded. In the other order a row from the accepted round could be mistaken
    // for a result of the declined one.
    for (const bool take : {false, true}) {
        h.offer("20240115_OG Nord_all.xlsx", file);
        QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
        auto* ask = ScreenHarness::waitForDialog<ConfirmDialog>();
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->windowTitle(), "Vorstandsdaten gefunden");
        EXPECT_EQ(ask->noButton()->text(), "Nur Mitglieder");
        EXPECT_EQ(ask->yesButton()->text(), "Rollen übernehmen");
        QTest::mouseClick(take ? ask->yesButton() : ask->noButton(), Qt::LeftButton);
        ASSERT_TRUE(reaches(screen, "success"));
        EXPECT_EQ(boardRows(h), take ? 1 : 0);
        QTest::mouseClick(screen->doneButton(), Qt::LeftButton);
        // The done button has closed the screen, so the next round needs a new one. The database
        // stays the same throughout.
        screen = h.push(new XlsxImportScreen(h.container()));
    }
}

TEST(XlsxImportScreen, MissingColumnIsResolvedInTheDialog)
{
    Harness h("xlsx-resolve");
    auto* screen = h.push(new XlsxImportScreen(h.container()));
    ColumnMapping renamed = ColumnMappingService::defaultStammdatenMapping();
    // The file is written with "Familienname" where the screen still looks for the default header.
    // The values stay those of the sample, so only the lookup of the last name fails.
    renamed.insert("lastName", "Familienname");
    h.offer("20240115_OG Nord_all.xlsx", ColumnMappingService::buildSampleXlsx(renamed));
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    auto* dialog = ScreenHarness::waitForDialog<ColumnResolutionDialog>();
    ASSERT_NE(dialog, nullptr);
    // The import counts as running while the dialog is open; the form must not come back and
    // accept a second file in the meantime.
    EXPECT_TRUE(screen->isBusy());
    EXPECT_EQ(screen->blockName(), "progress");
    dialog->row("lastName")->choose("Familienname");
    QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(screen, "success"));
    // The value stood under the renamed header, so finding Mustermann as a last name proves that
    // the choice made in the dialog was applied to the data.
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM members WHERE last_name = 'Mustermann'"), 1);
}

// A workbook as wide as a spreadsheet allows, whose headers match none of the mapping: the
// column dialog opens at once with every column on offer, a choice refills the other boxes, and
// the columns chosen are imported.
TEST(XlsxImportScreen, WidestWorkbookOpensTheColumnDialogAtOnce)
{
    Harness h("xlsx-wide");
    auto* screen = h.push(new XlsxImportScreen(h.container()));
    XlsxWriter w;
    w.addSheet(QStringLiteral("Mitglieder"));
    QList<XlsxValue> header, member;
    // 16,384 is the column limit of the xlsx format. Every value names its own column, as in "Wert
    // 3", so a value stored in the wrong field would show; only the first cell is different, as it
    // serves as the member number.
    for (int i = 1; i <= 16384; ++i) {
        header.append(QStringLiteral("Spalte %1").arg(i));
        member.append(i == 1 ? QStringLiteral("100001") : QStringLiteral("Wert %1").arg(i));
    }
    w.appendRow(header);
    w.appendRow(member);
    h.offer("20240115_OG Nord_all.xlsx", w.toBytes());

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    // The wait is far longer than the bound checked below, so that a slow dialog is still measured
    // and its time printed instead of ending as a bare missing dialog.
    auto* dialog = ScreenHarness::waitForDialog<ColumnResolutionDialog>(180000);
    ASSERT_NE(dialog, nullptr);
    const qint64 opened = clock.elapsed();
    std::printf("the dialog for 16,384 columns was open after %lld ms\n", opened);
    EXPECT_LT(opened, 5000);
    FieldRow* id = dialog->row("memberId");
    FieldRow* city = dialog->row("city");
    FieldRow* street = dialog->row("street");
    ASSERT_TRUE(id && city && street);
    // The member number has to be mapped, so its box lists just the 16,384 headers. The city may
    // be left out and gets one entry more, which puts "Spalte 16384" at index 16384 rather than
    // 16383.
    EXPECT_EQ(id->comboBox()->count(), 16384);
    EXPECT_EQ(city->comboBox()->count(), 16385); // "Ignorieren" first
    EXPECT_EQ(city->comboBox()->itemText(16384), "Spalte 16384");

    clock.restart();
    city->choose("Spalte 16384");
    EXPECT_LT(clock.elapsed(), 1000);
    // The street box had 16,385 entries and loses the header just taken by the city: 16,384
    // remain, "Ignorieren" among them. The member number's box keeps its count.
    EXPECT_EQ(street->comboBox()->count(), 16384);
    EXPECT_FALSE(street->offeredHeaders().contains("Spalte 16384"));
    EXPECT_EQ(id->comboBox()->count(), 16384);
    // With the number and both names chosen the import button becomes available; the remaining
    // fields can stay unmapped.
    id->choose("Spalte 1");
    dialog->row("lastName")->choose("Spalte 2");
    dialog->row("firstName")->choose("Spalte 3");
    ASSERT_TRUE(dialog->importButton()->isEnabled());
    QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(screen, "success"));
    // Checks both ends of the sheet in one row: the number from column 1 and the city from column
    // 16,384.
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM members WHERE member_id = '100001' AND last_name = 'Wert 2' "
                      "AND first_name = 'Wert 3' AND city = 'Wert 16384'"),
              1);
}

TEST(LfImportScreen, WorksUnitAndDateComeFromTheForm)
{
    Harness h("lf-import");
    auto* screen = h.push(new LfImportScreen(h.container()));
    EXPECT_EQ(screen->appBar()->title(), "WB Daten importieren");
    EXPECT_EQ(screen->worksUnitField()->label()->text(), "Wahlbetrieb *");
    EXPECT_EQ(screen->worksUnitField()->lineEdit()->placeholderText(), "z.B. R.9.3");
    EXPECT_EQ(screen->dateField()->displayText(), QDate::currentDate().toString("dd.MM.yyyy"));

    // A blank works unit stops before the picker.
    QTest::keyClicks(screen->worksUnitField()->lineEdit(), "   ");
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    ScreenHarness::settle();
    EXPECT_EQ(screen->worksUnitField()->errorText(), "Bitte Wahlbetrieb eingeben");
    EXPECT_TRUE(h.platform.filePicker->pickRequests.isEmpty());

    // The blanks around the unit are deliberate: the card and the import record below both show
    // "R.9.3" without them.
    screen->worksUnitField()->lineEdit()->setText(" R.9.3 ");
    screen->dateField()->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    const ColumnMapping lf = ColumnMappingService::defaultListenfuehrerMapping();
    // The file name would give a group and a date to the member import. Here the form supplies
    // both, so neither the prompt nor the "Aus Dateiname erkannt" message may appear.
    h.offer("20240115_OG Nord_all.xlsx", ColumnMappingService::buildSampleXlsx(lf));
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(screen, "success"));
    EXPECT_TRUE(ScreenHarness::noDialog<OgDatePromptDialog>());
    EXPECT_FALSE(h.messages().contains("Aus Dateiname erkannt: OG Nord, 15.01.2024"));
    EXPECT_EQ(screen->successCard()->lines(), (QStringList{"Wahlbetrieb: R.9.3", "2 Datensaetze importiert",
                                                          "Daten im Wahlbetrieb-Modus importiert"}));
    EXPECT_EQ(h.members("lf"), 2);
    EXPECT_EQ(h.members("og"), 0);
    // The works unit is stored in the same column that holds the group's name for member imports.
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM import_records WHERE og_name = 'R.9.3'"), 1);

    QTest::mouseClick(screen->doneButton(), Qt::LeftButton);
    EXPECT_EQ(h.results().first().result().toBool(), true);
}

TEST(LfImportScreen, WrongPasswordGivesItsMessage)
{
    Harness h("lf-password");
    auto* screen = h.push(new LfImportScreen(h.container()));
    screen->worksUnitField()->lineEdit()->setText("R.9.3");
    QTest::mouseClick(screen->passwordSwitch()->toggle(), Qt::LeftButton);
    QTest::keyClicks(screen->passwordField()->lineEdit(), "falsch");
    const QByteArray locked = office_crypto::encryptOfficeFile(
        ColumnMappingService::buildSampleXlsx(ColumnMappingService::defaultListenfuehrerMapping()), QStringLiteral("gut"));
    h.offer("wb.xlsx", locked);
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    EXPECT_TRUE(h.waitForMessage("Fehler beim Auswählen der Datei: Falsches Passwort. Bitte überprüfen Sie das Passwort."));
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(h.members("lf"), 0);
}

TEST(LfImportScreen, UntouchedDateIsTheMomentTheScreenOpened)
{
    Harness h("lf-date");
    // The two readings enclose the opening of the screen in whole seconds, the unit in which the
    // import date is stored.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    auto* screen = h.push(new LfImportScreen(h.container()));
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    screen->worksUnitField()->lineEdit()->setText("R.9.3");
    // A pause of 1.1 s is sure to cross a full second. A date taken when the import starts would
    // thus be later than `after` and fail the upper bound, whereas the moment of opening lies
    // within both.
    test::ScreenHarness::settle(1100); // the import starts a second later
    h.offer("wb.xlsx", ColumnMappingService::buildSampleXlsx(ColumnMappingService::defaultListenfuehrerMapping()));
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(screen, "success"));
    // The helper for counts reads the date itself here: the first row's only column is the stored
    // second.
    const qint64 stored = h.count("SELECT import_date FROM import_records");
    EXPECT_GE(stored, before);
    EXPECT_LE(stored, after);
}

namespace {

// A workbook of about `size` bytes whose sheet unpacks to 110 MB of blanks: over a hundred times
// its size. A stored part of random bytes, which no import reads, brings it to its size.
QByteArray unpackingBomb(qint64 size)
{
    const QByteArray blanks(110 * 1024 * 1024, ' ');
    QRandomGenerator noise(11);
    const auto made = [&](qint64 fill) {
        QByteArray bytes(fill, '\0');
        // Seeding again on each call makes the noise start with the same bytes whatever the
        // length. The generator fills whole 32-bit words, so up to three bytes at the end remain
        // zero.
        noise.seed(11);
        noise.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        return test::makeWorkbook(blanks, {{"xl/media/fill.bin", bytes}});
    };
    // The first build measures what everything besides the filler takes up. If 800,000 bytes of
    // filler gave a file of 915,000, a target of 1,040,000 would need 925,000: random bytes do not
    // shrink, so filler and file grow alike.
    const qint64 first = made(800'000).size();
    return made(800'000 + size - first);
}

} // namespace

// Both imports of workbooks, the member workbook and the call list, refuse a file that unpacks to
// far more than its size in one wording with one bound, whatever its exact size.
TEST(XlsxImportScreen, AnUnpackingBombIsRefusedInOneWording)
{
    const QString said = "Die Arbeitsmappe ist zu groß: Sie enthält entpackt mehr als das Hundertfache ihrer Größe.";
    Harness h("xlsx-bomb");
    auto* members = h.push(new XlsxImportScreen(h.container()));
    // Around a hundredth of 100 MB: the megabytes a hundred times the size comes to differ.
    for (const qint64 size : {qint64(1'040'000), qint64(1'050'000)}) {
        SCOPED_TRACE(size);
        // The blanks come to 115,343,360 bytes, above a hundred times either size: 104,000,000 and
        // 105,000,000. In units of 1,048,576 bytes those are about 99.2 and 100.1, so a wording
        // that quoted the bound in megabytes would differ between the rounds.
        const QByteArray bomb = unpackingBomb(size);
        ASSERT_LT(std::abs(bomb.size() - size), 1000);
        h.offer("20240115_OG Nord_all.xlsx", bomb);
        QTest::mouseClick(members->pickButton(), Qt::LeftButton);
        EXPECT_TRUE(h.waitForMessage("Fehler beim Auswählen der Datei: " + said)) << h.messages().join(u'\n').toStdString();
        auto* calls = h.push(new DelegationImportScreen(h.container()));
        // The call list first finishes restoring its earlier state; opening the file before that
        // would let the two overlap.
        test::await(calls->restored());
        test::await(calls->openFile(QStringLiteral("anrufliste.xlsx"), bomb));
        EXPECT_EQ(h.messages().value(h.messages().size() - 1), "Fehler beim Öffnen: " + said);
        // Takes the call list off again, so that the member screen is back on top for the next
        // round's click.
        h.navigator()->pop();
        ScreenHarness::settle();
    }
}

// A surrogate escaped without its partner (a character the writing program cut in half) is
// one unreadable character, and the result names its row as it does for a text file.
TEST(XlsxImportScreen, AnUnreadableCharacterIsNamedByRow)
{
    const ColumnMapping mapping = ColumnMappingService::defaultStammdatenMapping();
    QList<QStringList> rows { {} };
    int lastName = -1;
    for (const auto& [field, header] : mapping) {
        // The index is noted before the header is appended, so it is the position that header is
        // about to take. The check for -1 below guards against a mapping without this field.
        if (field == u"lastName")
            lastName = int(rows[0].size());
        rows[0] << header;
    }
    rows << ColumnMappingService::sampleRows(mapping);
    ASSERT_GE(lastName, 0);
    // One header row and two members; the damaged cell goes into the first member.
    ASSERT_EQ(rows.size(), 3);
    QByteArray sheet;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        sheet += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int column = 0; column < rows[r].size(); ++column) {
            // Row index 1 is written as r="2", the number the result card must name. `_xD83D_` is
            // the format's escape for a single UTF-16 unit, here the first half of a surrogate
            // pair with nothing after it. The sheet is put together by hand so that this escape
            // reaches the file unchanged.
            const QByteArray cut = r == 1 && column == lastName ? "_xD83D_" : "";
            sheet += "<c t=\"inlineStr\"><is><t>" + rows[r][column].toHtmlEscaped().toUtf8() + cut + "</t></is></c>";
        }
        sheet += "</row>";
    }
    Harness h("xlsx-import-unreadable");
    auto* screen = h.push(new XlsxImportScreen(h.container()));
    h.offer("20240115_OG Nord_all.xlsx", test::makeWorkbook(sheet));
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(screen, "success"));
    EXPECT_EQ(screen->successCard()->lines(), (QStringList{"Ortsgruppe: OG Nord", "2 Datensaetze importiert",
                                                          "Nicht lesbare Zeichen durch \uFFFD ersetzt: Zeile 2",
                                                          "Ortsgruppenbewegungen wurden deaktiviert"}));
    // The last name is kept and ends in the replacement character: one bad character neither drops
    // the row nor the rest of the value.
    EXPECT_EQ(h.count(QStringLiteral("SELECT COUNT(*) FROM members WHERE last_name LIKE '%\uFFFD'")), 1);
}
