/*
 * Supplies the birthday and jubilee tests with members, local times, a fixed clock and a filled
 * store. Tests build members in memory, then pass them straight to the static rules or have them
 * written to a store file that the services read. The fixed clock is shared state of the whole
 * program and lasts as long as its guard object.
 */
#pragma once

#include "core/utils/clock.h"
#include "data/database/app_database.h"
#include "data/database/tables/members_table.h"

#include "qstring_printer.h"
#include "test_support.h"

#include <QDateTime>
#include <QList>
#include <memory>
#include <optional>

namespace velun::test {

// Local time of this program is Europe/Berlin (set before main).
inline QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Guards must not be nested: the destructor clears the fixed time and does not restore an earlier
// one.
struct FixedClock {
    explicit FixedClock(const QDateTime& now) { Clock::setFixed(now); }
    ~FixedClock() { Clock::setFixed(std::nullopt); }
};

inline MemberData member(const QString& id, std::optional<QDate> born, std::optional<QDate> entry = {},
    const QString& mode = QStringLiteral("og"))
{
    MemberData m {};
    // An id that is not a number, such as "leap", becomes 0, so tests tell members apart by
    // memberId.
    m.id = id.toLongLong();
    m.memberId = id;
    m.firstName = QStringLiteral("Vor") + id;
    m.lastName = QStringLiteral("Nach") + id;
    if (born)
        m.birthDate = born->startOfDay();
    if (entry)
        m.entryDate = entry->startOfDay();
    m.dataMode = mode;
    m.isActive = true;
    m.isInExitProcess = false;
    return m;
}

inline QStringList ids(const QList<MemberData>& members)
{
    QStringList out;
    for (const MemberData& m : members)
        out << m.memberId;
    return out;
}

// A fresh store file with the given members written as an import would.
inline std::shared_ptr<AppDatabase> storeWith(const QString& name, const QList<MemberData>& members)
{
    // The caller owns the store and closes it at the end of the test.
    auto db = std::make_shared<AppDatabase>(freshDir(name) + "/harnwick_manager.sqlite");
    await(db->run([members](Connection& c) {
        for (const MemberData& m : members) {
            MembersCompanion row;
            row.memberId = m.memberId;
            row.firstName = m.firstName;
            row.lastName = m.lastName;
            row.birthDate = m.birthDate;
            row.entryDate = m.entryDate;
            row.dataMode = m.dataMode;
            row.isActive = m.isActive;
            row.isInExitProcess = m.isInExitProcess;
            row.gender = m.gender;
            row.contributionGroup = m.contributionGroup;
            row.sbv = m.sbv;
            // This is the real time, even while a FixedClock is alive.
            row.importedAt = QDateTime::currentDateTime();
            c.insert<MembersTable>(row);
        }
    }));
    return db;
}

} // namespace velun::test
