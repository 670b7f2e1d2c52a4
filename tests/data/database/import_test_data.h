#pragma once

// Members and a member import's database side, as the imports run it, for the tests of the
// import support operations and the change log.

#include "data/database/app_database.h"
#include "data/database/import_support.h"
#include "data/database/tables/member_changes_table.h"
#include "test_support.h"

namespace velun::test {

inline QString freshDatabasePath(const QString& name)
{
    return freshDir(name) + QStringLiteral("/harnwick_manager.sqlite");
}

inline MembersCompanion memberRow(const QString& memberId, const QString& firstName = QStringLiteral("Erika"),
    const QString& lastName = QStringLiteral("Muster"))
{
    MembersCompanion m;
    m.memberId = memberId;
    m.firstName = firstName;
    m.lastName = lastName;
    m.importedAt = QDateTime(QDate(2024, 1, 20), QTime(9, 30));
    return m;
}

inline QDateTime dataDate(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

// The steps of a member import inside its one transaction, in the import's order: snapshots,
// replacement of the mode's members, clean-up, SBV restore, category rows, change log.
inline void importMembers(
    AppDatabase& db, qint64 importRecordId, const QDateTime& date, const QString& mode, QList<MembersCompanion> members)
{
    for (MembersCompanion& m : members) {
        m.dataMode = mode;
        m.importRecordId = importRecordId;
    }
    await(db.transaction([=](Connection& c) {
        const SbvSnapshot sbv = ImportSupport::snapshotSbv(c, mode);
        const MemberFieldSnapshot fields = ImportSupport::snapshotMemberFields(c, mode);
        c.remove<MembersTable>(QStringLiteral("\"data_mode\" = ?"), { mode });
        c.batchInsert<MembersTable>(members);
        ImportSupport::cleanupOrphanedCustomFieldValues(c, mode);
        for (const auto& [memberId, value] : sbv) {
            const QList<MemberData> now = c.select<MembersTable>(
                { .where = QStringLiteral("\"member_id\" = ? AND \"data_mode\" = ?"), .params = { memberId, mode } });
            if (!now.isEmpty() && now.first().sbv.value_or(QString()).isEmpty())
                ImportSupport::updateMemberSbv(c, memberId, mode, value);
        }
        ImportSupport::writeCategorySnapshots(c, importRecordId, date, mode);
        ImportSupport::recordMemberChanges(c, importRecordId, date, mode, fields);
    }));
}

// Every change row of a mode in the order written.
inline QList<MemberChangeData> changeRows(AppDatabase& db, const QString& mode)
{
    return await(db.run([mode](Connection& c) {
        return c.select<MemberChangesTable>(
            { .where = QStringLiteral("\"data_mode\" = ?"), .params = { mode }, .orderBy = QStringLiteral("\"id\"") });
    }));
}

} // namespace velun::test
