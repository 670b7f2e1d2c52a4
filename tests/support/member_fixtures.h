#pragma once

// Member rows for tests of the member features: a compact way to write a few members with
// only the fields a test cares about, and a container of state cells over a fresh store.

#include "core/state/providers.h"
#include "data/database/app_database.h"
#include "data/database/tables/members_table.h"
#include "domain/providers/database_provider.h"
#include "test_support.h"

#include <QDateTime>
#include <functional>
#include <memory>

namespace velun::test {

// A member insert set with the required columns; `more` sets the rest.
inline MembersCompanion memberRow(const QString& id, const QString& first, const QString& last,
    const std::function<void(MembersCompanion&)>& more = {})
{
    MembersCompanion m;
    m.memberId = id;
    m.firstName = first;
    m.lastName = last;
    m.importedAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    if (more)
        more(m);
    return m;
}

inline void insertMembers(AppDatabase& db, const QList<MembersCompanion>& rows)
{
    await(db.run([rows](Connection& c) { c.batchInsert<MembersTable>(rows); }));
}

// A container of state cells whose database is a fresh file of its own.
struct CellsFixture {
    explicit CellsFixture(const QString& name)
    {
        const QString path = freshDir(name) + QStringLiteral("/harnwick_manager.sqlite");
        container.overrideWith(databaseProvider, [path](Ref& ref) {
            auto db = std::make_shared<AppDatabase>(path);
            ref.onDispose([db] { db->close(); });
            return db;
        });
    }
    ~CellsFixture() { container.dispose(); }

    std::shared_ptr<AppDatabase> db() { return container.read(databaseProvider); }

    // The cell's value once it has settled; rethrows its error.
    template <class T> T settled(const FutureProvider<T>& p)
    {
        processEventsUntil([&] { return !container.read(p).isLoading(); });
        const AsyncValue<T> v = container.read(p);
        if (v.hasError())
            std::rethrow_exception(v.exception());
        return v.value();
    }

    ProviderContainer container;
};

} // namespace velun::test
