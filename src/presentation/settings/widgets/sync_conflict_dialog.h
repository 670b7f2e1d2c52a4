#pragma once

#include "domain/services/config_service.h"

#include <QDialog>
#include <QFuture>

#include <optional>

class QPushButton;

namespace velun {

// Lists the office holders that differ between this device and a backup file, per role, and
// asks how to go on. Only its three actions close it.
class SyncConflictDialog : public QDialog {
    Q_OBJECT
public:
    explicit SyncConflictDialog(const SyncConflict& conflict, QWidget* parent = nullptr);

    std::optional<SyncStrategy> choice() const { return choice_; }
    QPushButton* button(SyncStrategy strategy) const;

protected:
    void reject() override {} // Escape does not decide

private:
    std::optional<SyncStrategy> choice_;
    QPushButton* union_;
    QPushButton* useFile_;
    QPushButton* keepLocal_;
};

// The chosen strategy, or none when the dialog went away without a choice.
QFuture<std::optional<SyncStrategy>> showSyncConflictDialog(QWidget* context, const SyncConflict& conflict);

} // namespace velun
