/*
 * Loads the active members of the current data mode and derives the search index, filtered lists
 * and SBV selection from that one list. allMembersProvider feeds the other cells, so invalidating
 * it makes them all recompute. A search text goes through the shared index, which folds the member
 * texts once per list, while an empty one bypasses it. Results are selections: the list plus the
 * positions of the matching rows.
 */
#include "domain/providers/member_providers.h"

#include "core/state/cell_value.h"
#include "core/utils/code_point_order.h"
#include "core/utils/reorder_in_place.h"
#include "core/utils/search_fold.h"
#include "core/utils/white_space_trim.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "domain/services/member_category_service.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace velun {

namespace {

// These are the fields searched besides the name. Their number plus one must equal
// MemberSearchIndex::fieldCount, since filter steps through the folded texts by that width.
const std::optional<QString> MemberData::*const searchedFields[] = {
    &MemberData::company1,
    &MemberData::location1,
    &MemberData::preferredLocation,
    &MemberData::workLocation,
    &MemberData::contributionGroup,
    &MemberData::activity,
};

QString joinedName(const MemberData& m)
{
    return m.firstName + u' ' + m.lastName;
}

// Puts the rows in order of last name as the store compares texts, equal names by row id.
void sortByLastName(QList<MemberData>& rows)
{
    // Positions are sorted instead of the rows, so comparisons swap small numbers and not whole
    // member records; the rows are moved once at the end.
    std::vector<qsizetype> order(std::size_t(rows.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Reading through a const view avoids detaching the shared list.
    const MemberData* r = std::as_const(rows).constData();
    std::sort(order.begin(), order.end(), [r](qsizetype x, qsizetype y) {
        const QString& a = r[x].lastName;
        const QString& b = r[y].lastName;
        // Repeated names share one string, so most equal pairs are found without comparing.
        const int c = a.constData() == b.constData() ? 0 : compareByCodePoint(a, b);
        // std::sort does not keep the order of equal elements, so the id decides: two rows named
        // Meyer with ids 12 and 7 come out as 7, then 12.
        return c != 0 ? c < 0 : r[x].id < r[y].id;
    });
    reorderInPlace(rows, order);
}

} // namespace

QFuture<QList<MemberData>> loadActiveMembers(AppDatabase& db, const QString& dataMode)
{
    return db.run([dataMode](Connection& c) {
        // The members of the mode, counted on the mode's index, are room enough: the rows go
        // straight into their list.
        const SqlRows count = c.query(QStringLiteral("SELECT COUNT(*) AS n FROM members WHERE data_mode = ?"), { dataMode });
        // Sorted here, not by ORDER BY: SQLite's sorter copies every whole row into storage of
        // its own (past its cache into a temporary file), which took longer than the read.
        QList<MemberData> rows = c.select<MembersTable>({
            .where = QStringLiteral("is_active = 1 AND is_in_exit_process = 0 AND data_mode = ?"),
            .params = { dataMode },
            .expectedRows = count.isEmpty() ? 0 : count.value(0, u"n").toLongLong(),
        });
        sortByLastName(rows);
        // A row is dropped only if both names are blank; one name is enough to stay. Removing rows
        // keeps the sorted order of the rest.
        rows.removeIf([](const MemberData& m) {
            return trimWhiteSpace(m.firstName).isEmpty() && trimWhiteSpace(m.lastName).isEmpty();
        });
        return rows;
    });
}

bool memberMatchesSearch(const MemberData& member, const QString& searchText)
{
    const QString needle = foldForSearch(searchText);
    if (foldForSearch(joinedName(member)).contains(needle))
        return true;
    for (auto field : searchedFields) {
        const auto& value = member.*field;
        if (value && foldForSearch(*value).contains(needle))
            return true;
    }
    return false;
}

// Lays the folded texts out flat, seven per member with the name first. Member 2 therefore owns
// entries 14 to 20, and its name is entry 14. Each member must append exactly fieldCount texts, or
// all later members would be matched against the wrong rows.
MemberSearchIndex::MemberSearchIndex(QList<MemberData> members)
    : members_(std::move(members))
{
    texts_.reserve(members_.size() * fieldCount);
    SharedSearchFold fold;
    for (const MemberData& m : std::as_const(members_)) { // no detach: the list stays shared
        // Folded apart and joined, so a name that many share is folded once.
        const QString first = fold(m.firstName);
        const QString last = fold(m.lastName);
        // The space is added only when both parts have text, so a member with one name gets no
        // stray blank.
        texts_.append(first.isEmpty() ? last : last.isEmpty() ? first : first + u' ' + last);
        for (auto field : searchedFields) {
            const auto& value = m.*field;
            // An absent field still takes its slot, as a null text that filter skips.
            texts_.append(value ? fold(*value) : QString());
        }
    }
}

MemberSelection MemberSearchIndex::filter(const QString& searchText) const
{
    const QString needle = foldForSearch(searchText);
    // Tested after folding, so a text that is not empty but folds to nothing also selects the
    // whole list.
    if (needle.isEmpty())
        return MemberSelection(members_);
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < members_.size(); ++i) {
        const QString* texts = texts_.constData() + i * fieldCount;
        for (int f = 0; f < fieldCount; ++f) {
            if (!texts[f].isNull() && texts[f].contains(needle)) {
                positions.append(i);
                // One hit is enough; going on could add the same member twice.
                break;
            }
        }
    }
    return MemberSelection(members_, std::move(positions));
}

QFuture<QList<MemberData>> computeAllMembers(Ref& ref)
{
    const auto db = ref.watch(databaseProvider);
    const QString mode = ref.watch(activeViewProvider);
    return loadActiveMembers(*db, mode);
}

QFuture<std::shared_ptr<const MemberSearchIndex>> computeMemberSearchIndex(Ref& ref)
{
    return watchValue(ref, allMembersProvider).then([](const QList<MemberData>& members) {
        return std::shared_ptr<const MemberSearchIndex>(std::make_shared<MemberSearchIndex>(members));
    });
}

QFuture<MemberSelection> computeFilteredMembers(Ref& ref, const QString& searchText)
{
    // The unfiltered list needs no folded texts, so this path does not make the index cell
    // compute.
    if (searchText.isEmpty()) {
        return watchValue(ref, allMembersProvider).then([](const QList<MemberData>& members) {
            return MemberSelection(members);
        });
    }
    return watchValue(ref, memberSearchIndexProvider)
        .then([searchText](const std::shared_ptr<const MemberSearchIndex>& index) { return index->filter(searchText); });
}

QFuture<MemberSelection> computeSbvMembers(Ref& ref)
{
    // Filters the loaded list instead of querying again, so the positions refer to the same rows
    // and order as allMembersProvider.
    return watchValue(ref, allMembersProvider).then([](const QList<MemberData>& members) {
        QList<qsizetype> positions;
        for (qsizetype i = 0; i < members.size(); ++i) {
            if (MemberCategoryService::isSbv(members.at(i)))
                positions.append(i);
        }
        return MemberSelection(members, std::move(positions));
    });
}

QFuture<int> computeSbvCount(Ref& ref)
{
    return watchValue(ref, sbvMembersProvider).then([](const MemberSelection& members) {
        return int(members.size());
    });
}

} // namespace velun
