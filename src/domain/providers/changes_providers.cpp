/*
 * Turns the unacknowledged change rows of the active mode into one group per member, which can
 * then be named, filtered by type and sorted. The grouping functions take lists and return new
 * ones, so they keep no state and can be combined in the order the caller needs. The cells form a
 * chain: the rows follow the database and the mode, the set of member numbers is drawn from the
 * rows, and the count is the size of that set, so a member with several changes counts once.
 */
#include "domain/providers/changes_providers.h"

#include "core/utils/isolated_text.h"
#include "core/state/cell_value.h"
#include "core/utils/member_number_order.h"
#include "core/utils/shared_lower_case.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace velun {

namespace {

bool nonEmpty(const std::optional<QString>& s)
{
    return s && !s->isEmpty();
}

int smallestRank(const MemberChangeGroup& g)
{
    // Starts above every rank, even the 99 of an unknown type, so the first row always replaces
    // it.
    int rank = INT_MAX;
    for (const auto& c : g.changes)
        rank = std::min(rank, changeTypeRank(c.changeType));
    return rank;
}

} // namespace

QSet<QString> MemberChangeGroup::types() const
{
    QSet<QString> out;
    for (const auto& c : changes)
        out.insert(c.changeType);
    return out;
}

QDateTime MemberChangeGroup::latestDate() const
{
    // The invalid start value gives way to the first row's date; a group without rows would return
    // it as it is.
    QDateTime latest;
    for (const auto& c : changes) {
        if (!latest.isValid() || c.importDate > latest)
            latest = c.importDate;
    }
    return latest;
}

QString MemberChangeGroup::displayName() const
{
    const QString name
        = (isolated(firstName.value_or(QString())) + u' ' + isolated(lastName.value_or(QString()))).trimmed();
    return name.isEmpty() ? QStringLiteral("Mitglied ") + memberId : name;
}

QString MemberChangeGroup::nameKey() const
{
    // A missing part counts as empty text and the trim drops the joining space: a member with only
    // the first name "Anna" gets the key "anna" and sorts among the last names.
    return (lastName.value_or(QString()).toLower() + u' ' + firstName.value_or(QString()).toLower()).trimmed();
}

QString changesSortLabel(ChangesSort sort)
{
    switch (sort) {
    case ChangesSort::name:
        return QStringLiteral("Name (A–Z)");
    case ChangesSort::type:
        return QStringLiteral("Änderungstyp");
    case ChangesSort::date:
        return QStringLiteral("Datum (neueste zuerst)");
    case ChangesSort::memberId:
        return QStringLiteral("Mitgliedsnummer");
    }
    return {};
}

int changeTypeRank(const QString& changeType)
{
    if (changeType == u"removed")
        return 0;
    if (changeType == u"new")
        return 1;
    if (changeType == u"modified")
        return 2;
    return 99;
}

namespace {

// Groups in order of first occurrence, each named by its first row with a name.
QList<MemberChangeGroup> groupChanges(const QList<MemberChangeData>& changes)
{
    QList<MemberChangeGroup> groups;
    // Holds positions, not pointers, because appending may move the groups in memory. Rows for the
    // numbers 7, 3, 7 give group 7 with two rows, then group 3 with one.
    QHash<QString, qsizetype> indexById;
    for (const auto& c : changes) {
        auto it = indexById.find(c.memberId);
        if (it == indexById.end()) {
            it = indexById.insert(c.memberId, groups.size());
            groups.append(MemberChangeGroup { c.memberId, std::nullopt, std::nullopt, {} });
        }
        groups[*it].changes.append(c);
    }
    for (auto& g : groups) {
        // Both names come from the same row, so a first name from one row is never joined to a
        // last name from another.
        const auto named = std::find_if(g.changes.cbegin(), g.changes.cend(),
            [](const MemberChangeData& c) { return nonEmpty(c.firstName) || nonEmpty(c.lastName); });
        if (named != g.changes.cend()) {
            g.firstName = named->firstName;
            g.lastName = named->lastName;
        }
    }
    return groups;
}

// Testing for missing values is enough after groupChanges(): it either leaves both names unset or
// copies them from a row where at least one is non-empty.
bool unnamed(const MemberChangeGroup& g)
{
    return !g.firstName && !g.lastName;
}

} // namespace

QList<MemberChangeGroup> buildChangeGroups(
    const QList<MemberChangeData>& changes, const QHash<QString, MemberData>& membersById)
{
    QList<MemberChangeGroup> groups = groupChanges(changes);
    for (auto& g : groups) {
        if (!unnamed(g))
            continue;
        // A number without a member leaves the group nameless, and displayName() then falls back
        // to the number.
        if (auto m = membersById.constFind(g.memberId); m != membersById.cend()) {
            g.firstName = m->firstName;
            g.lastName = m->lastName;
        }
    }
    return groups;
}

QList<MemberChangeGroup> buildChangeGroupsFrom(const QList<MemberChangeData>& changes, const QList<MemberData>& members)
{
    QList<MemberChangeGroup> groups = groupChanges(changes);
    // An import names nearly every row: the list is only looked through for the groups left.
    QHash<QString, const MemberData*> byId;
    // The null entries mark the numbers still to be looked up; members with other numbers are
    // passed over below.
    for (const auto& g : std::as_const(groups)) {
        if (unnamed(g))
            byId.insert(g.memberId, nullptr);
    }
    if (byId.isEmpty())
        return groups;
    for (const MemberData& m : members) {
        if (auto it = byId.find(m.memberId); it != byId.end())
            *it = &m; // a later member of the same number names it, as a hash of the list would
    }
    for (auto& g : groups) {
        if (!unnamed(g))
            continue;
        // Still null when no member has this number. Otherwise it points into `members`, which
        // stays unchanged for the whole call.
        if (const MemberData* m = byId.value(g.memberId)) {
            g.firstName = m->firstName;
            g.lastName = m->lastName;
        }
    }
    return groups;
}

QList<MemberChangeGroup> filterGroupsByType(const QList<MemberChangeGroup>& groups, const QSet<QString>& types)
{
    if (types.isEmpty())
        return groups;
    QList<MemberChangeGroup> out;
    for (const auto& g : groups) {
        // A group is kept or dropped whole: one with a "new" and a "modified" row passes a filter
        // for "modified" with both rows.
        if (g.types().intersects(types))
            out.append(g);
    }
    return out;
}

QList<MemberChangeGroup> sortGroups(const QList<MemberChangeGroup>& groups, ChangesSort sort)
{
    // Numbers have their own comparison and need none of the keys below.
    if (sort == ChangesSort::memberId) {
        QList<MemberChangeGroup> out = groups;
        std::stable_sort(out.begin(), out.end(), [](const MemberChangeGroup& a, const MemberChangeGroup& b) {
            return compareMemberNumbers(a.memberId, b.memberId) < 0;
        });
        return out;
    }
    // Each group's keys are worked out once: a log of 20,000 members is sorted in a few
    // milliseconds instead of building the name keys afresh for every comparison.
    struct Keyed {
        QString name;
        int rank = 0;
        QDateTime date;
        // The position in `groups`, so that sorting moves the small keys and each group is copied
        // just once, at the end.
        qsizetype index = 0;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(groups.size()));
    SharedLowerCase lower; // the store shares repeated names: each is lowered once
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const MemberChangeGroup& g = groups[i];
        // As nameKey(), with the lowered names shared.
        const QString name = (lower(g.lastName.value_or(QString())) + u' ' + lower(g.firstName.value_or(QString()))).trimmed();
        // Only the key that the chosen order needs is worked out; the others keep a neutral value.
        keyed.push_back({ name, sort == ChangesSort::type ? smallestRank(g) : 0,
            sort == ChangesSort::date ? g.latestDate() : QDateTime(), i });
    }
    switch (sort) {
    case ChangesSort::name:
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.name < b.name; });
        break;
    case ChangesSort::type:
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            // A member with "modified" and "new" rows has rank 1 and comes before one with only
            // "modified", rank 2. Equal ranks go by name.
            return a.rank != b.rank ? a.rank < b.rank : a.name < b.name;
        });
        break;
    case ChangesSort::date:
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            // Newest first, but names ascending within the same date; the stable sort keeps full
            // ties in input order.
            return a.date != b.date ? a.date > b.date : a.name < b.name;
        });
        break;
    // Already answered by the early return above; listed so that the switch names every value.
    case ChangesSort::memberId:
        break;
    }
    QList<MemberChangeGroup> out;
    out.reserve(groups.size());
    for (const Keyed& k : keyed)
        out.append(groups[k.index]);
    return out;
}

QFuture<QList<MemberChangeData>> loadMemberChanges(Ref& ref)
{
    const auto db = ref.watch(databaseProvider);
    const QString mode = ref.watch(activeViewProvider);
    return db->unacknowledgedChanges(mode);
}

QFuture<QSet<QString>> computeChangedMemberIds(Ref& ref)
{
    return watchValue(ref, memberChangesProvider).then([](const QList<MemberChangeData>& rows) {
        QSet<QString> ids;
        for (const auto& r : rows)
            ids.insert(r.memberId);
        return ids;
    });
}

QFuture<int> computeChangedMemberCount(Ref& ref)
{
    return watchValue(ref, changedMemberIdsProvider).then([](const QSet<QString>& ids) { return int(ids.size()); });
}

} // namespace velun
