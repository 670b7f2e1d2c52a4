/*
 * Gives tests a SQLite store of their own and a config service on top of it, with a clock that
 * stands still. The insert helpers fill a companion and send it through run, which hands a job to
 * the database and waits for the result, so a test can add rows, call the service and read back in
 * plain sequence. The open-row and count helpers read back a part of the data, while dump turns
 * the whole database into text that can be compared before and after a call. The two functions at
 * the end build options with every listed switch turned on, for imports and exports of everything.
 */
#pragma once

#include "data/database/app_database.h"
#include "data/database/tables/auditors_table.h"
#include "data/database/tables/board_members_table.h"
#include "data/database/tables/custom_field_definitions_table.h"
#include "data/database/tables/delegates_table.h"
#include "data/database/tables/ehrenamt_documents_table.h"
#include "data/database/tables/import_records_table.h"
#include "data/database/tables/member_changes_table.h"
#include "data/database/tables/member_stat_snapshots_table.h"
#include "data/database/tables/members_table.h"
#include "data/database/tables/phone_call_records_table.h"
#include "data/database/tables/phone_list_entries_table.h"
#include "data/database/tables/position_history_table.h"
#include "data/database/tables/strike_leaders_table.h"
#include "domain/services/config_service.h"
#include "test_support.h"

#include <QStringList>

#include <memory>

namespace velun::test {

// Local time, like any QDateTime built without a zone; leaving out the time gives midnight.
inline QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// A fresh store with the helpers the backup tests share.
struct ConfigStore {
    // The clock passed to the service returns 2025-03-01 14:05:09.250 on every call, so anything
    // derived from it can be compared with a fixed text. The 250 ms let a test notice where
    // fractions of a second are kept or dropped.
    explicit ConfigStore(const QString& name)
        : db(std::make_shared<AppDatabase>(freshDir(name) + QStringLiteral("/store.sqlite")))
        , service(db, [] { return QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 250)); })
    {
    }
    ~ConfigStore() { db->close(); }

    // The job is moved into the database call and its result comes back by value, so callers need
    // no callbacks and a row is written before the next statement runs.
    template <class F> auto run(F f) { return await(db->run(std::move(f))); }

    void member(const QString& memberId, const QString& last, const QString& first, const QString& mode = "og")
    {
        run([=](Connection& c) {
            MembersCompanion m;
            m.memberId = memberId;
            m.lastName = last;
            m.firstName = first;
            m.dataMode = mode;
            m.importedAt = local(2024, 1, 1);
            c.insert<MembersTable>(m);
        });
    }
    // Without an end the row stays open and shows up in openBoard; passing one makes a closed row,
    // which the "end_date IS NULL" filter leaves out.
    qint64 board(const QString& memberId, const QString& position, const QString& mode = "og", qint64 sortOrder = 0,
        std::optional<QDateTime> end = std::nullopt)
    {
        return run([=](Connection& c) {
            BoardMembersCompanion b;
            b.memberId = memberId;
            b.position = position;
            b.startDate = local(2022, 5, 1);
            b.dataMode = mode;
            b.sortOrder = sortOrder;
            b.endDate = end;
            return c.insert<BoardMembersTable>(b);
        });
    }
    qint64 auditor(const QString& memberId, qint64 sortOrder = 0)
    {
        return run([=](Connection& c) {
            AuditorsCompanion a;
            a.memberId = memberId;
            a.electedDate = local(2023, 2, 10);
            a.sortOrder = sortOrder;
            return c.insert<AuditorsTable>(a);
        });
    }
    void strikeLeader(const QString& memberId, std::optional<QString> notes = std::nullopt)
    {
        run([=](Connection& c) {
            StrikeLeadersCompanion s;
            s.memberId = memberId;
            s.notes = notes;
            c.insert<StrikeLeadersTable>(s);
        });
    }

    // "memberId|position|mode" of each open board row, in id order.
    QStringList openBoard()
    {
        QStringList out;
        for (const auto& b : run([](Connection& c) {
                 return c.select<BoardMembersTable>({ "end_date IS NULL", {}, "id" });
             }))
            out << b.memberId + "|" + b.position + "|" + b.dataMode;
        return out;
    }
    // T needs an end_date column and a memberId in its row type.
    template <class T> QStringList openIds()
    {
        QStringList out;
        for (const auto& r : run([](Connection& c) { return c.select<T>({ "end_date IS NULL", {}, "id" }); }))
            out << r.memberId;
        return out;
    }
    template <class T> int count(const QString& where = {})
    {
        return int(run([where](Connection& c) { return c.select<T>({ where }); }).size());
    }

    // Every row of every table as text, for checks that nothing changed.
    QString dump()
    {
        // Table names come from sqlite_master, so a table added to the schema later is covered
        // without a change here.
        return run([](Connection& c) {
            QString out;
            const SqlRows tables
                = c.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
            for (int i = 0; i < tables.size(); ++i) {
                const QString table = tables.value(i, u"name").toString();
                out += "== " + table + "\n";
                // Sorting by rowid makes two dumps of the same data equal line by line; a table
                // created WITHOUT ROWID would make this query fail.
                c.queryEach("SELECT * FROM \"" + table + "\" ORDER BY rowid", {}, [&out](const QVariantList& row) {
                    QStringList cells;
                    for (const QVariant& v : row)
                        cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
                    out += cells.join(QLatin1Char('|')) + "\n";
                });
            }
            return out;
        });
    }

    // Declared before service because members are built in this order and destroyed in reverse:
    // the service is given a finished database and goes away first.
    std::shared_ptr<AppDatabase> db;
    ConfigService service;
};

inline ConfigImportOptions allImportOptions()
{
    // flag hands back a reference, so the loop sets the switches in place.
    ConfigImportOptions o;
    for (ConfigOption option : allConfigOptions())
        o.flag(option) = true;
    return o;
}

inline ConfigExportOptions allExportOptions()
{
    ConfigExportOptions o;
    for (ConfigOption option : allConfigOptions())
        o.flag(option) = true;
    return o;
}

} // namespace velun::test
