#pragma once

#include <QString>
#include <QStringList>

namespace velun {

class ProviderBase;
class ProviderContainer;

// The cells an import refreshes, in order. The lists name every cell an import changes, also
// those of features built later; a cell takes part once it is registered under its name.
// Cells in the domain layer are registered in import_refresh.cpp; cells of a screen's own
// providers/ folder call registerCell when their feature starts.
class ImportRefresh {
public:
    enum class List { MemberImport, MovementImport, OgWorkbookImport, LfWorkbookImport, SbvConflictResolution,
        ModeDataDeletion };

    static const QStringList& names(List list);
    static void registerCell(const ProviderBase& cell);
    static bool isRegistered(const QString& name);
    // Marks every registered cell of the list stale, in list order; they recompute on next read.
    static void refresh(ProviderContainer& container, List list);
    // The same for the registered cells among `names`; names of cells not built yet are skipped.
    static void refreshNamed(ProviderContainer& container, const QStringList& names);
};

} // namespace velun
