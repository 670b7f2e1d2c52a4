#pragma once

#include "data/database/tables/members_table.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

namespace velun {

class AppDatabase;

// Whether a member's data is due to be confirmed again: never confirmed, or confirmed more
// than 365 days of 24 hours ago. Also read by the phone list.
class DataValidationService {
public:
    static constexpr qint64 outdatedSpanSeconds = 365LL * 24 * 60 * 60;

    explicit DataValidationService(std::shared_ptr<AppDatabase> db);

    // `now` is the current time when absent; a date exactly on the limit is not outdated.
    static bool isOutdated(const MemberData& member, std::optional<QDateTime> now = std::nullopt);
    // The member's family legal protection, trimmed and lower-cased, is absent, empty, "0" or "nein".
    static bool lacksFamRs(const MemberData& member);

    // The outdated active members of the mode, undated first, then oldest date first, without
    // those whose contribution group contains one of `excludedGroups` (any case).
    QFuture<QList<MemberData>> getOutdatedMembers(const QString& dataMode, const QStringList& excludedGroups) const;
    // The active members of the mode without family legal protection, in store order.
    QFuture<QList<MemberData>> getMembersWithoutFamRs(const QString& dataMode) const;
    // How many getMembersWithoutFamRs() lists; only the values of the rule's field are read.
    QFuture<int> countMembersWithoutFamRs(const QString& dataMode) const;

private:
    std::shared_ptr<AppDatabase> db_;
};

} // namespace velun
