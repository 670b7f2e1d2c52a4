#pragma once

#include "data/database/tables/members_table.h"
#include "domain/services/import/column_lookup.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace velun {

// Turns one data row of a member file (text file or workbook) into a member insert set.
// Column positions are looked up once per file. The SBV flag is never taken from a file.
class MemberRowMapper {
public:
    MemberRowMapper(const QStringList& headers, const ColumnMapping& mapping, QString dataMode, ImportFileKind kind);

    // Every mapped column is present in the insert set, NULL where the row has no value, so
    // all rows of a file share one insert statement.
    MembersCompanion map(RowView row, qint64 importRecordId, const QDateTime& importedAt) const;
    MembersCompanion map(const QStringList& row, qint64 importRecordId, const QDateTime& importedAt) const;

private:
    struct TextField {
        Value<QString> MembersCompanion::*slot;
        int column;
    };
    struct DateField {
        Value<QDateTime> MembersCompanion::*slot;
        int column;
    };

    ColumnLookup lookup_;
    QString dataMode_;
    int memberId_, lastName_, firstName_, famRs_, mobile_;
    std::vector<TextField> texts_;
    std::vector<DateField> dates_;
};

} // namespace velun
