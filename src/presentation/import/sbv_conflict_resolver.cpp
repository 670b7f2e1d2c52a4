#include "presentation/import/sbv_conflict_resolver.h"

#include "core/errors/app_exception.h"
#include "core/state/providers.h"
#include "data/database/app_database.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/import_refresh.h"
#include "presentation/import/import_screen_support.h"
#include "presentation/import/sbv_conflict_dialog.h"

#include <QPointer>
#include <QPromise>

#include <memory>

namespace velun {

namespace {

struct Resolution : std::enable_shared_from_this<Resolution> {
    QPointer<QWidget> context;
    ProviderContainer* container;
    std::shared_ptr<AppDatabase> db;
    SbvConflicts conflicts;
    QString dataMode;
    qsizetype next = 0;
    std::optional<bool> keepForAll; // a decision that applies to every further conflict
    QPromise<void> promise;

    void finish() { promise.finish(); }
    void fail(std::exception_ptr e)
    {
        promise.setException(e);
        promise.finish();
    }

    void step()
    {
        if (next == conflicts.size()) {
            ImportRefresh::refresh(*container, ImportRefresh::List::SbvResolution);
            finish();
            return;
        }
        if (keepForAll) {
            write(*keepForAll);
            return;
        }
        if (!import_screen::isMounted(context)) {
            finish();
            return;
        }
        auto self = shared_from_this();
        SbvConflictDialog::ask(context, conflicts.at(next))
            .then(context.data(), [self](std::optional<SbvConflictDialog::Decision> decision) {
                if (!decision) {
                    self->finish();
                    return;
                }
                if (decision->applyAll)
                    self->keepForAll = decision->keepExisting;
                self->write(decision->keepExisting);
            })
            .onCanceled([self] { self->finish(); });
    }

    void write(bool keepExisting)
    {
        const SbvConflict& c = conflicts.at(next);
        auto self = shared_from_this();
        db->updateMemberSbv(c.memberId, dataMode, keepExisting ? c.existingValue : c.importedValue)
            .then(container, [self](QFuture<void> done) {
                try {
                    done.waitForFinished();
                } catch (...) {
                    self->fail(std::current_exception());
                    return;
                }
                ++self->next;
                self->step();
            });
    }
};

} // namespace

QFuture<void> resolveSbvConflicts(QWidget* context, ProviderContainer& container, const SbvConflicts& conflicts,
                                  const QString& dataMode)
{
    auto run = std::make_shared<Resolution>();
    run->context = context;
    run->container = &container;
    run->conflicts = conflicts;
    run->dataMode = dataMode;
    run->promise.start();
    QFuture<void> done = run->promise.future();
    if (conflicts.isEmpty()) {
        run->finish();
        return done;
    }
    try {
        run->db = container.read(databaseProvider);
    } catch (...) {
        run->fail(std::current_exception());
        return done;
    }
    run->step();
    return done;
}

} // namespace velun
