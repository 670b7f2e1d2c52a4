#pragma once

#include "core/utils/insertion_ordered_map.h"
#include "data/database/tables/delegates_table.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace velun {

class AppDatabase;
class Connection;

// Delegate id to the member numbers assigned to it, keys in order of first occurrence.
using MembersByDelegate = InsertionOrderedMap<qint64, QStringList>;
// Delegate id to the number of members assigned to it; a delegate without members has no key.
using DelegateMemberCounts = QHash<qint64, int>;

// The delegates of each data mode and the assignment of members to them (the delegate_id of
// the members' phone-list entries). Colours are 32-bit ARGB values kept as non-negative
// integers. Keeps nothing between calls; callers trim names and refresh the cells. The
// Connection forms run inside a caller's transaction; the others are one database job each.
class DelegateService {
public:
    explicit DelegateService(std::shared_ptr<AppDatabase> db);

    // Ordered by name in the store's byte-wise text order ("Zoe" before "anna").
    static QList<DelegateData> getAllDelegates(Connection& c, const QString& dataMode);
    static DelegateData createDelegate(Connection& c, const QString& name, const QString& dataMode,
        std::optional<qint64> color, const std::optional<QString>& notes = std::nullopt);
    // Writes name, notes and colour (none clears a column); an unknown id changes nothing.
    static void updateDelegate(Connection& c, qint64 id, const QString& name, const std::optional<QString>& notes,
        std::optional<qint64> color);
    // Frees the delegate's members in every mode (their updated_at stays), then removes it.
    static void deleteDelegate(Connection& c, qint64 id);
    // Makes the member's entry when there is none.
    static void assignDelegate(
        Connection& c, const QString& memberId, std::optional<qint64> delegateId, const QString& dataMode);
    static void unassignDelegate(Connection& c, const QString& memberId, const QString& dataMode);
    static MembersByDelegate getMembersByDelegate(Connection& c, const QString& dataMode);
    static DelegateMemberCounts getDelegateMemberCounts(Connection& c, const QString& dataMode);
    // The first delegate of the mode, in name order, whose name equals `name` in lower case
    // (no trimming); a new one without colour and notes when none does.
    static qint64 findOrCreateByName(Connection& c, const QString& name, const QString& dataMode);

    QFuture<QList<DelegateData>> getAllDelegates(const QString& dataMode) const;
    QFuture<DelegateData> createDelegate(const QString& name, const QString& dataMode, std::optional<qint64> color,
        const std::optional<QString>& notes = std::nullopt) const;
    QFuture<void> updateDelegate(
        qint64 id, const QString& name, const std::optional<QString>& notes, std::optional<qint64> color) const;
    QFuture<void> deleteDelegate(qint64 id) const;
    QFuture<void> assignDelegate(
        const QString& memberId, std::optional<qint64> delegateId, const QString& dataMode) const;
    QFuture<void> unassignDelegate(const QString& memberId, const QString& dataMode) const;
    QFuture<MembersByDelegate> getMembersByDelegate(const QString& dataMode) const;
    QFuture<DelegateMemberCounts> getDelegateMemberCounts(const QString& dataMode) const;
    QFuture<qint64> findOrCreateByName(const QString& name, const QString& dataMode) const;

private:
    std::shared_ptr<AppDatabase> db_;
};

} // namespace velun
