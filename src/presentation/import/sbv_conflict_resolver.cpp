/*
 * Settles a list of conflicts strictly one after the other without blocking the UI thread. step()
 * looks at the entry at next and gets an answer, from a dialog or from keepForAll, and write()
 * stores it, advances next and calls step() again. The shared Resolution holds this state, and its
 * promise ends the future given to the caller.
 */
#include "presentation/import/sbv_conflict_resolver.h"

#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "data/database/app_database.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/import_refresh.h"
#include "presentation/import/sbv_conflict_dialog.h"

#include <QPointer>
#include <QPromise>
#include <QWidget>

#include <memory>

namespace velun {

namespace {

// One resolution in progress; keeps itself alive through its continuations.
struct Resolution : std::enable_shared_from_this<Resolution> {
    // Guarded pointers, since the screen or the container can be destroyed while a dialog or a
    // write is pending; they then read as null.
    QPointer<QWidget> context;
    QPointer<ProviderContainer> container;
    SbvConflicts conflicts;
    QString dataMode;
    // Empty until the user ticks "für alle". With three conflicts and the tick on the first, one
    // dialog opens and three writes follow.
    std::optional<bool> keepForAll;
    qsizetype next = 0;
    QPromise<void> done;

    void step()
    {
        if (next >= conflicts.size()) {
            if (container)
                ImportRefresh::refresh(*container, ImportRefresh::List::SbvConflictResolution);
            done.finish();
            return;
        }
        if (keepForAll) {
            write(*keepForAll);
            return;
        }
        // Tested after the standing answer, so it concerns just the steps that need a dialog.
        // Ending here is a normal finish, not a failure.
        if (!context || !context->isVisible()) {
            done.finish();
            return;
        }
        // The continuations hold this pointer; without it the object could be gone before the
        // answer arrives.
        auto self = shared_from_this();
        SbvConflictDialog::ask(context, conflicts.at(next))
            .then(uiContext(),
                whileAlive(context,
                    [self](const std::optional<SbvDecision>& decision) {
                        if (!decision) {
                            self->done.finish();
                            return;
                        }
                        if (decision->applyAll)
                            self->keepForAll = decision->keepExisting;
                        self->write(decision->keepExisting);
                    }))
            .onCanceled([self] { self->done.finish(); }); // the screen went away meanwhile
    }

    // Keeping the existing value is a write as well: the row is set to existingValue, not skipped.
    void write(bool keepExisting)
    {
        const SbvConflict& c = conflicts.at(next);
        if (!container) {
            done.finish();
            return;
        }
        auto self = shared_from_this();
        onUiThread(container->read(databaseProvider)
                       ->updateMemberSbv(c.memberId, dataMode, keepExisting ? c.existingValue : c.importedValue))
            .then(uiContext(),
                whileAlive(container.data(),
                    [self] {
                        // Advanced after the write has succeeded, so conflicts.at(next) stays the
                        // entry in work until then.
                        ++self->next;
                        self->step();
                    }))
            .onFailed([self](const std::exception&) {
                self->done.setException(std::current_exception());
                self->done.finish();
            });
    }
};

} // namespace

QFuture<void> resolveSbvConflicts(
    QWidget* context, ProviderContainer& container, const SbvConflicts& conflicts, const QString& dataMode)
{
    if (conflicts.isEmpty())
        return QtFuture::makeReadyFuture();
    auto r = std::make_shared<Resolution>();
    r->context = context;
    r->container = &container;
    r->conflicts = conflicts;
    r->dataMode = dataMode;
    r->done.start();
    // Taken before step(), which may already finish the promise.
    QFuture<void> future = r->done.future();
    r->step();
    return future;
}

} // namespace velun
