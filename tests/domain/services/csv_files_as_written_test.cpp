// Member and movement files as other programs write them (line ends of every kind, a few
// broken UTF-8 sequences, Latin-1, a header alone, two exports glued together), imported the
// way the import screen imports them into a store that already holds data. Each file is
// checked against the same data written plainly: every stored column, the change log, the
// import record and the result.
#include "data/database/app_database.h"
#include "data/database/tables/import_records_table.h"
#include "data/database/tables/member_changes_table.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/csv_import_service.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace velun;
using velun::test::await;
using namespace Qt::Literals::StringLiterals;

namespace {

QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

using Table = QList<QStringList>; // header row first, then the data rows

const QByteArray bom = "\xEF\xBB\xBF";
const QByteArray cesuEmoji = QByteArray::fromHex("eda0bdedb880"); // U+1F600 as two encoded surrogates
const QByteArray loneSurrogate = QByteArray::fromHex("eda0bd");
const QString fffd = QStringLiteral("\uFFFD");

// The rows joined with ";" (cells holding ";", a quote or a line end in quotes), each row
// ended by the line end of the list, in turn.
QByteArray written(const Table& rows, const QList<QByteArray>& lineEnds = { "\n" }, bool latin1 = false)
{
    QByteArray out;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (QString cell : rows.at(r)) {
            if (cell.contains(u';') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r'))
                cell = u'"' + cell.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
            cells << cell;
        }
        const QString line = cells.join(u';');
        out += latin1 ? line.toLatin1() : line.toUtf8();
        out += lineEnds.at(r % lineEnds.size());
    }
    return out;
}

QString hex(const QString& s)
{
    return QString::fromLatin1(s.toUtf8().toHex(' '));
}

// Every column of the rows of `table` in the mode "og" but those that differ from run to run,
// as "column=value" lines; texts also as their UTF-8 bytes.
QStringList dump(AppDatabase& db, const QString& table, const QString& orderBy)
{
    const SqlRows rows = await(db.run([=](Connection& c) {
        return c.query(QStringLiteral("SELECT * FROM %1 WHERE data_mode = 'og' ORDER BY %2").arg(table, orderBy));
    }));
    static const QStringList volatileColumns { "id", "created_at", "updated_at", "imported_at", "import_record_id" };
    QStringList out;
    for (const QVariantList& row : rows.rows) {
        QStringList cells;
        for (qsizetype c = 0; c < rows.columns.size(); ++c) {
            if (volatileColumns.contains(rows.columns.at(c)))
                continue;
            const QVariant v = row.at(c);
            cells << rows.columns.at(c) + u'='
                    + (v.isNull() ? QStringLiteral("NULL")
                                  : v.toString() + (v.typeId() == QMetaType::QString ? u" ["_s + hex(v.toString()) + u']'
                                                                                       : QString()));
        }
        out << cells.join(u" | "_s);
    }
    return out;
}

struct Store {
    explicit Store(const QString& name)
        : db(std::make_shared<AppDatabase>(test::freshDir(name) + QStringLiteral("/harnwick_manager.sqlite")))
        , service(db)
    {
    }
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
    QStringList members() { return dump(*db, QStringLiteral("members"), QStringLiteral("member_id")); }
    QStringList movements() { return dump(*db, QStringLiteral("movements"), QStringLiteral("id")); }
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
    template <class T> QList<typename T::Data> rows()
    {
        return await(db->run([](Connection& c) { return c.select<T>({ .orderBy = QStringLiteral("\"id\"") }); }));
    }

    std::shared_ptr<AppDatabase> db;
    CsvImportService service;
};

const QStringList memberHeader { "iD", "Nachname", "Vorname", "Straße", "Ort", "Tätigkeit" };

// Last month's delivery: what the store holds before each file.
Table lastMonth()
{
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
    Table t = lastMonth();
    t[2][3] = QStringLiteral("Neue Straße 5");
    return t;
}

// What a run left, printed when asked for (VELUN_SHOW_IMPORTS=1): to read a table of files
// at a glance.
void show(const char* why, const ImportResult& r, const QString& lastRecord, const QStringList& rows)
{
    std::printf("== %s\n   result: %s, %lld rows%s\n   last import record: %s\n", why,
        r.success ? "success" : qPrintable(u"error \""_s + r.errorMessage.value_or(QString()) + u'"'),
        qlonglong(r.recordCount), qPrintable(r.notes.isEmpty() ? QString() : u", notes: "_s + r.notes.join(u" / "_s)),
        qPrintable(lastRecord));
    for (const QString& row : rows)
        std::printf("   %s\n", qPrintable(row));
}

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
    const Table plain = thisMonth();
    // The bytes of this month's file, with one cell replaced by raw bytes.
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
        { "a true Latin-1 file", written(plain, { "\r\n" }, true), plain },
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
        ASSERT_TRUE(s.importStammdaten(written(lastMonth()), "20240115_OG Nord_all.csv", day(2024, 1, 15)).success);
        const QStringList membersBefore = s.members();
        const QStringList changesBefore = s.changes();
        const QStringList recordsBefore = s.records();

        const ImportResult r = s.importStammdaten(c.bytes, "20240215_OG Nord_all.csv", day(2024, 2, 15));
        if (qEnvironmentVariableIsSet("VELUN_SHOW_IMPORTS"))
            show(c.why, r, s.records().last(), s.members());
        if (!c.readAs) {
            EXPECT_FALSE(r.success);
            EXPECT_EQ(r.errorMessage, QString::fromUtf8(c.error));
            EXPECT_EQ(s.members(), membersBefore);
            EXPECT_EQ(s.changes(), changesBefore);
            EXPECT_EQ(s.records(), recordsBefore);
            continue;
        }
        if (!r.success) {
            ADD_FAILURE() << r.errorMessage.value_or(QString()).toStdString();
            continue;
        }
        EXPECT_EQ(r.recordCount, c.readAs->size() - 1);
        EXPECT_EQ(r.ogName, u"OG Nord"_s);
        EXPECT_EQ(r.notes, c.notes);

        // The same data written plainly, into a store like this one.
        Store reference(QStringLiteral("member_file_reference"));
        ASSERT_TRUE(
            reference.importStammdaten(written(lastMonth()), "20240115_OG Nord_all.csv", day(2024, 1, 15)).success);
        ASSERT_TRUE(
            reference.importStammdaten(written(*c.readAs), "20240215_OG Nord_all.csv", day(2024, 2, 15)).success);
        EXPECT_EQ(s.members(), reference.members());
        EXPECT_EQ(s.changes(), reference.changes());
        EXPECT_EQ(s.records(), reference.records());
        EXPECT_EQ(s.records().last(),
            u"stammdaten 20240215_OG Nord_all.csv "_s + QString::number(c.readAs->size() - 1) + u" success -"_s);

        // The names and the other cells, character for character.
        const auto stored = s.rows<MembersTable>();
        EXPECT_EQ(stored.size(), c.readAs->size() - 1);
        for (qsizetype i = 0; i < stored.size() && i + 1 < c.readAs->size(); ++i) {
            const QStringList& want = c.readAs->at(i + 1);
            const MemberData& m = stored.at(i);
            const QStringList got { m.memberId, m.lastName, m.firstName, m.street.value_or(u"-"_s),
                m.city.value_or(u"-"_s), m.activity.value_or(u"-"_s) };
            EXPECT_EQ(got, want) << hex(got.join(u';')).toStdString() << "\n" << hex(want.join(u';')).toStdString();
        }
    }
}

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
        EXPECT_EQ(r.recordCount, plain.size() - 1);
        EXPECT_EQ(r.notes, c.notes);
    }
}

namespace {

const QStringList movementHeader { "iD", "Nachname", "Vorname", "Straße", "Ort", "Austrittsgrund", "VonOG", "AnOG" };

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
        // A month without movements: the old ones go, none come.
        { "a header alone", written(Table { movementHeader }), Table { movementHeader } },
        { "two exports glued, with marks", bom + written(firstExport) + bom + written(secondExport), plain },
        { "two exports glued, without marks", written(firstExport) + written(secondExport), plain },
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.why);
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
        EXPECT_EQ(s.records().last(),
            u"bewegungen bewegungen.csv "_s + QString::number(c.readAs->size() - 1) + u" success -"_s);

        const auto stored = s.rows<MovementsTable>();
        EXPECT_EQ(stored.size(), c.readAs->size() - 1);
        for (qsizetype i = 0; i < stored.size() && i + 1 < c.readAs->size(); ++i) {
            const QStringList& want = c.readAs->at(i + 1);
            const MovementData& m = stored.at(i);
            const QStringList got { m.memberId, m.lastName, m.firstName, m.street.value_or(u""_s),
                m.city.value_or(u""_s), m.exitReason.value_or(u""_s), m.fromOg.value_or(u""_s),
                m.toOg.value_or(u""_s) };
            EXPECT_EQ(got, want) << hex(got.join(u';')).toStdString() << "\n" << hex(want.join(u';')).toStdString();
        }
    }
}
