/*
 * Turns a member list into the positions a phone list shows: applyFilters collects the passing
 * positions in list order, sortMembers rearranges them and summarize counts over them. A member's
 * status is a pair of pointers into the entries and calls hashes, found by member number. Tables
 * from nameRanks, statuses and searchTexts can be worked out beforehand and handed back through
 * the setters; one whose size differs from the member list is passed over and the work is done
 * afresh. Lists, hashes and tables are held by reference or pointer, so they must outlive the
 * filter.
 */
#include "domain/services/phone_list_filter.h"

#include "core/utils/phone_number_utils.h"
#include "core/utils/search_fold.h"
#include "domain/services/missing_contact_filter.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace velun {

bool PhoneListFilterState::hasActiveFilters() const
{
    // The two optionals count as soon as they hold a value, so "has no calls" is an active filter
    // too. The selected delegate and assign mode narrow the list as well but are not counted here.
    return !areas.isEmpty() || !activities.isEmpty() || !delegateIds.isEmpty() || !missing.isEmpty()
        || called.has_value() || documents.has_value() || unassigned || outdated || !search.isEmpty();
}

void PhoneListFilterState::resetFilters()
{
    // These are the same fields that hasActiveFilters tests, so it returns false afterwards. A new
    // filter field belongs in both places.
    search.clear();
    areas.clear();
    activities.clear();
    delegateIds.clear();
    missing.clear();
    called.reset();
    documents.reset();
    unassigned = false;
    outdated = false;
}

bool PhoneListStatus::reached() const
{
    // One reached call among any number of missed ones is enough, whatever its place in the list.
    if (!calls)
        return false;
    return std::any_of(calls->cbegin(), calls->cend(), [](const PhoneCallRecordData& r) { return r.reached; });
}

PhoneListFilter::PhoneListFilter(const QList<MemberData>& members, const PhoneListEntries& entries,
                                 const PhoneCallRecordsByMember& calls, QString dataMode)
    : members_(members), entries_(entries), calls_(calls), dataMode_(std::move(dataMode))
{
}

PhoneListStatus PhoneListFilter::statusOf(const MemberData& m) const
{
    // Both pointers aim at values stored inside the hashes. Changing a hash can leave them
    // dangling, so statuses have to be taken again after that.
    PhoneListStatus s;
    if (const auto it = entries_.constFind(m.memberId); it != entries_.cend())
        s.entry = &*it;
    if (const auto it = calls_.constFind(m.memberId); it != calls_.cend())
        s.calls = &*it;
    return s;
}

int PhoneListFilter::rankOf(const PhoneListStatus& s)
{
    if (!s.hasCalls())
        return 0;
    return s.reached() ? 2 : 1;
}

int PhoneListFilter::statusRank(const MemberData& m) const
{
    return rankOf(statusOf(m));
}

PhoneListStatus PhoneListFilter::statusAt(int position) const
{
    // Only the sizes are compared. A table made before the members, entries or calls changed still
    // counts as fitting when the length is the same, so whoever sets it must renew it with them.
    if (statuses_ && statuses_->size() == std::size_t(members_.size()))
        return (*statuses_)[std::size_t(position)];
    return statusOf(members_[position]);
}

std::vector<PhoneListStatus> PhoneListFilter::statuses() const
{
    std::vector<PhoneListStatus> out;
    out.reserve(std::size_t(members_.size()));
    for (const MemberData& m : members_)
        out.push_back(statusOf(m));
    return out;
}

QString PhoneListFilter::searchText(const MemberData& m)
{
    // Must give the same text as searchTexts does, or a search would find different members with
    // and without the prepared table.
    return foldForSearch(m.firstName + u' ' + m.lastName);
}

std::vector<QString> PhoneListFilter::searchTexts() const
{
    // "first last" holds the first and the last name, so one look covers all three. Folded
    // apart and joined, so a name that many share is folded once; a term holds no blank.
    SharedSearchFold fold;
    std::vector<QString> out;
    out.reserve(std::size_t(members_.size()));
    for (const MemberData& m : members_)
        out.push_back(fold(m.firstName) + u' ' + fold(m.lastName));
    return out;
}

PhoneListNameRanks PhoneListFilter::nameRanks() const
{
    const std::size_t n = std::size_t(members_.size());
    // Sorts positions instead of members, so each rank can be written back to the place its member
    // has in the list. The sort need not be stable, because equal names end up with the same rank.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [this](int a, int b) {
        const MemberData& x = members_[a];
        const MemberData& y = members_[b];
        const int c = QString::compare(x.lastName, y.lastName);
        return c != 0 ? c < 0 : QString::compare(x.firstName, y.firstName) < 0;
    });
    PhoneListNameRanks ranks;
    ranks.lastThenFirst.resize(n);
    ranks.last.resize(n);
    // Both counters start at -1 so that the first member gets rank 0. A new last name raises both,
    // a new first name under the same last name only the finer one. For the sorted names A/x, A/y,
    // A/y, B/x, lastThenFirst becomes 0, 1, 1, 2 and last becomes 0, 0, 0, 1.
    int both = -1, last = -1;
    const MemberData* previous = nullptr;
    for (int p : order) {
        const MemberData& m = members_[p];
        if (!previous || m.lastName != previous->lastName) {
            ++last;
            ++both;
        } else if (m.firstName != previous->firstName) {
            ++both;
        }
        ranks.lastThenFirst[std::size_t(p)] = both;
        ranks.last[std::size_t(p)] = last;
        previous = &m;
    }
    return ranks;
}

QList<int> PhoneListFilter::applyFilters(const PhoneListFilterState& state) const
{
    // The search is cut at blanks, and every part must occur somewhere in the folded name, in any
    // order and also inside a word. With no parts the search step is skipped.
    const QStringList parts = foldForSearch(state.search).split(u' ', Qt::SkipEmptyParts);
    const bool lf = dataMode_ == QLatin1String("lf");
    // When none of these is set, members pass with or without a delegate.
    const bool delegateStep
        = state.assignMode || state.selectedDelegate || state.unassigned || !state.delegateIds.isEmpty();

    // Status look-ups are skipped when no filter asks for them; the empty status used instead is
    // then never read.
    const bool needsStatus = state.called || state.documents || delegateStep;
    const bool textsGiven = searchTexts_ && searchTexts_->size() == std::size_t(members_.size());
    QList<int> out;
    out.reserve(members_.size());
    for (int i = 0; i < members_.size(); ++i) {
        const MemberData& m = members_[i];
        if (!parts.isEmpty()) {
            const QString full = textsGiven ? (*searchTexts_)[std::size_t(i)] : searchText(m);
            bool all = true;
            for (const QString& part : parts) {
                if (!full.contains(part)) {
                    all = false;
                    break;
                }
            }
            if (!all)
                continue;
        }
        if (!state.areas.isEmpty()) {
            // The mode decides which field the chosen areas are compared with, the same one
            // areaOptions lists. A member without a value there fails once an area is chosen.
            const std::optional<QString>& area = lf ? m.ogName : m.company1;
            if (!area || !state.areas.contains(*area))
                continue;
        }
        if (!state.activities.isEmpty() && (!m.activity || !state.activities.contains(*m.activity)))
            continue;
        const PhoneListStatus s = needsStatus ? statusAt(i) : PhoneListStatus {};
        // Compares yes with yes and no with no: a filter of false keeps exactly the members
        // without calls.
        if (state.called && s.hasCalls() != *state.called)
            continue;
        if (state.documents && s.hasDocuments() != *state.documents)
            continue;
        if (state.outdated) {
            const bool outdated = outdated_ && outdated_->size() == std::size_t(members_.size())
                && (*outdated_)[std::size_t(i)] != 0;
            if (!outdated)
                continue;
        }
        if (!state.missing.isEmpty() && !matchesMissingFilter(m, state.missing))
            continue;
        if (delegateStep) {
            // The first mode that applies decides alone: assign mode keeps members without a
            // delegate, a selected delegate keeps only that delegate's members, and otherwise the
            // chosen ids and the unassigned flag add up. With ids {4} and unassigned set, delegate
            // 4 and no delegate pass while delegate 7 is dropped.
            const std::optional<qint64> id = s.delegateId();
            if (state.assignMode) {
                if (id)
                    continue;
            } else if (state.selectedDelegate) {
                // An empty id is unequal to any selected delegate, so unassigned members drop out
                // here.
                if (id != state.selectedDelegate)
                    continue;
            } else if (id ? !state.delegateIds.contains(*id) : !state.unassigned) {
                continue;
            }
        }
        out.append(i);
    }
    return out;
}

void PhoneListFilter::sortMembers(QList<int>& positions, PhoneListSortField field, PhoneListSortOrder order) const
{
    // Descending swaps the two operands instead of negating the result. Negating would call equal
    // members less than each other, which a sort must not be told; swapped, they keep their
    // incoming order in both directions.
    const bool desc = order == PhoneListSortOrder::desc;
    const bool ranked = ranks_ && ranks_->lastThenFirst.size() == std::size_t(members_.size())
        && ranks_->last.size() == std::size_t(members_.size());
    if (field == PhoneListSortField::name) {
        if (ranked) {
            const std::vector<int>& r = ranks_->lastThenFirst;
            std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
                return desc ? r[std::size_t(b)] < r[std::size_t(a)] : r[std::size_t(a)] < r[std::size_t(b)];
            });
            return;
        }
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
            const MemberData& x = members_[desc ? b : a];
            const MemberData& y = members_[desc ? a : b];
            const int c = QString::compare(x.lastName, y.lastName);
            return c != 0 ? c < 0 : QString::compare(x.firstName, y.firstName) < 0;
        });
        return;
    }
    // Ranks once per member rather than per comparison.
    std::vector<int> rank(std::size_t(members_.size()), 0);
    // The table covers the whole member list because it is indexed by member position, but only
    // the listed positions are filled and later read.
    for (int p : positions)
        rank[std::size_t(p)] = rankOf(statusAt(p));
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
        // The swap also covers the tie-break: descending puts reached members first and, within
        // one status, runs the last names backwards.
        const int x = desc ? b : a, y = desc ? a : b;
        const int rx = rank[std::size_t(x)], ry = rank[std::size_t(y)];
        if (rx != ry)
            return rx < ry;
        // Ties go by last name only. Members who share status and last name stay in the order they
        // came in, whatever their first names.
        if (ranked)
            return ranks_->last[std::size_t(x)] < ranks_->last[std::size_t(y)];
        return QString::compare(members_[x].lastName, members_[y].lastName) < 0;
    });
}

QList<int> PhoneListFilter::listed(const PhoneListFilterState& state) const
{
    QList<int> positions = applyFilters(state);
    sortMembers(positions, state.sortField, state.sortOrder);
    return positions;
}

PhoneListFilter::Summary PhoneListFilter::summarize(const QList<int>& positions) const
{
    // Members without calls count as neither reached nor missed: 10 listed with 3 reached and 4
    // missed leaves 3 still open.
    Summary s;
    s.listed = int(positions.size());
    for (int p : positions) {
        const PhoneListStatus st = statusAt(p);
        if (st.hasCalls()) {
            if (st.reached())
                ++s.reached;
            else
                ++s.missed;
        }
        if (st.hasDocuments())
            ++s.documents;
    }
    return s;
}

namespace {

QStringList distinctSorted(const QList<MemberData>& members, const std::optional<QString> MemberData::*field)
{
    QSet<QString> seen;
    for (const MemberData& m : members) {
        const auto& v = m.*field;
        if (v && !v->isEmpty())
            seen.insert(*v);
    }
    // A hash set has no dependable order, so the sort is what keeps the options in the same order
    // each time. It compares character codes, not by the rules of a language.
    QStringList out(seen.cbegin(), seen.cend());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

QStringList PhoneListFilter::areaOptions() const
{
    // Has to choose the same field as applyFilters, or a picked option would match nobody.
    return distinctSorted(members_, dataMode_ == QLatin1String("lf") ? &MemberData::ogName : &MemberData::company1);
}

QStringList PhoneListFilter::activityOptions() const
{
    return distinctSorted(members_, &MemberData::activity);
}

std::optional<QString> PhoneListFilter::phoneOf(const MemberData& m)
{
    // The mobile field may hold several numbers and is split; the landline is passed on unsplit
    // and may be absent.
    const QStringList mobile = splitPhoneNumbers(m.mobilePrivate);
    if (!mobile.isEmpty())
        return mobile.first();
    return m.phonePrivate;
}

QStringList PhoneListFilter::shownNumbers(const MemberData& m)
{
    // A mobile field without any number shows the landline, the number that is called.
    QStringList numbers = splitPhoneNumbers(m.mobilePrivate);
    // The list stays empty only when the mobile field yields no number and no landline is stored.
    if (numbers.isEmpty() && m.phonePrivate)
        numbers.append(*m.phonePrivate);
    return numbers;
}

} // namespace velun
