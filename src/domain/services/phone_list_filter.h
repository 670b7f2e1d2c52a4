#pragma once

#include "data/database/tables/delegates_table.h"
#include "data/database/tables/members_table.h"
#include "domain/services/phone_list_service.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace velun {

enum class PhoneListSortField { name, status };
enum class PhoneListSortOrder { asc, desc };

// What the phone list screen narrows and orders its members by.
struct PhoneListFilterState {
    QString search;
    QSet<QString> areas; // local groups ("lf") or companies ("og")
    QSet<QString> activities;
    std::optional<bool> called; // yes: has call records; no: has none
    std::optional<bool> documents;
    QSet<qint64> delegateIds;
    bool unassigned = false;
    bool outdated = false;
    QStringList missing; // "Telefonnummer", "Handy", "E-Mail"
    std::optional<qint64> selectedDelegate;
    bool assignMode = false;
    PhoneListSortField sortField = PhoneListSortField::name;
    PhoneListSortOrder sortOrder = PhoneListSortOrder::asc;

    bool hasActiveFilters() const;
    // Empties search and filters; selected delegate, assign mode and sort stay.
    void resetFilters();
};

// The phone list of one member, as the screen derives it from the two store cells.
struct PhoneListStatus {
    const PhoneListEntryData* entry = nullptr;
    const QList<PhoneCallRecordData>* calls = nullptr; // newest first; null without calls

    bool hasCalls() const { return calls && !calls->isEmpty(); }
    bool reached() const;
    bool missed() const { return hasCalls() && !reached(); }
    bool hasDocuments() const { return entry && entry->hasDocuments; }
    std::optional<qint64> delegateId() const { return entry ? entry->delegateId : std::nullopt; }
};

// The order of one member list by name, worked out once: positions ordered by these ranks are
// in the order that comparing the names gives, and equal names share a rank.
struct PhoneListNameRanks {
    std::vector<int> lastThenFirst; // by last name, then first name
    std::vector<int> last; // by last name only
};

// Filtering, sorting and counting over the whole member list, afresh on every call. Works on
// positions into the member list so that nothing is copied.
class PhoneListFilter {
public:
    struct Summary {
        int listed = 0;
        int reached = 0;
        int missed = 0;
        int documents = 0;
        bool operator==(const Summary&) const = default;
    };

    PhoneListFilter(const QList<MemberData>& members, const PhoneListEntries& entries,
                    const PhoneCallRecordsByMember& calls, QString dataMode);

    // Per member position, whether the member's data is outdated. The screen works these out
    // once per member list (a stored date takes a time-zone look-up each time), not per
    // keystroke. Without flags for this list the outdated filter lets nobody pass.
    void setOutdatedFlags(const std::vector<char>* flags) { outdated_ = flags; }
    // The same for the name order and each member's status, which otherwise cost a comparison
    // of names per step of a sort and two look-ups per member on every call. Ranks or statuses
    // of another list are not used.
    PhoneListNameRanks nameRanks() const;
    void setNameRanks(const PhoneListNameRanks* ranks) { ranks_ = ranks; }
    // Per member position; the statuses point into the entries and calls given.
    std::vector<PhoneListStatus> statuses() const;
    void setStatuses(const std::vector<PhoneListStatus>* statuses) { statuses_ = statuses; }
    // Per member position, the text a search looks in: first and last name, folded.
    std::vector<QString> searchTexts() const;
    void setSearchTexts(const std::vector<QString>* texts) { searchTexts_ = texts; }

    PhoneListStatus statusOf(const MemberData& m) const;
    // 0 open, 1 only missed calls, 2 reached at least once.
    int statusRank(const MemberData& m) const;

    // Positions of the members that pass every filter, in list order.
    QList<int> applyFilters(const PhoneListFilterState& state) const;
    // Orders positions by the state's sort field and order.
    void sortMembers(QList<int>& positions, PhoneListSortField field, PhoneListSortOrder order) const;
    // Filters, then sorts.
    QList<int> listed(const PhoneListFilterState& state) const;
    Summary summarize(const QList<int>& positions) const;

    // The distinct non-empty local groups ("lf") or companies ("og") of all members, sorted.
    QStringList areaOptions() const;
    QStringList activityOptions() const;

    // The number shown for calling: the first of the mobile field, else the landline as stored.
    static std::optional<QString> phoneOf(const MemberData& m);
    // The numbers the card shows: every number of the mobile field, else the landline as stored.
    static QStringList shownNumbers(const MemberData& m);

private:
    PhoneListStatus statusAt(int position) const;
    static int rankOf(const PhoneListStatus& s);
    static QString searchText(const MemberData& m);

    const QList<MemberData>& members_;
    const PhoneListEntries& entries_;
    const PhoneCallRecordsByMember& calls_;
    QString dataMode_;
    const std::vector<char>* outdated_ = nullptr;
    const PhoneListNameRanks* ranks_ = nullptr;
    const std::vector<PhoneListStatus>* statuses_ = nullptr;
    const std::vector<QString>* searchTexts_ = nullptr;
};

} // namespace velun
