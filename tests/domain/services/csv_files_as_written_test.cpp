// Member and movement files as other programs write them (line ends of every kind, a few
// broken UTF-8 sequences, code pages, UTF-16, other separators, a header alone, two exports
// glued together), imported the way the import screen imports them into a store that already
// holds data. Each file is
// checked against the same data written plainly: every stored column, the change log, the
// import record and the result.
#include "data/database/app_database.h"
#include "data/database/tables/import_records_table.h"
#include "data/database/tables/member_changes_table.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/csv_import_service.h"

#include "python_tools.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace velun;
using velun::test::await;
using namespace Qt::Literals::StringLiterals;

namespace {

// Midnight local time, for delivery dates where only the day matters.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

using Table = QList<QStringList>; // header row first, then the data rows

// The UTF-8 byte-order mark. written does not add it, so a case that wants one puts it in front,
// also in the middle of a file where a second export begins.
const QByteArray bom = "\xEF\xBB\xBF";
const QByteArray cesuEmoji = QByteArray::fromHex("eda0bdedb880"); // U+1F600 as two encoded surrogates
// The first half of cesuEmoji without its partner. UTF-8 does not allow surrogates, alone or in
// pairs, so both constants are broken input even though their bytes have the shape of a three-byte
// sequence.
const QByteArray loneSurrogate = QByteArray::fromHex("eda0bd");
// What the tests expect in place of an unreadable sequence: one replacement character for the
// whole of cesuEmoji, for loneSurrogate and for a single stray byte alike.
const QString fffd = QStringLiteral("\uFFFD");

// The rows joined with ";" (cells holding ";", a quote or a line end in quotes), each row
// ended by the line end of the list, in turn.
QByteArray written(const Table& rows, const QList<QByteArray>& lineEnds = { "\n" }, bool latin1 = false)
{
    QByteArray out;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QStringList cells;
        // The cell is taken by copy because quoting changes it, while the table is still needed as
        // the expected result.
        for (QString cell : rows.at(r)) {
            // Inner quotes are doubled before the outer pair goes on: a"b becomes "a""b". A lone
            // CR counts as a line end too, otherwise the cases with CR inside a cell would split
            // their row.
            if (cell.contains(u';') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r'))
                cell = u'"' + cell.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
            cells << cell;
        }
        const QString line = cells.join(u';');
        // toLatin1 cannot keep characters beyond U+00FF, so tables written this way must stay
        // within Latin-1.
        out += latin1 ? line.toLatin1() : line.toUtf8();
        // The list starts over when it is used up, so it must not be empty. With five ends and a
        // table of a header and four rows, each end is used exactly once.
        out += lineEnds.at(r % lineEnds.size());
    }
    return out;
}

// Shows differences that look alike on screen: "ü" gives "c3 bc", while a replacement character
// gives "ef bf bd".
QString hex(const QString& s)
{
    return QString::fromLatin1(s.toUtf8().toHex(' '));
}

// Every column of the rows of `table` in the mode "og" but those that differ from run to run,
// as "column=value" lines; texts also as their UTF-8 bytes.
QStringList dump(AppDatabase& db, const QString& table, const QString& orderBy)
{
    // Table and order are pasted into the SQL as they stand, so they must be names from the tests
    // themselves, and the table needs a data_mode column.
    const SqlRows rows = await(db.run([=](Connection& c) {
        return c.query(QStringLiteral("SELECT * FROM %1 WHERE data_mode = 'og' ORDER BY %2").arg(table, orderBy));
    }));
    // Row ids, time stamps and the link to the import record may differ between two stores with
    // equal content; comparing them would make the match with the reference store fail for no
    // reason. A new column of this kind has to be added here.
    static const QStringList volatileColumns { "id", "created_at", "updated_at", "imported_at", "import_record_id" };
    QStringList out;
    for (const QVariantList& row : rows.rows) {
        QStringList cells;
        for (qsizetype c = 0; c < rows.columns.size(); ++c) {
            if (volatileColumns.contains(rows.columns.at(c)))
                continue;
            const QVariant v = row.at(c);
            // A text cell carries its bytes as well, so "Köln" is followed by [4b c3 b6 6c 6e].
            // NULL has no bytes behind it, which tells it apart from an empty text, shown as "[]",
            // and from the word NULL stored as text.
            cells << rows.columns.at(c) + u'='
                    + (v.isNull() ? QStringLiteral("NULL")
                                  : v.toString() + (v.typeId() == QMetaType::QString ? u" ["_s + hex(v.toString()) + u']'
                                                                                       : QString()));
        }
        out << cells.join(u" | "_s);
    }
    return out;
}

// A database with the import service on top, plus readers that turn tables into lists of strings
// which EXPECT_EQ can compare and print. The tests open one for the file under test and a second,
// under another name, for the reference; the names must differ because both are open at once.
struct Store {
    explicit Store(const QString& name)
        : db(std::make_shared<AppDatabase>(test::freshDir(name) + QStringLiteral("/harnwick_manager.sqlite")))
        , service(db)
    {
    }
    // Mode "og" is fixed here to match the filter in dump; rows imported in another mode would be
    // missing from members(). The mapping is the default one, so the header names of the test
    // tables have to be names it knows.
    ImportResult importStammdaten(const QByteArray& bytes, const QString& fileName, const QDateTime& date)
    {
        return await(service.importStammdatenWithMapping(bytes, fileName, QStringLiteral("og"), date,
            QStringLiteral("OG Nord"), ColumnMappingService::defaultStammdatenMapping()));
    }
    ImportResult importBewegungen(const QByteArray& bytes, const QString& fileName)
    {
        return await(
            service.importBewegungenWithMapping(bytes, fileName, ColumnMappingService::defaultBewegungenMapping()));
    }
    // Members are sorted by their own number, so the order of insertion does not matter here,
    // whereas movements are sorted by row id and therefore also compare the order in which the
    // file's rows were stored.
    QStringList members() { return dump(*db, QStringLiteral("members"), QStringLiteral("member_id")); }
    QStringList movements() { return dump(*db, QStringLiteral("movements"), QStringLiteral("id")); }
    // The change log in id order, so both the entries and their sequence are compared. A missing
    // field reads "-", and a missing old or new value reads "2d", the hex form of the same dash.
    QStringList changes()
    {
        QStringList out;
        for (const MemberChangeData& c : rows<MemberChangesTable>())
            out << c.memberId + u' ' + c.changeType + u' ' + c.field.value_or(u"-"_s) + u' '
                    + hex(c.oldValue.value_or(u"-"_s)) + u" -> "_s + hex(c.newValue.value_or(u"-"_s));
        return out;
    }
    // The import records as their lasting columns.
    QStringList records()
    {
        QStringList out;
        for (const ImportRecordData& r : rows<ImportRecordsTable>())
            out << r.importType + u' ' + r.fileName + u' ' + QString::number(r.recordCount) + u' ' + r.status + u' '
                    + r.errorMessage.value_or(u"-"_s);
        return out;
    }
    // Reads the whole table, without the mode filter dump applies, in id order. The tests rely on
    // this order to pair the n-th stored row with the n-th data row of a file.
    template <class T> QList<typename T::Data> rows()
    {
        return await(db->run([](Connection& c) { return c.select<T>({ .orderBy = QStringLiteral("\"id\"") }); }));
    }

    std::shared_ptr<AppDatabase> db;
    CsvImportService service;
};

// The cases address cells by position in this list: 2 is the first name, 3 the street, 4 the city.
// Moving a column means changing those indexes too.
const QStringList memberHeader { "iD", "Nachname", "Vorname", "Straße", "Ort", "Tätigkeit" };

// Last month's delivery: what the store holds before each file.
Table lastMonth()
{
    // The letters beyond ASCII all exist in Latin-1, which the Latin-1 case needs; a "€" or "„"
    // here would be lost in written.
    return {
        memberHeader,
        { "1001", "Müller", "Jürgen", "Hauptstraße 1", "Köln", "Pflege" },
        { "1002", "Öztürk", "Aylin", "Bahnhofstraße 2", "Düsseldorf", "Büro" },
        { "1003", "Weiß", "Zoë", "Gartenweg 3", "Bad Tölz", "Küche" },
        { "1004", "Lefèvre", "René", "Ringstraße 4", "Zürich", "Lager" },
    };
}

// This month's: one member changed street.
Table thisMonth()
{
    // Row 0 is the header, so t[2][3] is the street of member 1002. The change gives the second
    // import something to put in the change log, while the other three members stay as they were.
    Table t = lastMonth();
    t[2][3] = QStringLiteral("Neue Straße 5");
    return t;
}

// What a run left, printed when asked for (VELUN_SHOW_IMPORTS=1): to read a table of files
// at a glance.
void show(const char* why, const ImportResult& r, const QString& lastRecord, const QStringList& rows)
{
    // Output only, no checks. The texts qPrintable points to live until the end of the printf
    // statement, so the pointers must not be stored and used later.
    std::printf("== %s\n   result: %s, %lld rows%s\n   last import record: %s\n", why,
        r.success ? "success" : qPrintable(u"error \""_s + r.errorMessage.value_or(QString()) + u'"'),
        qlonglong(r.recordCount), qPrintable(r.notes.isEmpty() ? QString() : u", notes: "_s + r.notes.join(u" / "_s)),
        qPrintable(lastRecord));
    for (const QString& row : rows)
        std::printf("   %s\n", qPrintable(row));
}

// One file and what must come of it. A case that is to be read fills readAs and may list notes; a
// case that is to be refused leaves readAs empty and must set error, since the member test then
// turns that pointer into the expected message.
struct FileCase {
    const char* why;
    QByteArray bytes;
    std::optional<Table> readAs; // the data as it must be stored; nothing: refused
    const char* error = nullptr;
    QStringList notes = {};
};

} // namespace

TEST(MemberFilesAsWritten, EachFileIsReadAsWrittenOrRefused)
{
    // The common starting point; the cases below differ from it in line ends, encoding, a single
    // cell or repeated headers.
    const Table plain = thisMonth();
    // The bytes of this month's file, with one cell replaced by raw bytes.
    auto withBytes = [&](int row, int column, const QByteArray& raw) {
        // A QString cannot carry broken UTF-8, so the cell is first written as "@@" and swapped
        // for the raw bytes after encoding. The marker must not occur anywhere else in the table,
        // because replace changes every match.
        Table marked = plain;
        marked[row][column] = QStringLiteral("@@");
        QByteArray b = written(marked);
        b.replace("@@", raw);
        return b;
    };
    auto storedAs = [&](int row, int column, const QString& text) {
        // The counterpart to withBytes: the same cell, with the text the store should hold once
        // the bytes have been read.
        Table t = plain;
        t[row][column] = text;
        return t;
    };
    Table twoLines = plain;
    // The line end inside the cell has to survive as data. Both variants are expected back exactly
    // as written, so a reader that turned CR or CR LF into LF throughout would fail here.
    twoLines[2][3] = QStringLiteral("Bahnhofstraße 2\rHinterhaus");
    Table twoLinesCrLf = plain;
    twoLinesCrLf[2][3] = QStringLiteral("Bahnhofstraße 2\r\nHinterhaus");
    const Table firstExport = plain.mid(0, 3);
    const Table secondExport = Table { plain[0] } + plain.mid(3);

    const FileCase cases[] = {
        { "LF", written(plain, { "\n" }), plain },
        { "CR LF", written(plain, { "\r\n" }), plain },
        { "CR (older Mac programs)", written(plain, { "\r" }), plain },
        { "CR without one at the end", written(plain, { "\r" }).chopped(1), plain },
        { "mixed LF, CR LF and one lone CR", written(plain, { "\n", "\r\n", "\r", "\n", "\r\n" }), plain },
        { "CR inside a quoted field, CR line ends", written(twoLines, { "\r" }), twoLines },
        { "CR LF inside a quoted field, CR LF line ends", written(twoLinesCrLf, { "\r\n" }), twoLinesCrLf },
        { "UTF-8 with one emoji written as two surrogates", withBytes(3, 2, "Zo\xC3\xAB" + cesuEmoji),
            storedAs(3, 2, u"Zoë"_s + fffd), nullptr, { u"Nicht lesbare Zeichen durch \uFFFD ersetzt: Zeile 4"_s } },
        { "UTF-8 with one lone surrogate", withBytes(4, 4, "Z\xC3\xBCrich" + loneSurrogate),
            storedAs(4, 4, u"Zürich"_s + fffd), nullptr, { u"Nicht lesbare Zeichen durch \uFFFD ersetzt: Zeile 5"_s } },
        { "UTF-8 with one stray Latin-1 byte", withBytes(1, 2, "J\xFCrgen"), storedAs(1, 2, u"J\uFFFDrgen"_s),
            nullptr, { u"Nicht lesbare Zeichen durch \uFFFD ersetzt: Zeile 2"_s } },
        { "a true Latin-1 file", written(plain, { "\r\n" }, true), plain, nullptr,
            { u"Zeichensatz der Datei: Windows-1252"_s } },
        { "a header alone", written(Table { memberHeader }), std::nullopt, "CSV-Datei enthaelt keine Daten" },
        { "a header alone, CR", written(Table { memberHeader }, { "\r" }), std::nullopt,
            "CSV-Datei enthaelt keine Daten" },
        { "a header and blank lines", written(Table { memberHeader }) + "\r\n;;\r \n", std::nullopt,
            "CSV-Datei enthaelt keine Daten" },
        { "a header repeated, no member", bom + written(Table { memberHeader }) + bom + written(Table { memberHeader }),
            std::nullopt, "CSV-Datei enthaelt keine Daten" },
        { "two exports glued, each with its mark", bom + written(firstExport) + bom + written(secondExport), plain,
            nullptr, { u"Wiederholte Kopfzeile übersprungen: Zeile 4"_s } },
        { "two exports glued, without marks", written(firstExport) + written(secondExport), plain, nullptr,
            { u"Wiederholte Kopfzeile übersprungen: Zeile 4"_s } },
        { "two CR LF exports glued with their marks", bom + written(firstExport, { "\r\n" }) + bom
                + written(secondExport, { "\r\n" }) + bom + written(Table { memberHeader }, { "\r\n" }),
            plain, nullptr, { u"Wiederholte Kopfzeile übersprungen: Zeilen 4 und 7"_s } },
    };

    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.why);
        Store s(QStringLiteral("member_file"));
        // Last month's data has to be in place first, or there would be nothing for a refused file
        // to leave untouched and no old street for the change log. An ASSERT that fails here ends
        // the whole test, not just this case.
        ASSERT_TRUE(s.importStammdaten(written(lastMonth()), "20240115_OG Nord_all.csv", day(2024, 1, 15)).success);
        const QStringList membersBefore = s.members();
        const QStringList changesBefore = s.changes();
        const QStringList recordsBefore = s.records();

        // The date is a month after the first import, as with a real next delivery.
        const ImportResult r = s.importStammdaten(c.bytes, "20240215_OG Nord_all.csv", day(2024, 2, 15));
        if (qEnvironmentVariableIsSet("VELUN_SHOW_IMPORTS"))
            show(c.why, r, s.records().last(), s.members());
        // A refused file must leave no trace: members, change log and import records are compared
        // with the state before it, so not even a record of the failed attempt may appear.
        if (!c.readAs) {
            EXPECT_FALSE(r.success);
            EXPECT_EQ(r.errorMessage, QString::fromUtf8(c.error));
            EXPECT_EQ(s.members(), membersBefore);
            EXPECT_EQ(s.changes(), changesBefore);
            EXPECT_EQ(s.records(), recordsBefore);
            continue;
        }
        // Noted as a failure and skipped, instead of an ASSERT, so the remaining files are still
        // tried.
        if (!r.success) {
            ADD_FAILURE() << r.errorMessage.value_or(QString()).toStdString();
            continue;
        }
        EXPECT_EQ(r.recordCount, c.readAs->size() - 1);
        EXPECT_EQ(r.ogName, u"OG Nord"_s);
        EXPECT_EQ(r.notes, c.notes);

        // The same data written plainly, into a store like this one.
        Store reference(QStringLiteral("member_file_reference"));
        // The reference takes the same two steps, but with the expected data as LF-ended UTF-8.
        // Replacement characters are part of that data as ordinary text, so this file has no
        // broken bytes and any difference comes from how the tested file was read.
        ASSERT_TRUE(
            reference.importStammdaten(written(lastMonth()), "20240115_OG Nord_all.csv", day(2024, 1, 15)).success);
        ASSERT_TRUE(
            reference.importStammdaten(written(*c.readAs), "20240215_OG Nord_all.csv", day(2024, 2, 15)).success);
        // Compares every lasting column, including those the file does not fill, which the cell
        // check further down does not look at.
        EXPECT_EQ(s.members(), reference.members());
        EXPECT_EQ(s.changes(), reference.changes());
        EXPECT_EQ(s.records(), reference.records());
        // Spelled out as a literal, because two stores that went wrong in the same way would still
        // agree with each other. For the plain file this is "stammdaten 20240215_OG Nord_all.csv 4
        // success -", where the dash stands for no error message.
        EXPECT_EQ(s.records().last(),
            u"stammdaten 20240215_OG Nord_all.csv "_s + QString::number(c.readAs->size() - 1) + u" success -"_s);

        // The names and the other cells, character for character.
        const auto stored = s.rows<MembersTable>();
        EXPECT_EQ(stored.size(), c.readAs->size() - 1);
        // Bounded by both sizes: the size check above does not stop the test, so a missing or
        // extra row must not lead to reading past the end.
        for (qsizetype i = 0; i < stored.size() && i + 1 < c.readAs->size(); ++i) {
            const QStringList& want = c.readAs->at(i + 1);
            const MemberData& m = stored.at(i);
            // The order has to follow memberHeader. No cell of the expected tables is empty, so a
            // "-" in the output points to a value that was not stored.
            const QStringList got { m.memberId, m.lastName, m.firstName, m.street.value_or(u"-"_s),
                m.city.value_or(u"-"_s), m.activity.value_or(u"-"_s) };
            EXPECT_EQ(got, want) << hex(got.join(u';')).toStdString() << "\n" << hex(want.join(u';')).toStdString();
        }
    }
}

// Checks the wording of the notes: singular and plural, the cut after ten lines, and both kinds of
// note together. Only the result is looked at, so one import into an empty store is enough.
TEST(MemberFilesAsWritten, TheResultNamesReplacedCharactersAndSkippedHeaders)
{
    Table plain = thisMonth();
    for (int i = 0; i < 11; ++i)
        plain << QStringList { QString::number(2000 + i), u"Nach"_s, u"Vor"_s, u"Weg"_s, u"Ort"_s, u"Büro"_s };
    struct Case {
        const char* why;
        QByteArray bytes;
        QStringList notes;
    };
    QByteArray manyBroken = written(plain);
    for (int i = 0; i < 11; ++i)
        manyBroken.replace(QByteArray::number(2000 + i) + ";Nach", QByteArray::number(2000 + i) + ";N\xE4" "ch");
    QByteArray twoBroken = written(plain);
    twoBroken.replace("2003;Nach", "2003;N\xE4" "ch").replace("1003;Wei\xC3\x9F", "1003;Wei" + cesuEmoji);
    const Table head { plain[0] };
    const Case cases[] = {
        { "plain", written(plain), {} },
        { "two rows", twoBroken, { u"Nicht lesbare Zeichen durch \uFFFD ersetzt: Zeilen 4 und 9"_s } },
        { "eleven rows", manyBroken,
            { u"Nicht lesbare Zeichen durch \uFFFD ersetzt: Zeilen 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 und 1 weitere"_s } },
        { "both", twoBroken + bom + written(head),
            { u"Nicht lesbare Zeichen durch \uFFFD ersetzt: Zeilen 4 und 9"_s,
                u"Wiederholte Kopfzeile übersprungen: Zeile 17"_s } },
        { "a header repeated with blanks and a trailing separator",
            written(plain.mid(0, 3)) + " iD ; Nachname;Vorname;Straße;Ort;Tätigkeit;\n" + written(plain.mid(3)),
            { u"Wiederholte Kopfzeile übersprungen: Zeile 4"_s } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Store s(QStringLiteral("member_file_notes"));
        const ImportResult r = s.importStammdaten(c.bytes, "20240215_OG Nord_all.csv", day(2024, 2, 15));
        ASSERT_TRUE(r.success) << r.errorMessage.value_or(QString()).toStdString();
        // The same 15 members in every case: a row with a replaced character still counts, a
        // skipped header does not.
        EXPECT_EQ(r.recordCount, plain.size() - 1);
        EXPECT_EQ(r.notes, c.notes);
    }
}

namespace {

// The first five columns match memberHeader; the reason for leaving is at index 5, followed by the
// groups a member moves from and to.
const QStringList movementHeader { "iD", "Nachname", "Vorname", "Straße", "Ort", "Austrittsgrund", "VonOG", "AnOG" };

// 1002 has a reason for leaving and 1003 moves between two groups, while 1001 and 1004 have
// neither, so empty cells in the middle and at the end of a row are covered too.
Table movementsFile()
{
    return {
        movementHeader,
        { "1001", "Müller", "Jürgen", "Hauptstraße 1", "Köln", "", "", "" },
        { "1002", "Öztürk", "Aylin", "Bahnhofstraße 2", "Düsseldorf", "Umzug ins Ausland", "", "" },
        { "1003", "Weiß", "Zoë", "Gartenweg 3", "Bad Tölz", "", "OG Süd", "OG Nord" },
        { "1004", "Lefèvre", "René", "Ringstraße 4", "Zürich", "", "", "" },
    };
}

} // namespace

// The movement counterpart of the first member test. Every case here is a file that must be read,
// so readAs is set throughout and used without asking; notes are not compared.
TEST(MovementFilesAsWritten, EachFileIsReadAsWritten)
{
    const Table plain = movementsFile();
    auto withBytes = [&](int row, int column, const QByteArray& raw) {
        Table marked = plain;
        marked[row][column] = QStringLiteral("@@");
        QByteArray b = written(marked);
        b.replace("@@", raw);
        return b;
    };
    auto storedAs = [&](int row, int column, const QString& text) {
        Table t = plain;
        t[row][column] = text;
        return t;
    };
    Table twoLines = plain;
    // Puts the CR into the reason for leaving, a column the member file does not have.
    twoLines[2][5] = QStringLiteral("Umzug\rins Ausland");
    const Table firstExport = plain.mid(0, 3);
    const Table secondExport = Table { plain[0] } + plain.mid(3);
    const FileCase cases[] = {
        { "LF", written(plain), plain },
        { "CR LF", written(plain, { "\r\n" }), plain },
        { "CR", written(plain, { "\r" }), plain },
        { "mixed LF, CR LF and one lone CR", written(plain, { "\n", "\r\n", "\r", "\n", "\r\n" }), plain },
        { "CR inside a quoted field", written(twoLines, { "\r" }), twoLines },
        { "UTF-8 with one emoji written as two surrogates", withBytes(3, 2, "Zo\xC3\xAB" + cesuEmoji),
            storedAs(3, 2, u"Zoë"_s + fffd) },
        { "UTF-8 with one lone surrogate", withBytes(4, 4, "Z\xC3\xBCrich" + loneSurrogate),
            storedAs(4, 4, u"Zürich"_s + fffd) },
        { "UTF-8 with one stray Latin-1 byte", withBytes(1, 2, "J\xFCrgen"), storedAs(1, 2, u"J\uFFFDrgen"_s) },
        { "a true Latin-1 file", written(plain, { "\r\n" }, true), plain },
        { "two exports glued, with marks", bom + written(firstExport) + bom + written(secondExport), plain },
        { "two exports glued, without marks", written(firstExport) + written(secondExport), plain },
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.why);
        // An older movement with a number no case uses. It lets the row count below show whether
        // an import replaces the earlier movements or adds to them.
        const Table before { movementHeader, { "9", "Alt", "Eintrag", "", "", "", "", "" } };
        Store s(QStringLiteral("movement_file"));
        ASSERT_TRUE(s.importBewegungen(written(before), "alt.csv").success);
        const ImportResult r = s.importBewegungen(c.bytes, "bewegungen.csv");
        if (qEnvironmentVariableIsSet("VELUN_SHOW_IMPORTS"))
            show(c.why, r, s.records().last(), s.movements());
        if (!r.success) {
            ADD_FAILURE() << r.errorMessage.value_or(QString()).toStdString();
            continue;
        }
        EXPECT_EQ(r.recordCount, c.readAs->size() - 1);

        Store reference(QStringLiteral("movement_file_reference"));
        ASSERT_TRUE(reference.importBewegungen(written(before), "alt.csv").success);
        ASSERT_TRUE(reference.importBewegungen(written(*c.readAs), "bewegungen.csv").success);
        EXPECT_EQ(s.movements(), reference.movements());
        EXPECT_EQ(s.records(), reference.records());
        // The newest record must belong to this file. The records compared just above also include
        // the one for alt.csv, so the earlier import has to stay on record although its movement
        // is gone.
        EXPECT_EQ(s.records().last(),
            u"bewegungen bewegungen.csv "_s + QString::number(c.readAs->size() - 1) + u" success -"_s);

        const auto stored = s.rows<MovementsTable>();
        // Four rows and not five: the movement "Alt" from the first import must no longer be
        // there.
        EXPECT_EQ(stored.size(), c.readAs->size() - 1);
        for (qsizetype i = 0; i < stored.size() && i + 1 < c.readAs->size(); ++i) {
            const QStringList& want = c.readAs->at(i + 1);
            const MovementData& m = stored.at(i);
            // Here a missing value and an empty text count as equal, since many cells of the file
            // are empty. The comparison with the reference store above does tell them apart.
            const QStringList got { m.memberId, m.lastName, m.firstName, m.street.value_or(u""_s),
                m.city.value_or(u""_s), m.exitReason.value_or(u""_s), m.fromOg.value_or(u""_s),
                m.toOg.value_or(u""_s) };
            EXPECT_EQ(got, want) << hex(got.join(u';')).toStdString() << "\n" << hex(want.join(u';')).toStdString();
        }
    }
}

namespace {

// One export as a spreadsheet program writes it: Python's csv module and codecs write it, so
// the reader under test meets bytes it did not make itself.
struct Export {
    Table rows;
    const char* codec; // Python's name: "utf-8", "cp1252", "mac_roman", "utf-16-le", "utf-16-be"
    const char* separator;
    const char* lineEnd;
    // Needed as a switch because Python's "utf-16-le" and "utf-16-be" codecs write no mark of
    // their own.
    bool mark = false; // a byte-order mark first
    bool lastLineEnd = true; // false: the last row lacks its line end
};

// Writes all exports in one Python run and returns their bytes back to back, so a list of two
// gives a file glued from two exports, each with its own codec, separator and mark.
QByteArray pythonWritten(const QList<Export>& exports)
{
    // newline="" keeps StringIO from translating line ends, so the chosen ones arrive unchanged.
    // The mark is added as a character before encoding and so takes the byte order of the codec. A
    // character the codec lacks raises an error instead of being replaced, which shows up as a
    // failed run.
    static const QString script = QStringLiteral(R"(
import csv, io, json, sys
out = b""
for e in json.load(sys.stdin):
    text = io.StringIO(newline="")
    writer = csv.writer(text, delimiter=e["separator"], lineterminator=e["lineEnd"])
    writer.writerows(e["rows"])
    written = text.getvalue()
    if not e["lastLineEnd"]:
        written = written[: -len(e["lineEnd"])]
    out += (("\ufeff" if e["mark"] else "") + written).encode(e["codec"])
sys.stdout.buffer.write(out)
)");
    QJsonArray all;
    for (const Export& e : exports) {
        QJsonArray rows;
        for (const QStringList& row : e.rows)
            rows.append(QJsonArray::fromStringList(row));
        // The script looks these keys up by name; a renamed key must change in both places.
        all.append(QJsonObject { { "rows", rows }, { "codec", e.codec }, { "separator", e.separator },
            { "lineEnd", e.lineEnd }, { "mark", e.mark }, { "lastLineEnd", e.lastLineEnd } });
    }
    const test::PythonRun run = test::runTool(
        QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), script }, QJsonDocument(all).toJson());
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. The
    // caller stops on empty output instead.
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    return run.out;
}

// Every text the table holds, but a TAB that a file carried in quotes: a control character
// there is a character the reader garbled.
QStringList controlCharacters(AppDatabase& db, const QString& table)
{
    const SqlRows rows = await(db.run([=](Connection& c) { return c.query(u"SELECT * FROM "_s + table); }));
    QStringList found;
    for (const QVariantList& row : rows.rows) {
        for (const QVariant& v : row) {
            // Numbers and NULL are skipped; only texts can hold garbled characters.
            if (v.typeId() != QMetaType::QString)
                continue;
            for (const QChar c : v.toString()) {
                // The control category covers U+0080 to U+009F as well as the range below the
                // blank. Windows-1252 has "€" at 0x80, so a reader that took the file for Latin-1
                // would store U+0080, which is caught here. A text is listed once for each such
                // character.
                if (c.category() == QChar::Other_Control && c != u'\t')
                    found << v.toString();
            }
        }
    }
    return found;
}

// The other separators in quotes, and "€ ‚ „ … – — ‘ ’ “ ” •", which Windows-1252 holds at
// 0x80-0x9F and Mac Roman elsewhere.
const QString bakery = u"Bäckerei „Krüger“ – Süd, Kantine 5 €"_s;
const QString quotes = u"‚Einzel‘ … ’s — “Doppel” • Ende"_s;
// Holds all three separators the cases use, so whichever one a file is written with, this cell
// must be quoted and must not be split.
const QString hall = u"Halle 3;\tTor 2, links"_s;

// Every character has to exist in both Windows-1252 and Mac Roman, or Python could not write those
// files. "Œ" and the typographic quotes are outside Latin-1, which makes these cases stricter than
// the Latin-1 file of the earlier test.
Table memberExport()
{
    return {
        { "iD", "Nachname", "Vorname", "Straße", "Ort", "Tätigkeit", "Unternehmen 1", "Betrieb 1",
            "Beitragsgruppe_kurz" },
        { "1001", "Müller", "Jürgen", "Hauptstraße 1", "Köln", "Pflege", bakery, hall, "Vollzahler" },
        { "1002", "Öztürk", "Aylin", "Große Allee 2", "Düsseldorf", "Büro", quotes, "Werk Nord", "Vollzahler" },
        { "1003", "Weiß", "Zoë", "Gartenweg 3", "Bad Tölz", "Küche", u"Œuvre ÄÖÜ äöü ß"_s, "", "Ermäßigt" },
        { "1004", "Lefèvre", "René", "Ringstraße 4", "Zürich", "Lager", "", "", "Vollzahler" },
    };
}

// Carries the same difficult texts in movement columns, with quotes as the reason for leaving. As
// in the member table there are four data rows, which the shared checks on count and record text
// depend on.
Table movementExport()
{
    return {
        { "iD", "Nachname", "Vorname", "Straße", "Ort", "Austrittsgrund", "VonOG", "AnOG", "Unternehmen_1",
            "Betrieb_1" },
        { "1001", "Müller", "Jürgen", "Hauptstraße 1", "Köln", "", "", "", bakery, hall },
        { "1002", "Öztürk", "Aylin", "Große Allee 2", "Düsseldorf", quotes, "", "", "", "Werk Nord" },
        { "1003", "Weiß", "Zoë", "Gartenweg 3", "Bad Tölz", "", "OG Süd", "OG Nord", u"Œuvre ÄÖÜ äöü ß"_s, "" },
        { "1004", "Lefèvre", "René", "Ringstraße 4", "Zürich", "", "", "", "", "Lager Süd" },
    };
}

// The stored columns of the exports above, in their order.
QList<QStringList> storedMembers(Store& s)
{
    // The order follows the header of memberExport, so the result can be compared directly with
    // the table minus its first row. Missing values become empty texts because the file has empty
    // cells at those places.
    QList<QStringList> out;
    for (const MemberData& m : s.rows<MembersTable>())
        out << QStringList { m.memberId, m.lastName, m.firstName, m.street.value_or(""), m.city.value_or(""),
            m.activity.value_or(""), m.company1.value_or(""), m.location1.value_or(""),
            m.contributionGroup.value_or("") };
    return out;
}

QList<QStringList> storedMovements(Store& s)
{
    // Must keep to the ten columns of movementExport in the same way.
    QList<QStringList> out;
    for (const MovementData& m : s.rows<MovementsTable>())
        out << QStringList { m.memberId, m.lastName, m.firstName, m.street.value_or(""), m.city.value_or(""),
            m.exitReason.value_or(""), m.fromOg.value_or(""), m.toOg.value_or(""), m.company1.value_or(""),
            m.location1.value_or("") };
    return out;
}

struct SpreadsheetCase {
    const char* why;
    // A function of the table and not a finished file, because each case runs twice, once with
    // members and once with movements.
    std::function<QList<Export>(const Table&)> exports;
    QStringList notes; // of a file that is read
    // Null for a file that is read. A text is compared in full, while "" stands for the refusal
    // over missing columns, whose wording differs between members and movements and is checked in
    // the test itself.
    const char* error = nullptr; // the start of the refusal
};

} // namespace

// Master data and movements as spreadsheet programs save them, through the service calls the
// import screen makes, into a store that already holds last month's data: each file stores
// what was written, letter for letter, or is refused and changes nothing.
TEST(MemberFilesAsWritten, FilesAsSpreadsheetProgramsSaveThem)
{
    // Builds the usual case of a single export with its last line end in place. The inner lambda
    // copies the arguments, since it is called long after one has returned.
    auto one = [](const char* codec, const char* separator, const char* lineEnd, bool mark = false) {
        return [=](const Table& t) { return QList<Export> { { t, codec, separator, lineEnd, mark } }; };
    };
    // The refusal quotes the start of the file's first line, so a user can see which separator it
    // has. "|" appears here because the case is written with it.
    const QString badMembers
        = u"Ungültige CSV-Kopfzeilen. Stellen Sie sicher, dass alle erforderlichen Felder vorhanden sind. "
          "Die erste Zeile der Datei lautet „iD|Nachname|Vorname|Straße|"_s;
    const SpreadsheetCase cases[] = {
        { "Windows-1252, CR LF (CSV Trennzeichen-getrennt)", one("cp1252", ";", "\r\n"),
            { u"Zeichensatz der Datei: Windows-1252"_s } },
        { "Mac Roman, CR (CSV für Macintosh)", one("mac_roman", ";", "\r"), { u"Zeichensatz der Datei: Mac Roman"_s } },
        { "UTF-16 LE with its mark, TAB (Unicode-Text)", one("utf-16-le", "\t", "\r\n", true),
            { u"Zeichensatz der Datei: UTF-16 LE"_s } },
        { "UTF-16 BE with its mark, TAB", one("utf-16-be", "\t", "\n", true), { u"Zeichensatz der Datei: UTF-16 BE"_s } },
        { "UTF-8 with \",\", LF (an office suite)", one("utf-8", ",", "\n"), {} },
        { "UTF-8 with \",\", CR LF and its mark (an online spreadsheet)", one("utf-8", ",", "\r\n", true), {} },
        { "UTF-8 with \";\"", one("utf-8", ";", "\n"), {} },
        { "Windows-1252 with \",\"", one("cp1252", ",", "\r\n"), { u"Zeichensatz der Datei: Windows-1252"_s } },
        { "two exports glued, the first without its last line end",
            [](const Table& t) {
                return QList<Export> { { t.mid(0, 3), "utf-8", ";", "\r\n", true, false },
                    { Table { t[0] } + t.mid(3), "utf-8", ";", "\r\n", true } };
            },
            { u"Wiederholte Kopfzeile übersprungen: Zeile 4"_s } },
        { "no separator yields the columns", one("utf-8", "|", "\n"), {}, "" },
        { "a header alone", [](const Table& t) { return QList<Export> { { t.mid(0, 1), "cp1252", ";", "\r\n" } }; },
            {}, "CSV-Datei enthaelt keine Daten" },
    };

    for (const bool members : { true, false }) {
        const Table file = members ? memberExport() : movementExport();
        for (const SpreadsheetCase& c : cases) {
            SCOPED_TRACE(std::string(members ? "Stammdaten: " : "Bewegungen: ") + c.why);
            const QByteArray bytes = pythonWritten(c.exports(file));
            // Stops when Python delivered nothing; importing an empty file would only produce
            // misleading follow-up failures.
            ASSERT_FALSE(bytes.isEmpty());
            Store s(QStringLiteral("spreadsheet_file"));
            // Hides the difference between the two kinds of import, so the steps below are written
            // once. The date is used for members only.
            auto import = [&](const QByteArray& b, const char* name) {
                return members ? s.importStammdaten(b, name, day(2024, 2, 15)) : s.importBewegungen(b, name);
            };
            // The store starts with row 4, member 1004, taken from the same file, so the refusal
            // cases have data that must stay and the accepted ones meet a member already known.
            const Table before { file[0], file[4] };
            ASSERT_TRUE(import(written(before), "20240115_OG Nord_all.csv").success);
            const QStringList storedBefore = members ? s.members() : s.movements();
            const QStringList recordsBefore = s.records();

            const ImportResult r = import(bytes, "20240215_OG Nord_all.csv");
            if (qEnvironmentVariableIsSet("VELUN_SHOW_IMPORTS"))
                show(c.why, r, s.records().last(), members ? s.members() : s.movements());
            if (c.error) {
                EXPECT_FALSE(r.success);
                const QString error = r.errorMessage.value_or(QString());
                // An empty error text selects the check for missing columns. Only the start and
                // end of that message are compared; the rest of the quoted first line between them
                // is left open.
                if (*c.error) {
                    EXPECT_EQ(error, QString::fromUtf8(c.error));
                } else {
                    EXPECT_TRUE(error.startsWith(members ? badMembers
                                                         : u"Ungültige CSV-Kopfzeilen für Bewegungen. "
                                                           "Die erste Zeile der Datei lautet „iD|Nachname|"_s))
                        << error.toStdString();
                    EXPECT_TRUE(error.endsWith(u"erwartet werden die Spalten „iD“, „Nachname“ und „Vorname“, "
                                               "getrennt durch Semikolon, Komma oder Tabulator."_s))
                        << error.toStdString();
                }
                // As in the first test, refusal means no change to the stored rows and no new
                // import record.
                EXPECT_EQ(members ? s.members() : s.movements(), storedBefore);
                EXPECT_EQ(s.records(), recordsBefore);
                continue;
            }
            ASSERT_TRUE(r.success) << r.errorMessage.value_or(QString()).toStdString();
            EXPECT_EQ(r.recordCount, file.size() - 1);
            EXPECT_EQ(r.notes, c.notes);
            // The file name is the same for movements as for members, so the first word tells the
            // two kinds apart, and the 4 is the number of data rows in both tables.
            EXPECT_EQ(s.records().last(),
                (members ? u"stammdaten"_s : u"bewegungen"_s) + u" 20240215_OG Nord_all.csv 4 success -"_s);
            // Letter for letter, including separators, quotes and the TAB inside cells. The row of
            // the earlier import may appear only once, as the file has it.
            EXPECT_EQ(members ? storedMembers(s) : storedMovements(s), file.mid(1));
            const QString table = members ? u"members"_s : u"movements"_s;
            // Looks at every text column of the table, also those not listed in storedMembers or
            // storedMovements.
            EXPECT_EQ(controlCharacters(*s.db, table), QStringList());

            // Every other column as the same data written plainly would leave it.
            Store reference(QStringLiteral("spreadsheet_file_reference"));
            // Same steps and dates as import, but into the reference store; the two must be kept
            // alike, or the comparison below would measure that difference.
            auto importReference = [&](const QByteArray& b, const char* name) {
                return members ? reference.importStammdaten(b, name, day(2024, 2, 15))
                               : reference.importBewegungen(b, name);
            };
            ASSERT_TRUE(importReference(written(before), "20240115_OG Nord_all.csv").success);
            ASSERT_TRUE(importReference(written(file), "20240215_OG Nord_all.csv").success);
            EXPECT_EQ(members ? s.members() : s.movements(), members ? reference.members() : reference.movements());
            // Checked for movements as well, where both stores must likewise agree on what the
            // change log holds.
            EXPECT_EQ(s.changes(), reference.changes());
        }
    }
}
