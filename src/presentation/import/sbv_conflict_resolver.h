#pragma once

#include "domain/models/sbv_conflict.h"

#include <QFuture>
#include <QString>

class QWidget;

namespace velun {

class ProviderContainer;

// After an import that listed SBV conflicts: asks for each (one dialog after the other, or
// none once "für alle" was ticked) and writes the chosen value. Stops, keeping what was
// written, when a dialog is closed without a decision or the screen is gone; only a run
// through every conflict refreshes the member list and the SBV count. A failed write fails
// the future.
QFuture<void> resolveSbvConflicts(
    QWidget* context, ProviderContainer& container, const SbvConflicts& conflicts, const QString& dataMode);

} // namespace velun
