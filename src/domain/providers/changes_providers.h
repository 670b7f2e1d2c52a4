#pragma once

#include "core/state/providers.h"
#include "data/database/tables/member_changes_table.h"
#include "data/database/tables/members_table.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace velun {

// One member's open changes.
struct MemberChangeGroup {
    QString memberId;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    QList<MemberChangeData> changes; // in query order, never empty

    QSet<QString> types() const;
    QDateTime latestDate() const;
    // "first last" trimmed, or "Mitglied <number>" when that is empty.
    QString displayName() const;
    // lower-cased "last first", trimmed: the order of names.
    QString nameKey() const;

    bool operator==(const MemberChangeGroup&) const = default;
};

enum class ChangesSort { name, type, date, memberId };

// The label of the sort menu: "Name (A–Z)", "Änderungstyp", ...
QString changesSortLabel(ChangesSort sort);
// "removed" 0, "new" 1, "modified" 2, anything else 99.
int changeTypeRank(const QString& changeType);

// One group per member number, in order of first occurrence. A group is named by its first
// row with a non-empty name, else by the member in `membersById`, else it has no name.
QList<MemberChangeGroup> buildChangeGroups(
    const QList<MemberChangeData>& changes, const QHash<QString, MemberData>& membersById);
// The same, named from a loaded member list (the last member of a number counts); the list is
// only looked through when a group's rows carry no name, and no member row is copied.
QList<MemberChangeGroup> buildChangeGroupsFrom(const QList<MemberChangeData>& changes, const QList<MemberData>& members);
// The groups with at least one of the selected types; all groups when none is selected.
QList<MemberChangeGroup> filterGroupsByType(const QList<MemberChangeGroup>& groups, const QSet<QString>& types);
// A sorted copy; texts compare by code units.
QList<MemberChangeGroup> sortGroups(const QList<MemberChangeGroup>& groups, ChangesSort sort);

// The unacknowledged change rows of the active mode, newest import first, then member number.
QFuture<QList<MemberChangeData>> loadMemberChanges(Ref& ref);
inline const FutureProvider<QList<MemberChangeData>> memberChangesProvider { "memberChangesProvider",
    &loadMemberChanges };

// The member numbers with open changes, and how many there are.
QFuture<QSet<QString>> computeChangedMemberIds(Ref& ref);
inline const FutureProvider<QSet<QString>> changedMemberIdsProvider { "changedMemberIdsProvider",
    &computeChangedMemberIds };
QFuture<int> computeChangedMemberCount(Ref& ref);
inline const FutureProvider<int> changedMemberCountProvider { "changedMemberCountProvider",
    &computeChangedMemberCount };

// The changes screen's type filter (empty: every type) and sort; kept for the run only.
inline const StateProvider<QSet<QString>> changesTypeFilterProvider { "changesTypeFilterProvider",
    [](Ref&) { return std::make_unique<StateController<QSet<QString>>>(QSet<QString> {}); } };
inline const StateProvider<ChangesSort> changesSortProvider { "changesSortProvider",
    [](Ref&) { return std::make_unique<StateController<ChangesSort>>(ChangesSort::name); } };

} // namespace velun
