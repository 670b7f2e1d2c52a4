#pragma once

#include <vector>

namespace velun {

class ProviderBase;
class ProviderContainer;

// The cells an import refreshes, in order. The lists hold the cells themselves, so a cell that
// is renamed or removed fails the build instead of silently dropping out. Cells of the domain
// layer are listed in import_refresh.cpp; a feature whose cells live in its own providers/
// folder adds them with `add` when it starts.
class ImportRefresh {
public:
    enum class List { MemberImport, MovementImport, OgWorkbookImport, LfWorkbookImport, SbvConflictResolution,
        ModeDataDeletion };
    using Cells = std::vector<const ProviderBase*>;

    // The domain's cells of the list followed by those features added, in order.
    static Cells cells(List list);
    // Adds a feature's cell to the end of a list; adding it twice keeps one entry.
    static void add(List list, const ProviderBase& cell);
    // Marks every cell of the list stale, in list order; they recompute on next read.
    static void refresh(ProviderContainer& container, List list);
};

} // namespace velun
