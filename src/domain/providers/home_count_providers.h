#pragma once

#include "core/state/providers.h"
#include "data/database/tables/import_records_table.h"

#include <QFuture>
#include <QList>

namespace velun {

QFuture<int> loadMemberCount(Ref& ref);
QFuture<int> loadBoardMembersCount(Ref& ref);
QFuture<int> loadAuditorsCount(Ref& ref);
QFuture<int> loadStrikeLeadersCount(Ref& ref);
QFuture<int> loadExitsCount(Ref& ref);
QFuture<int> loadOgChangeCount(Ref& ref);
QFuture<int> loadNewEntriesCount(Ref& ref);
QFuture<int> loadOutdatedDataCount(Ref& ref);
QFuture<QList<ImportRecordData>> loadLatestImportRecords(Ref& ref);

// The home screen's counts of the active data mode (auditors and strike leaders carry no
// mode). Each is one query, computed on first read and kept until refreshed.

// Active, not exiting members with a first or last name that is not blank; 0 shows the
// welcome page.
inline const FutureProvider<int> memberCountProvider { "memberCountProvider", &loadMemberCount };
inline const FutureProvider<int> boardMembersCountProvider { "boardMembersCountProvider", &loadBoardMembersCount };
inline const FutureProvider<int> auditorsCountProvider { "auditorsCountProvider", &loadAuditorsCount };
inline const FutureProvider<int> strikeLeadersCountProvider { "strikeLeadersCountProvider", &loadStrikeLeadersCount };
inline const FutureProvider<int> exitsCountProvider { "exitsCountProvider", &loadExitsCount };
inline const FutureProvider<int> ogChangeCountProvider { "ogChangeCountProvider", &loadOgChangeCount };
// Entries dated on or after the first day of the current month (later dates count too).
inline const FutureProvider<int> newEntriesCountProvider { "newEntriesCountProvider", &loadNewEntriesCount };
// Members whose data confirmation is present and more than 365 days of 24 hours old.
inline const FutureProvider<int> outdatedDataCountProvider { "outdatedDataCountProvider", &loadOutdatedDataCount };
// The mode's five newest import records of every kind and status, newest first.
inline const FutureProvider<QList<ImportRecordData>> latestImportRecordsProvider { "latestImportRecordsProvider",
    &loadLatestImportRecords };

// Whether the side-menu logo shows its pride variant; never stored.
inline const StateProvider<bool> prideLogoProvider { "prideLogoProvider",
    [](Ref&) { return std::make_unique<StateController<bool>>(false); } };

// The record the data date is taken from: the newest successful master-data import among
// `records` (movement imports and failed or unfinished runs say nothing about the members).
const ImportRecordData* currentDataRecord(const QList<ImportRecordData>& records);

} // namespace velun
