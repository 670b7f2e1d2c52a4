/*
 * Drives the CSV import screen for both kinds of file, from the click on the pick button to the
 * rows in the store. A test queues a file on the fake picker, clicks, waits for a block such as
 * "idle", "success" or "error", then compares cards, messages and table counts. The outcome is
 * held in importNotifierProvider and shared by the import screens of one container, so a finished
 * run must be reset before the next screen starts on "idle". For master data the file name decides
 * whether group and date are asked for first.
 */
#include "core/widgets/app_bar.h"
#include "data/database/connection.h"
#include "domain/providers/import_notifier.h"
#include "domain/services/column_mapping_service.h"
#include "fake_platform.h"
#include "presentation/import/column_resolution_dialog.h"
#include "presentation/import/import_screen.h"
#include "presentation/import/og_date_prompt_dialog.h"
#include "presentation/import/widgets/field_row.h"
#include "presentation/import/widgets/import_status_card.h"
#include "core/widgets/text_form_field.h"
#include "screen_harness.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velun;
using test::ScreenHarness;

namespace {

// The platform is a member, so it is built after the ScreenHarness base and destroyed before it.
// It has to exist before a click reaches the picker, which is why each test creates its Harness
// first.
struct Harness : ScreenHarness {
    test::FakePlatform platform;
    explicit Harness(const QString& name) : ScreenHarness(name) {}

    // The type is "stammdaten" or "bewegungen" and decides the title, the expected columns and the
    // table that is filled.
    ImportScreen* open(const QString& type)
    {
        return push(new ImportScreen(container(), type));
    }
    // Queues one answer for a later pick, so it must come before the click. A click with nothing
    // queued counts as a cancelled pick. The path stays empty, because the screen works from the
    // bytes alone.
    void offer(const QString& name, const QByteArray& bytes)
    {
        platform.filePicker->pickAnswers.append(PickedFile{name, QString(), bytes});
    }
    // Runs the statement through the database and waits for the answer. Row 0, column 0 is read
    // without a check, so the statement must give at least one row, as COUNT(*) does even on an
    // empty table.
    qint64 count(const QString& sql)
    {
        return test::await(database()->run([sql](Connection& c) { return c.query(sql, {}).rows.at(0).at(0).toLongLong(); }));
    }
    // Rows with another data_mode are left out, so this is not the size of the whole table.
    qint64 members() { return count(QStringLiteral("SELECT COUNT(*) FROM members WHERE data_mode = 'og'")); }
    qint64 movements() { return count(QStringLiteral("SELECT COUNT(*) FROM movements")); }
    qint64 importRecords() { return count(QStringLiteral("SELECT COUNT(*) FROM import_records")); }
};

// A header and two members, the second being 100002, Erika. The columns carry the names of the
// default mapping, so the file needs no column resolution as long as no other mapping is stored.
QByteArray stammdatenSample()
{
    return ColumnMappingService::buildSampleCsv(ColumnMappingService::defaultStammdatenMapping());
}

// The same for movements: a header and two rows, with 100002 among the movers.
QByteArray bewegungenSample()
{
    return ColumnMappingService::buildSampleCsv(ColumnMappingService::defaultBewegungenMapping());
}

// The sample as a spreadsheet program saves it with another separator: UTF-16 LE with its
// mark ("Unicode-Text"), or a code page that holds the sample's letters as Latin-1 does.
QByteArray resaved(const QByteArray& sample, QChar separator, bool utf16)
{
    // From here on the text is UTF-16 in memory, so the separator is replaced by character and not
    // by byte.
    QString text = QString::fromUtf8(sample);
    EXPECT_FALSE(text.contains(separator)); // else the cells would need quotes
    text.replace(u';', separator);
    if (!utf16)
        return text.toLatin1();
    // Each UTF-16 unit takes two bytes, hence size() * 2: "a;b" becomes 2 bytes of mark and 6 of
    // text. utf16() gives the units in the byte order of the machine, so the mark FF FE fits on a
    // little-endian one.
    return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Handles events until the block shows and returns false when the wait runs out. Tests assert on
// it before they touch the card of that block.
bool reaches(ImportScreen* screen, const char* block)
{
    return test::processEventsUntil([&] { return screen->blockName() == block; });
}

} // namespace

// The name follows the pattern date_group_all, so 20240115 and "OG Nord" are taken from it and the
// prompt for group and date is skipped.
TEST(ImportScreen, MasterDataFileNamedByThePatternImportsWithoutAsking)
{
    Harness h("import-stammdaten");
    auto* screen = h.open("stammdaten");
    EXPECT_EQ(screen->appBar()->title(), "Stammdaten importieren");
    EXPECT_EQ(screen->blockName(), "idle");
    EXPECT_EQ(screen->pickButton()->text(), "CSV-Datei auswählen");
    EXPECT_EQ(screen->sampleButton()->text(), "Beispieldatei herunterladen");

    h.offer("20240115_OG Nord_all.csv", stammdatenSample());
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(screen, "success"));
    ASSERT_EQ(h.platform.filePicker->pickRequests.size(), 1);
    // The picker is asked for the content itself, since the import reads the bytes and not a path.
    const PickFileOptions& asked = h.platform.filePicker->pickRequests.first();
    EXPECT_EQ(asked.allowedExtensions, QStringList{"csv"});
    EXPECT_TRUE(asked.withData);
    EXPECT_TRUE(h.messages().contains("Aus Dateiname erkannt: OG Nord, 15.01.2024"));
    EXPECT_TRUE(ScreenHarness::noDialog<OgDatePromptDialog>());
    EXPECT_EQ(screen->successCard()->message(), "Import erfolgreich!");
    // One line for the group and one for the count; a file without remarks adds no third line.
    EXPECT_EQ(screen->successCard()->lines(), (QStringList{"Ortsgruppe: OG Nord", "2 Datensaetze importiert"}));
    EXPECT_EQ(h.members(), 2);
    EXPECT_EQ(screen->switchButton()->text(), "Jetzt Bewegungen importieren");

    // "Fertig" resets the shared state and hands back the kind.
    QTest::mouseClick(screen->doneButton(), Qt::LeftButton);
    // The first result belongs to the first screen pushed; it finishes when that screen closes.
    ASSERT_TRUE(h.results().first().isFinished());
    EXPECT_EQ(h.results().first().result().toString(), "stammdaten");
    EXPECT_EQ(h.container().read(importNotifierProvider).status, ImportStatus::Idle);
}

// "mitglieder.csv" does not fit the pattern, so the prompt comes before anything is stored. The
// first half cancels it, the second half fills it in on the same screen.
TEST(ImportScreen, OtherNamesAskForGroupAndDateAndCancellingImportsNothing)
{
    Harness h("import-prompt");
    auto* screen = h.open("stammdaten");
    h.offer("mitglieder.csv", stammdatenSample());
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    auto* prompt = ScreenHarness::waitForDialog<OgDatePromptDialog>();
    ASSERT_NE(prompt, nullptr);
    QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
    // Leaves time for a late message or import to show itself; without the wait the checks below
    // would pass before anything could go wrong.
    ScreenHarness::settle(200);
    EXPECT_TRUE(h.messages().isEmpty());
    EXPECT_EQ(screen->blockName(), "idle");
    // Not even an import record is written, so a cancelled prompt leaves no trace in the store.
    EXPECT_EQ(h.importRecords(), 0);

    h.offer("mitglieder.csv", stammdatenSample());
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    prompt = ScreenHarness::waitForDialog<OgDatePromptDialog>();
    ASSERT_NE(prompt, nullptr);
    // The blanks around the name test the trimming, the tags inside it test that the card shows
    // plain text.
    prompt->ogNameField()->lineEdit()->insert(" <b>OG Süd</b> ");
    QTest::mouseClick(prompt->acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(screen, "success"));
    // Shown as typed (trimmed), never read as markup.
    EXPECT_EQ(screen->successCard()->lines().first(), "Ortsgruppe: <b>OG Süd</b>");
    // Goes through the labels of the whole card, so that a label added later is held to plain text
    // too. Empty ones are skipped, since they have nothing to show.
    for (const QLabel* label : screen->successCard()->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    // The tags are stored as typed; they are neither stripped nor escaped on the way into the
    // store.
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM import_records WHERE og_name = '<b>OG Süd</b>'"), 1);
}

// The choice made in the dialog must serve one import and then be forgotten, which is why the
// second half has to be asked again.
TEST(ImportScreen, MissingColumnIsResolvedForThisRunOnly)
{
    Harness h("import-resolve");
    auto* screen = h.open("stammdaten");
    QByteArray file = stammdatenSample();
    // Renames the header of the member number, which the default mapping expects as "iD". The
    // other columns keep their names, so exactly one row is left to resolve.
    file.replace("iD;", "Mitgliedsnummer;");
    h.offer("20240115_OG Nord_all.csv", file);
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    auto* dialog = ScreenHarness::waitForDialog<ColumnResolutionDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->rows().size(), 1);
    EXPECT_EQ(dialog->rows().first()->fieldKey(), "memberId");
    // Copied now, because this dialog is gone when the second one is compared with it.
    const QStringList offered = dialog->rows().first()->offeredHeaders();
    // Import stays locked while a required field has no column; choosing one below unlocks it.
    EXPECT_FALSE(dialog->importButton()->isEnabled());
    dialog->rows().first()->choose("Mitgliedsnummer");
    QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(screen, "success"));
    EXPECT_EQ(h.members(), 2);
    // The header row was kept as the last one seen; the stored mapping is untouched.
    const SettingsData settings = test::await(h.database()->getSettings());
    // No value means that the default mapping still holds. Only the header row was remembered, as
    // a JSON list in file order.
    EXPECT_FALSE(settings.csvStammdatenMapping.has_value());
    EXPECT_TRUE(settings.lastStammdatenHeaders->startsWith(R"(["Mitgliedsnummer","Nachname")"));

    // The same file with "," in UTF-16 offers the same columns.
    QTest::mouseClick(screen->doneButton(), Qt::LeftButton);
    // The done click above reset the shared state; without it this screen would open on "success"
    // of the first run.
    auto* again = h.open("stammdaten");
    h.offer("20240115_OG Nord_all.csv", resaved(file, u',', true));
    QTest::mouseClick(again->pickButton(), Qt::LeftButton);
    dialog = ScreenHarness::waitForDialog<ColumnResolutionDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->rows().size(), 1);
    // Equal lists show that encoding and separator were both recognised: had the comma been
    // missed, the whole header would be a single column.
    EXPECT_EQ(dialog->rows().first()->offeredHeaders(), offered);
    // Guards the comparison above, which two empty lists would pass as well.
    EXPECT_GT(offered.size(), 20);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ScreenHarness::settle();
}

// Each file fails before the run starts, so the screen tells the reason in a message and stays on
// "idle" instead of showing the error card.
TEST(ImportScreen, FilesThatCannotBeReadGiveTheirMessages)
{
    Harness h("import-bad-files");
    auto* screen = h.open("stammdaten");
    // An empty file, a header of blank cells only, and a file split by "|", which is not among the
    // separators tried. The names fit the pattern, so no prompt gets in the way.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"20240115_X_all.csv", QByteArray(), "Fehler beim Auswählen der Datei: CSV-Datei ist leer"},
        {"20240115_X_all.csv", QByteArray(";  ;\n1;2;3\n"),
         "Die Datei enthält keine Spaltenüberschriften. Bitte eine gültige CSV-Datei mit Kopfzeile wählen – oder die "
         "Beispieldatei herunterladen."},
        {"20240115_X_all.csv", QByteArray("Mitglied|Name|Vorname\n1|A|B\n"),
         "Die Datei lässt sich nicht in Spalten aufteilen. Die erste Zeile der Datei lautet „Mitglied|Name|Vorname“; "
         "erwartet werden die Spalten „iD“, „Nachname“ und „Vorname“, getrennt durch Semikolon, Komma oder Tabulator."},
    };
    // One screen serves for all cases, which also shows that a failed file does not block the next
    // pick.
    for (const auto& c : cases) {
        h.offer(c.name, c.bytes);
        QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
        EXPECT_TRUE(h.waitForMessage(c.message)) << c.message;
        EXPECT_TRUE(ScreenHarness::noDialog<ColumnResolutionDialog>());
        EXPECT_EQ(screen->blockName(), "idle");
    }
    EXPECT_EQ(h.importRecords(), 0);

    // A cancelled pick does nothing at all.
    const qsizetype shown = h.messages().size();
    // Nothing is queued any more, so the picker answers as if the user had closed it.
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    ScreenHarness::settle();
    EXPECT_EQ(h.messages().size(), shown);
}

// The file is sound here and the store is at fault, so the message must name the database and not
// the columns or the content.
TEST(ImportScreen, AStoreThatRefusesToWriteIsNotBlamedOnTheFile)
{
    Harness h("import-read-only-store");
    auto* screen = h.open("stammdaten");
    // With query_only SQLite still reads but refuses every write on this connection, so settings
    // and mapping load and the import fails on storing.
    test::await(h.database()->run([](Connection& c) { c.executeScript(QStringLiteral("PRAGMA query_only = 1;")); }));
    h.offer("20240115_OG Nord_all.csv", stammdatenSample());
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    EXPECT_TRUE(h.waitForMessage(QStringLiteral("Fehler beim Importieren: Die Datenbankdatei ist schreibgeschützt.")))
        << h.messages().join(u'\n').toStdString();
    EXPECT_EQ(screen->blockName(), "idle");
    test::await(h.database()->run([](Connection& c) { c.executeScript(QStringLiteral("PRAGMA query_only = 0;")); }));
    EXPECT_EQ(h.members(), 0);
}

// Unlike an unreadable file, a run that has started and failed puts its reason on the error card,
// which stays until the user clicks.
TEST(ImportScreen, FailedRunShowsTheErrorCardUntilRetry)
{
    Harness h("import-run-fails");
    // A stored mapping without the first name: the check finds nothing missing, the run refuses.
    ColumnMappingService mappings(h.database());
    // Stored and awaited before the screen opens, so that the run finds this mapping in place of
    // the default one.
    test::await(mappings.saveStammdatenMapping({{"memberId", "iD"}, {"lastName", "Nachname"}}));
    auto* screen = h.open("stammdaten");
    h.offer("20240115_X_all.csv", stammdatenSample());
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(screen, "error"));
    EXPECT_EQ(screen->errorCard()->message(),
              "Ungültige CSV-Kopfzeilen. Stellen Sie sicher, dass alle erforderlichen Felder vorhanden sind.");
    EXPECT_EQ(h.members(), 0);
    EXPECT_EQ(screen->retryButton()->text(), "Erneut versuchen");
    // Retry only leads back to "idle", where the user picks anew; the single pick request below
    // shows that neither picker nor import ran again.
    QTest::mouseClick(screen->retryButton(), Qt::LeftButton);
    EXPECT_TRUE(reaches(screen, "idle"));
    EXPECT_EQ(h.platform.filePicker->pickRequests.size(), 1); // nothing repeated
}

// Follows one user from the master data to the movements and back home, with the state shared by
// the screens in view.
TEST(ImportScreen, MovementFileAndTheSwitchBetweenKinds)
{
    Harness h("import-movements");
    auto* first = h.open("stammdaten");
    h.offer("20240115_OG Nord_all.csv", stammdatenSample());
    QTest::mouseClick(first->pickButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(first, "success"));

    QTest::mouseClick(first->switchButton(), Qt::LeftButton);
    ScreenHarness::settle();
    // The switch puts a new screen in the place of the old one, so it is fetched from the
    // navigator and "first" is not used any further.
    auto* movements = qobject_cast<ImportScreen*>(h.navigator()->top());
    ASSERT_NE(movements, nullptr);
    EXPECT_EQ(movements->importType(), "bewegungen");
    EXPECT_EQ(movements->appBar()->title(), "Bewegungen importieren");
    // The first run had ended in "success", so "idle" here means that the switch reset the shared
    // state.
    EXPECT_EQ(movements->blockName(), "idle");
    // Home and one import screen make 2; a screen pushed on top of the old one would make 3.
    EXPECT_EQ(h.navigator()->depth(), 2); // replaced, not stacked

    // Never asked for group or date, whatever the name.
    h.offer("bewegungen.csv", bewegungenSample());
    QTest::mouseClick(movements->pickButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(movements, "success"));
    EXPECT_TRUE(ScreenHarness::noDialog<OgDatePromptDialog>());
    // Movements belong to no group, so the line with "Ortsgruppe" is missing.
    EXPECT_EQ(movements->successCard()->lines(), QStringList{"2 Datensaetze importiert"});
    EXPECT_EQ(movements->switchButton()->text(), "Jetzt Stammdaten importieren");

    // Another import screen opens on the finished state until it is reset.
    auto* again = h.open("stammdaten");
    EXPECT_EQ(again->blockName(), "success");
    // Takes the extra screen away again, so that the back button clicked next is on the visible
    // screen.
    h.navigator()->pop();
    ScreenHarness::settle();
    QTest::mouseClick(movements->appBar()->backButton(), Qt::LeftButton);
    ScreenHarness::settle();
    EXPECT_EQ(h.navigator()->top(), h.home());
}

// The file offered for saving follows the kind of the screen, here the movements.
TEST(ImportScreen, SampleFileIsSavedWithItsMessage)
{
    Harness h("import-sample");
    auto* screen = h.open("bewegungen");
    const QString target = test::freshDir("import-sample-out") + "/probe.csv";
    // The answer is the path the user would choose, and it must be queued before the click.
    h.platform.filePicker->saveAnswers.append(target);
    QTest::mouseClick(screen->sampleButton(), Qt::LeftButton);
    const QString name = ColumnMappingService::sampleFileName("csv");
    // The message names the proposed file name and not the chosen one, which is probe.csv here.
    ASSERT_TRUE(h.waitForMessage(QStringLiteral("Beispieldatei „") + name
                                 + "\" gespeichert – diese Datei kannst du direkt importieren."));
    EXPECT_EQ(h.platform.filePicker->saveRequests.first().fileName, name);
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Compared byte for byte with the sample that the other tests import, so what is saved can be
    // picked again as it is.
    EXPECT_EQ(saved.readAll(), bewegungenSample());

    // Cancelled: no message.
    const qsizetype shown = h.messages().size();
    // No second path is queued, so this save counts as cancelled.
    QTest::mouseClick(screen->sampleButton(), Qt::LeftButton);
    ScreenHarness::settle();
    EXPECT_EQ(h.messages().size(), shown);
}

// Member and movement files as other programs write them, picked on the screen into a store
// that holds last month's members: what the screen shows and tells, and what is stored.
TEST(ImportScreen, FilesAsOtherProgramsWriteThemShowWhatWasRead)
{
    const QByteArray bom = "\xEF\xBB\xBF";
    // UTF-8 does not allow surrogates, so these six bytes cannot be read as a character; the case
    // below expects a single U+FFFD for all of them.
    const QByteArray cesuEmoji = QByteArray::fromHex("eda0bdedb880");
    struct Case {
        const char* why;
        const char* type;
        QByteArray bytes;
        const char* block;
        QStringList shown; // the lines of the success card, or the error card's message
        qint64 stored; // members (or movements) afterwards
        // Cases that leave the name alone rely on this default, failed ones included, since the
        // earlier import must survive them.
        const char* storedName = "Erika"; // the first name of member 100002 (or the mover) afterwards
    };
    // Index 0 is the header, 1 and 2 are the data rows. Counted as lines of the file they are 1, 2
    // and 3.
    const QList<QByteArray> members = stammdatenSample().split('\n');
    const QList<QByteArray> movements = bewegungenSample().split('\n');
    // Writes the lines with one kind of line end. A "\r" left over from the split is removed
    // first: "a\r" and "b\r" with the end "\r" give "a\rb\r", not doubled ends with blank lines
    // between them.
    auto joined = [](const QList<QByteArray>& lines, const QByteArray& end) {
        QByteArray out;
        for (const QByteArray& line : lines)
            out += QByteArray(line).replace("\r", "") + end;
        return out;
    };
    // A copy, so that the other cases keep the unchanged rows.
    QList<QByteArray> withEmoji = members;
    withEmoji[2].replace("Erika", "Erika" + cesuEmoji);
    const Case cases[] = {
        {"CR line ends", "stammdaten", joined(members, "\r"), "success",
         {"Ortsgruppe: OG Nord", "2 Datensaetze importiert"}, 2},
        {"a header alone", "stammdaten", joined(members.mid(0, 1), "\r\n"), "error",
         {"CSV-Datei enthaelt keine Daten"}, 2},
        {"one emoji written as two surrogates", "stammdaten", joined(withEmoji, "\r\n"), "success",
         {"Ortsgruppe: OG Nord", "2 Datensaetze importiert", "Nicht lesbare Zeichen durch \uFFFD ersetzt: Zeile 3"}, 2,
         "Erika\uFFFD"},
        {"two exports glued", "stammdaten",
         bom + joined(members.mid(0, 2), "\r\n") + bom + joined({members[0], members[2]}, "\r\n"), "success",
         {"Ortsgruppe: OG Nord", "2 Datensaetze importiert", "Wiederholte Kopfzeile übersprungen: Zeile 3"}, 2},
        {"Unicode text: UTF-16 LE with its mark, TAB", "stammdaten", resaved(stammdatenSample(), u'\t', true),
         "success", {"Ortsgruppe: OG Nord", "2 Datensaetze importiert", "Zeichensatz der Datei: UTF-16 LE"}, 2},
        {"movements: Windows-1252 with \",\"", "bewegungen", resaved(bewegungenSample(), u',', false), "success",
         {"2 Datensaetze importiert", "Zeichensatz der Datei: Windows-1252"}, 2},
        {"movements: a header alone", "bewegungen", joined(movements.mid(0, 1), "\r\n"), "error",
         {"CSV-Datei enthaelt keine Daten"}, 2},
        {"movements: CR line ends, two exports glued", "bewegungen",
         joined(movements.mid(0, 2), "\r") + bom + joined({movements[0], movements[2]}, "\r"), "success",
         {"2 Datensaetze importiert", "Wiederholte Kopfzeile übersprungen: Zeile 3"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Harness h(QStringLiteral("import-as-written"));
        // Wrapped in QByteArray so that == compares the text; two plain char pointers would be
        // compared by address.
        const bool stammdaten = QByteArray(c.type) == "stammdaten";
        auto* first = h.open(c.type);
        h.offer("20240115_OG Nord_all.csv", stammdaten ? stammdatenSample() : bewegungenSample());
        QTest::mouseClick(first->pickButton(), Qt::LeftButton);
        ASSERT_TRUE(reaches(first, "success"));
        // Resets the shared state. Without it the second screen would open on "success", and the
        // wait below would end at once on the result of the first import.
        QTest::mouseClick(first->doneButton(), Qt::LeftButton);
        ScreenHarness::settle();

        auto* screen = h.open(c.type);
        // A month later than the first file. The name fits the pattern, so the master data cases
        // run without the prompt.
        h.offer("20240215_OG Nord_all.csv", c.bytes);
        QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
        ASSERT_TRUE(reaches(screen, c.block)) << screen->blockName().toStdString();
        if (QByteArray(c.block) == "success") {
            EXPECT_EQ(screen->successCard()->lines(), c.shown);
            // The spoken text holds the same lines after the headline, so a remark on the card
            // reaches a screen reader too.
            EXPECT_EQ(screen->successCard()->spokenText(), (QStringList{"Import erfolgreich!"} + c.shown).join(", "));
        } else {
            EXPECT_EQ(screen->errorCard()->message(), c.shown.join(u'\n'));
        }
        EXPECT_EQ(stammdaten ? h.members() : h.movements(), c.stored);
        const QString name = QString::fromUtf8(c.storedName);
        // The table name is put into the statement, as SQL cannot bind one, while the first name
        // is bound as a value. Exactly one row must match: 0 would mean a lost or wrong name, 2 a
        // member or movement stored twice.
        EXPECT_EQ(test::await(h.database()->run([stammdaten, name](Connection& conn) {
                      return conn.query(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE member_id = '100002' AND first_name = ?")
                                            .arg(QLatin1String(stammdaten ? "members" : "movements")),
                                        {name}).rows.at(0).at(0).toLongLong();
                  })),
                  1);
    }
}
