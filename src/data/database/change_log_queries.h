#pragma once

#include "data/database/tables/member_changes_table.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace velun {

class Connection;

// Reading and acknowledging the change log, and removing old statistics rows. Each is one
// statement on the connection of the job it runs in.
class ChangeLogQueries {
public:
    // The mode's open changes: newest data date first, then by member number as text ("100"
    // before "20"); a member's rows keep the order in which they were written.
    static QList<MemberChangeData> unacknowledgedChanges(Connection& c, const QString& dataMode);
    // Marks every change row of one member in the mode as seen.
    static void acknowledgeMemberChanges(Connection& c, const QString& memberId, const QString& dataMode);
    // Marks every change row of the mode as seen.
    static void acknowledgeAllChanges(Connection& c, const QString& dataMode);
    // Deletes the mode's statistics rows dated strictly before `date`, of every dimension;
    // yields how many went.
    static qint64 deleteStatSnapshotsBefore(Connection& c, const QString& dataMode, const QDateTime& date);
};

} // namespace velun
