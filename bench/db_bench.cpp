// Inserts 20,000 members with every column set, in one transaction through the table layer,
// and the same values with one hand-prepared statement on bare SQLite for comparison.
// Then the change log of a second import of those 20,000 members with 5% of them changed.

#include "core/utils/time_zone_lookup.h"
#include "data/database/app_database.h"
#include "data/database/database_schema.h"
#include "data/database/import_support.h"
#include "data/database/table_schema.h"
#include "data/database/tables/members_table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <variant>
#include <vector>

using namespace velun;

namespace {

constexpr int rowCount = 20000;

// Every column set. `varied`: texts of real length and dates in no order (as an import
// brings them); otherwise short texts and ascending dates, which SQLite's indexes take faster.
MembersCompanion member(int i, bool varied)
{
    const QString n = QString::number(i);
    // Varied dates jump between 1960 and 1999: i = 45 gives 1965-10-18. Compact ones step by one
    // minute from the start of 1960, so 20,000 rows cover just under 14 days.
    const QDateTime date = varied ? QDateTime(QDate(1960 + i % 40, 1 + i % 12, 1 + i % 28), QTime(0, 0))
                                  : QDateTime(QDate(1960, 1, 1), QTime(0, 0)).addSecs(i * 60);
    if (!varied) {
        MembersCompanion c;
        // Visits every column, so a column added to the table is filled here without a change. The
        // value type picks the filler; whatever is not a text, date or bool gets the number 1.
        MembersTable::visit(c, [&](int, auto& slot) {
            using T = std::remove_cvref_t<decltype(slot.value())>;
            if constexpr (std::is_same_v<T, QString>)
                slot = QStringLiteral("Wert");
            else if constexpr (std::is_same_v<T, QDateTime>)
                slot = date;
            else if constexpr (std::is_same_v<T, bool>)
                slot = true;
            else
                slot = qint64(1);
        });
        // Set after the visit, which gave every row the same id and member number; these must
        // differ from row to row.
        c.id = i + 1;
        c.memberId = QStringLiteral("M") + n;
        c.lastName = QStringLiteral("Name ") + n;
        c.dataMode = QStringLiteral("og");
        return c;
    }
    MembersCompanion c;
    c.id = i + 1;
    c.memberId = QStringLiteral("M") + n;
    c.lastName = QStringLiteral("Nachname ") + n;
    c.firstName = QStringLiteral("Vorname");
    c.street = QStringLiteral("Hauptstraße ") + n;
    c.postalCode = QStringLiteral("12345");
    c.city = QStringLiteral("Berlin");
    c.state = QStringLiteral("Berlin");
    c.birthDate = date;
    c.gender = QStringLiteral("w");
    c.famRs = QStringLiteral("1");
    // Null is a value that is set, unlike an absent one: the column still takes part in the
    // insert.
    c.sbv = std::nullopt;
    c.velunAppId = QStringLiteral("APP") + n;
    c.emailPrivate = QStringLiteral("person") + n + QStringLiteral("@example.org");
    c.emailAih = std::nullopt;
    c.phonePrivate = QStringLiteral("030 1234567");
    c.mobilePrivate = QStringLiteral("0170 1234567");
    c.mobilePrivate2 = std::nullopt;
    c.company1 = QStringLiteral("Beispiel GmbH");
    c.location1 = QStringLiteral("Werk Nord");
    c.preferredLocation = QStringLiteral("Werk Nord");
    c.workLocation = QStringLiteral("Berlin");
    c.activity = QStringLiteral("Technik");
    // The later dates are offsets from the birth date, so they keep their order: for i = 45 entry
    // is in 1985, the contribution group in 1995 and mteSince in 2015.
    c.entryDate = date.addYears(20);
    c.exitDate = std::nullopt;
    c.mteSince = date.addYears(50);
    c.recruiterLastName = QStringLiteral("Werber");
    c.recruiterFirstName = QStringLiteral("Wolf");
    c.contributionGroup = QStringLiteral("B1");
    c.contributionGroupSince = date.addYears(30);
    c.addressChangedAt = std::nullopt;
    c.emailChangedAt = std::nullopt;
    c.ogName = QStringLiteral("OG Nord");
    c.salutation = QStringLiteral("Liebe Kollegin");
    c.dataMode = QStringLiteral("og");
    c.isActive = true;
    c.isInExitProcess = false;
    c.importedAt = QDateTime::currentDateTime();
    c.importRecordId = 1;
    c.createdAt = QDateTime::currentDateTime();
    c.updatedAt = QDateTime::currentDateTime();
    return c;
}

// Wall time, and the processor time of the inserting thread (steadier on a busy machine).
struct Timing {
    // Both figures are in seconds.
    double wall = 0;
    double cpu = 0;
};

// The clock counts only the calling thread, so only the difference of two readings taken on the
// same thread means anything.
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

Timing tableLayer(const QString& path, const QList<MembersCompanion>& rows)
{
    AppDatabase db(path);
    db.getSettings().waitForFinished(); // open and create outside the timing
    QElapsedTimer t;
    t.start();
    // The processor time is read inside the callback, on the thread that inserts, and covers
    // batchInsert alone. The wall time also includes handing the work over, the commit and the
    // wait for the result.
    const double cpu = db.transaction([&rows](Connection& c) {
                             const double start = threadCpuSeconds();
                             c.batchInsert<MembersTable>(rows);
                             return threadCpuSeconds() - start;
                         }).result();
    return { double(t.nsecsElapsed()) / 1e9, cpu };
}

// The same values, converted to SQLite's storage forms before the clock starts.
using BareValue = std::variant<std::monostate, qint64, QByteArray>;

// Values are appended in the order of the visit, which has to be that of MembersTable::columns:
// bareSqlite takes the column names from there and binds by position.
QList<std::vector<BareValue>> bareRows(const QList<MembersCompanion>& rows)
{
    QList<std::vector<BareValue>> out;
    for (const MembersCompanion& c : rows) {
        std::vector<BareValue> values;
        MembersTable::visit(c, [&values](int, const auto& slot) {
            using T = std::remove_cvref_t<decltype(slot.value())>;
            // Null is tested before the type, so an empty column of any type ends up as SQL NULL.
            if (slot.isNull())
                values.emplace_back(std::monostate {});
            else if constexpr (std::is_same_v<T, QString>)
                values.emplace_back(slot.value().toUtf8());
            else if constexpr (std::is_same_v<T, QDateTime>)
                values.emplace_back(qint64(slot.value().toSecsSinceEpoch()));
            else
                values.emplace_back(qint64(slot.value()));
        });
        out << std::move(values);
    }
    return out;
}

Timing bareSqlite(const QString& path, const QList<std::vector<BareValue>>& rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // Tables come before the index scripts, which refer to them. With the same indexes in place,
    // both sides pay for keeping them up to date.
    for (const TableSchema* t : DatabaseSchema::tables()) // the same schema
        sqlite3_exec(db, t->createSql().toUtf8().constData(), nullptr, nullptr, nullptr);
    for (const QString& script : DatabaseSchema::indexScripts())
        sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, nullptr);
    QStringList names, marks;
    for (const ColumnInfo& c : MembersTable::columns) {
        names << QString::fromLatin1(c.sqlName);
        marks << QStringLiteral("?");
    }
    // One placeholder for each column, giving the form "INSERT INTO members (a, b) VALUES (?, ?)".
    const QByteArray sql
        = QStringLiteral("INSERT INTO members (%1) VALUES (%2)").arg(names.join(u", "), marks.join(u", ")).toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    QElapsedTimer t;
    t.start();
    const double cpuStart = threadCpuSeconds();
    // One transaction around all rows, as in the table layer; otherwise SQLite would commit after
    // each insert, and the commits would dominate the time. Here BEGIN and COMMIT count towards
    // the processor time too.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& row : rows) {
        for (int k = 0; k < int(row.size()); ++k) {
            // SQLite numbers parameters from 1, hence k + 1. SQLITE_STATIC makes it use the bytes
            // without a copy, so `rows` must stay alive and unchanged through the loop.
            if (const auto* i = std::get_if<qint64>(&row[std::size_t(k)]))
                sqlite3_bind_int64(st, k + 1, *i);
            else if (const auto* b = std::get_if<QByteArray>(&row[std::size_t(k)]))
                sqlite3_bind_text(st, k + 1, b->constData(), int(b->size()), SQLITE_STATIC);
            else
                sqlite3_bind_null(st, k + 1);
        }
        sqlite3_step(st);
        // Reset makes the statement ready to run again but keeps its bindings; nothing carries
        // over, because the next row binds every parameter, nulls included.
        sqlite3_reset(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const Timing secs { double(t.nsecsElapsed()) / 1e9, threadCpuSeconds() - cpuStart };
    // The statement goes first: sqlite3_close refuses to close a connection that still has one
    // open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return secs;
}

// Two imports of `rowCount` members into one mode; the second changes 5% of them: 500 with
// two tracked fields changed, 250 gone, 250 new. Times the snapshot before the second import
// and recordMemberChanges after it, inside the import's transaction as the import runs them.
void changeLog(const QString& path, const char* label)
{
    QList<MembersCompanion> first;
    first.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        MembersCompanion c = member(i, true);
        // Left absent, unlike in the insert runs, so neither import brings ids of its own.
        c.id = Value<qint64>::absent();
        first << c;
    }
    QList<MembersCompanion> second;
    second.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        // Copied rather than built anew, so the timestamps stay equal and only the fields set
        // below differ.
        MembersCompanion c = first[i];
        // The three remainders never meet: 1 modulo 40 is 1 or 41 modulo 80. Together they touch
        // 1,000 of the 20,000 members, and the second list has 19,750 rows.
        if (i % 40 == 1) { // 500 members: new address and mobile number
            c.city = QStringLiteral("Potsdam");
            c.mobilePrivate = QStringLiteral("0171 7654321 ");
        } else if (i % 80 == 2) { // 250 members gone
            continue;
        } else if (i % 80 == 3) { // 250 new member numbers
            // The old number disappears with this: i = 3 turns M3 into N3, and M3 is missing from
            // the second list.
            c.memberId = QStringLiteral("N") + QString::number(i);
        }
        second << c;
    }

    AppDatabase db(path);
    db.transaction([&first](Connection& c) { c.batchInsert<MembersTable>(first); }).waitForFinished();
    struct Result {
        Timing snapshot, changes;
        qint64 rows;
    };
    QElapsedTimer t;
    // The callback uses locals by reference, which holds because result() waits until it has
    // finished.
    const Result r
        = db.transaction([&](Connection& c) {
                const QString og = QStringLiteral("og");
                t.start();
                double cpu = threadCpuSeconds();
                // Has to come before the removal, which deletes the old values that the changes
                // are measured against.
                const MemberFieldSnapshot fields = ImportSupport::snapshotMemberFields(c, og);
                const Timing snapshot { double(t.nsecsElapsed()) / 1e9, threadCpuSeconds() - cpu };
                // Every row from member() has the mode "og", so this empties the table. Neither
                // the removal nor the insert is part of the figures.
                c.remove<MembersTable>(QStringLiteral("\"data_mode\" = ?"), { og });
                c.batchInsert<MembersTable>(second);
                t.restart();
                cpu = threadCpuSeconds();
                // Gets the old values but no list of new ones, so the second import must already
                // be in the table.
                ImportSupport::recordMemberChanges(c, 2, QDateTime::currentDateTime(), og, fields);
                const Timing changes { double(t.nsecsElapsed()) / 1e9, threadCpuSeconds() - cpu };
                // Counted after the clock is read. The store is new for each call, so the count
                // covers this one import.
                const qint64 rows
                    = c.query(QStringLiteral("SELECT count(*) FROM member_changes")).rows.first().first().toLongLong();
                return Result { snapshot, changes, rows };
            }).result();
    std::printf("change log, %d members, 5%% changed (%lld change rows), %s:\n", rowCount, r.rows, label);
    std::printf("  snapshotMemberFields: %6.1f ms (cpu %6.1f ms)\n", r.snapshot.wall * 1e3, r.snapshot.cpu * 1e3);
    std::printf("  recordMemberChanges:  %6.1f ms (cpu %6.1f ms)   goal: under 200 ms\n", r.changes.wall * 1e3,
        r.changes.cpu * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZoneLookup(); // as the application's entry does
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // "db_bench changes" runs the change log alone.
    const bool changesOnly = argc > 1 && std::strcmp(argv[1], "changes") == 0;
    int run = 0;
    // Rows are built and converted once per shape and used for both the file and the memory run,
    // outside the timings.
    for (const bool varied : { true, false }) {
        if (changesOnly)
            break;
        QList<MembersCompanion> rows;
        rows.reserve(rowCount);
        for (int i = 0; i < rowCount; ++i)
            rows << member(i, varied);
        const auto bare = bareRows(rows);
        std::printf("%s rows:\n", varied ? "varied" : "compact");
        for (const bool inMemory : { false, true }) {
            // In memory shows the layer's own cost without the file's.
            ++run;
            // The number grows with every pass, so each file run starts from a store that does not
            // exist yet.
            const QString file = dir.filePath(QStringLiteral("%1.sqlite").arg(run));
            const QString bareFile = dir.filePath(QStringLiteral("%1_bare.sqlite").arg(run));
            const Timing plain = bareSqlite(inMemory ? QStringLiteral(":memory:") : bareFile, bare);
            const Timing layer = tableLayer(inMemory ? QStringLiteral(":memory:") : file, rows);
            // Rows per second from each time: 20,000 rows in 0.25 s print as 80,000.
            std::printf("  %s  table layer: %8.0f rows/s (cpu %8.0f)   bare SQLite: %8.0f rows/s (cpu %8.0f)\n",
                inMemory ? "memory" : "file  ", rowCount / layer.wall, rowCount / layer.cpu, rowCount / plain.wall,
                rowCount / plain.cpu);
        }
    }
    // The first run also pays for the process's heap growing; the second shows the steady state.
    changeLog(dir.filePath(QStringLiteral("changes.sqlite")), "first run");
    // A file of its own, so the second run also starts with an empty store and differs only in the
    // state of the process.
    changeLog(dir.filePath(QStringLiteral("changes2.sqlite")), "second run");
    return 0;
}
