#pragma once

#include "domain/models/imported_member.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace velun {

class AppDatabase;
class Connection;

struct DelegationTransferCounts {
    int assigned = 0;
    int created = 0;
    int callsAdded = 0;
    int replaced = 0;
    int kept = 0;

    bool operator==(const DelegationTransferCounts&) const = default;
};

// Takes an opened call list over into the phone list of a data mode: assigns every entry
// with a member number to the delegate, creates members the mode does not know, and turns
// each mark into a call record. All writes of one transfer are one transaction.
class DelegationTransferService {
public:
    explicit DelegationTransferService(std::shared_ptr<AppDatabase> db);

    // The entries that carry a member number, in the list's order.
    static QList<ImportedMember> entriesToTransfer(const QList<ImportedMember>& entries);
    // Every member number of the mode, whatever the member's state.
    static QSet<QString> knownMemberIds(Connection& c, const QString& dataMode);
    // `keepExisting`: per member number whose stored calls meet a mark, true to keep them and
    // false to replace them; a marked member without an entry here had no stored call.
    static DelegationTransferCounts transfer(Connection& c, const QList<ImportedMember>& entries, qint64 delegateId,
        const QString& dataMode, bool createMissing, const QHash<QString, bool>& keepExisting, const QDateTime& now);
    // "3 zugeordnet · 1 neu angelegt · 2 Anrufe" (parts that are zero left out, but the first).
    static QString successMessage(const DelegationTransferCounts& counts);

    QFuture<QSet<QString>> knownMemberIds(const QString& dataMode) const;
    QFuture<DelegationTransferCounts> transfer(const QList<ImportedMember>& entries, qint64 delegateId,
        const QString& dataMode, bool createMissing, const QHash<QString, bool>& keepExisting) const;

private:
    std::shared_ptr<AppDatabase> db_;
};

} // namespace velun
