#pragma once

#include "domain/models/sbv_conflict.h"

#include <QFuture>
#include <QString>

class QWidget;

namespace velun {

class ProviderContainer;

// Lets the user decide, conflict by conflict, whether a member keeps the SBV value set by
// hand before an import or takes the imported one; a decision may apply to all further
// conflicts. A dialog closed without a decision, or a screen that is gone, stops the run:
// the values written so far stay and nothing is refreshed.
QFuture<void> resolveSbvConflicts(QWidget* context, ProviderContainer& container, const SbvConflicts& conflicts,
                                  const QString& dataMode);

} // namespace velun
