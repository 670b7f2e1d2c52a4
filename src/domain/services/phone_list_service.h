#pragma once

#include "data/database/tables/phone_call_records_table.h"
#include "data/database/tables/phone_list_entries_table.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace velun {

class AppDatabase;
class Connection;

// A data mode's entries, keyed by member number.
using PhoneListEntries = QHash<QString, PhoneListEntryData>;
// A data mode's call records per member number, newest call first.
using PhoneCallRecordsByMember = QHash<QString, QList<PhoneCallRecordData>>;

// The phone list of each data mode: one entry per member that has phone-list data (documents
// flag, delegate) and the recorded calls. Keeps nothing between calls; callers refresh the
// cells that show what they changed. The Connection forms run inside a caller's transaction;
// the others are one database job each.
class PhoneListService {
public:
    explicit PhoneListService(std::shared_ptr<AppDatabase> db);

    static PhoneListEntries getAllEntries(Connection& c, const QString& dataMode);
    static PhoneCallRecordsByMember getAllCallRecordsGrouped(Connection& c, const QString& dataMode);
    // The member's entry; made (no documents, no delegate) when there is none.
    static PhoneListEntryData getOrCreateEntry(Connection& c, const QString& memberId, const QString& dataMode);
    // Makes sure of the entry, then records a call dated now; the entry itself stays as it is.
    static void addCallRecord(Connection& c, const QString& memberId, const QString& dataMode,
        const std::optional<QString>& notes, bool reached);
    static void setDocuments(Connection& c, const QString& memberId, const QString& dataMode, bool hasDocuments);
    static void deleteCallRecord(Connection& c, qint64 id);
    static void deleteCallRecordsForMember(Connection& c, const QString& memberId, const QString& dataMode);
    // All calls, then all entries of the mode (and with them every assignment); delegates stay.
    static void resetAll(Connection& c, const QString& dataMode);

    QFuture<PhoneListEntries> getAllEntries(const QString& dataMode) const;
    QFuture<PhoneCallRecordsByMember> getAllCallRecordsGrouped(const QString& dataMode) const;
    QFuture<PhoneListEntryData> getOrCreateEntry(const QString& memberId, const QString& dataMode) const;
    QFuture<void> addCallRecord(const QString& memberId, const QString& dataMode,
        const std::optional<QString>& notes, bool reached) const;
    QFuture<void> setDocuments(const QString& memberId, const QString& dataMode, bool hasDocuments) const;
    QFuture<void> deleteCallRecord(qint64 id) const;
    QFuture<void> deleteCallRecordsForMember(const QString& memberId, const QString& dataMode) const;
    QFuture<void> resetAll(const QString& dataMode) const;

private:
    std::shared_ptr<AppDatabase> db_;
};

} // namespace velun
