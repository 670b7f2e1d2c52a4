#pragma once

#include "core/state/providers.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>

namespace velun {

class AppDatabase;

// The active data mode, "og" or "lf". Starts as "og" and turns to the stored mode once the
// settings row has been read.
class ActiveViewNotifier : public StateNotifier<QString> {
public:
    explicit ActiveViewNotifier(std::shared_ptr<AppDatabase> db);
    ~ActiveViewNotifier() override;

    // Switches at once, then stores the mode in the settings row without refreshing the
    // settings cell. A failed write fails the future; the switch stays for the run.
    QFuture<void> setActiveView(const QString& mode);

    // Done when the stored mode has been read (or could not be).
    QFuture<void> loaded() const { return loaded_; }

private:
    void loadActiveView();

    std::shared_ptr<AppDatabase> db_;
    // Drops the load's continuation when the notifier goes first.
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
    bool switched_ = false;
    QFuture<void> loaded_;
};

std::unique_ptr<ActiveViewNotifier> createActiveViewNotifier(Ref& ref);

// Kept in the domain layer (not with the home screen) so that every cell and service can
// watch the active mode.
inline const NotifierProvider<ActiveViewNotifier> activeViewProvider{"activeViewProvider", &createActiveViewNotifier};

} // namespace velun
