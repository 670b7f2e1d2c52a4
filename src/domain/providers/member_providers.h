#pragma once

#include "core/state/providers.h"
#include "data/database/tables/members_table.h"
#include "domain/models/member_selection.h"

#include <QList>
#include <QString>
#include <memory>

namespace velun {

class AppDatabase;

// The active, not exiting members of a mode with at least one non-blank name, by last name
// in the store's plain text order.
QFuture<QList<MemberData>> loadActiveMembers(AppDatabase& db, const QString& dataMode);

// Whether the member matches a search text: the folded text (foldForSearch) inside the folded
// "first last", or else inside company, location, preferred and work location, contribution
// group or activity. A text that folds to nothing matches everyone.
bool memberMatchesSearch(const MemberData& member, const QString& searchText);

// The folded search texts of a member list, made once per list so that every keystroke
// only compares.
class MemberSearchIndex {
public:
    explicit MemberSearchIndex(QList<MemberData> members);
    const QList<MemberData>& members() const { return members_; }
    // The members matching `searchText`, in list order; the whole list for a text that folds
    // to nothing.
    MemberSelection filter(const QString& searchText) const;

private:
    static constexpr int fieldCount = 7; // the name, then the six other searched fields
    QList<MemberData> members_;
    QList<QString> texts_; // fieldCount per member; a null text where the field is absent
};

// The active members of the active data mode (see loadActiveMembers).
QFuture<QList<MemberData>> computeAllMembers(Ref& ref);
inline const FutureProvider<QList<MemberData>> allMembersProvider { "allMembersProvider", &computeAllMembers };

QFuture<std::shared_ptr<const MemberSearchIndex>> computeMemberSearchIndex(Ref& ref);
inline const FutureProvider<std::shared_ptr<const MemberSearchIndex>> memberSearchIndexProvider {
    "memberSearchIndexProvider", &computeMemberSearchIndex
};

// One cell per search text (compared exactly): the matching rows of allMembersProvider's list,
// in its order; "" yields that whole list.
QFuture<MemberSelection> computeFilteredMembers(Ref& ref, const QString& searchText);
inline const ProviderFamily<FutureProvider<MemberSelection>, QString> filteredMembersProvider {
    "filteredMembersProvider", &computeFilteredMembers
};

// The members of allMembersProvider whose "sbv" is exactly "1", and their number.
QFuture<MemberSelection> computeSbvMembers(Ref& ref);
inline const FutureProvider<MemberSelection> sbvMembersProvider { "sbvMembersProvider", &computeSbvMembers };
QFuture<int> computeSbvCount(Ref& ref);
inline const FutureProvider<int> sbvCountProvider { "sbvCountProvider", &computeSbvCount };

} // namespace velun
