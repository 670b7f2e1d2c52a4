#pragma once

// The store of a benchmark: a file of its own, filled before the measured steps, and the
// container's database cell pointed at it as the application's points at the default file.

#include "core/state/providers.h"
#include "data/database/app_database.h"
#include "data/database/tables/import_records_table.h"
#include "data/database/tables/members_table.h"
#include "data/database/tables/movements_table.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <memory>

namespace velun::bench {

// Writes the members into the store at `path` in one transaction and closes it again.
inline void writeMembers(const QString& path, const QList<MembersCompanion>& rows)
{
    AppDatabase db(path);
    db.transaction([&rows](Connection& c) { c.batchInsert<MembersTable>(rows); }).waitForFinished();
    db.close();
}

// What the home screen shows beside the members: 300 movements of the last days and one
// member-file import of `memberCount` rows.
inline void writeHomeHistory(Connection& c, int memberCount)
{
    const QDate today = QDate::currentDate();
    for (int i = 0; i < 300; ++i) {
        MovementsCompanion mv;
        mv.memberId = QStringLiteral("M%1").arg(i);
        mv.firstName = QStringLiteral("A");
        mv.lastName = QStringLiteral("B");
        mv.movementType = i % 3 == 0 ? QStringLiteral("entry") : i % 3 == 1 ? QStringLiteral("exit") : QStringLiteral("og_change");
        mv.entryDate = today.addDays(-i).startOfDay();
        c.insert<MovementsTable>(mv);
    }
    ImportRecordsCompanion r;
    r.importType = QStringLiteral("stammdaten");
    r.fileName = QStringLiteral("20260101_OG Nord_all.csv");
    r.ogName = QStringLiteral("OG Nord");
    r.importDate = QDateTime::currentDateTime();
    r.recordCount = memberCount;
    r.status = QStringLiteral("success");
    c.insert<ImportRecordsTable>(r);
}

inline void useStoreAt(ProviderContainer& container, const QString& path)
{
    container.overrideWith(databaseProvider, [path](Ref& ref) {
        auto db = std::make_shared<AppDatabase>(path);
        ref.onDispose([db] { db->close(); });
        return db;
    });
}

// The store at `path` opened as the application opens its own at start: the database cell
// points at it and the stored data mode is read before anything else.
inline void openStoreAt(ProviderContainer& container, const QString& path)
{
    useStoreAt(container, path);
    QFuture<void> loaded = container.notifier(activeViewProvider).loaded();
    while (!loaded.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

} // namespace velun::bench
