/*
 * Gives the office tests a SQLite store of their own, with raw SQL access that bypasses the
 * services. Fixtures derive from the store or hold one, pass its db to the services under test,
 * and use the date helpers to write and compare times.
 */
#pragma once

#include "data/database/app_database.h"
#include "test_support.h"

#include <QDateTime>
#include <QVariantList>
#include <optional>

namespace velun::test {

// A fresh store with helpers to write rows as any writer (an import, another run) would.
struct OfficeStore {
    explicit OfficeStore(const QString& name)
        : db(std::make_shared<AppDatabase>(freshDir(name) + QStringLiteral("/m.sqlite")))
    {
    }
    ~OfficeStore() { db->close(); }

    QList<QVariantList> rows(const QString& sql, const QVariantList& params = {})
    {
        // The lambda holds copies of the statement and its values, so it does not depend on the
        // caller's references.
        return await(db->run([sql, params](Connection& c) { return c.query(sql, params).rows; }));
    }
    void exec(const QString& sql, const QVariantList& params = {})
    {
        await(db->run([sql, params](Connection& c) { c.execute(sql, params); }));
    }
    void addMember(const QString& memberId, const QString& first, const QString& last,
        const QString& mode = QStringLiteral("og"), const QVariant& emailAih = {}, const QVariant& emailPrivate = {})
    {
        exec(QStringLiteral("INSERT INTO members (member_id, first_name, last_name, data_mode, email_aih, "
                            "email_private, imported_at) VALUES (?, ?, ?, ?, ?, ?, 0)"),
            { memberId, first, last, mode, emailAih, emailPrivate });
    }
    // Any later write to `table` fails, to see what a failure half-way leaves.
    void failOn(const QString& table, const QString& event)
    {
        // Table and event are part of the trigger's name, so one store can hold several of them.
        exec(QStringLiteral("CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'boom'); END")
                 .arg(table, event));
    }

    std::shared_ptr<AppDatabase> db;
};

inline QDateTime day(int y, int m, int d)
{
    // Midnight in local time. secs() is built on this, so stored seconds and compared dates agree
    // in any time zone.
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

inline qint64 secs(int y, int m, int d)
{
    return day(y, m, d).toSecsSinceEpoch();
}

} // namespace velun::test
