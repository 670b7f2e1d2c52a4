#pragma once

#include "data/database/tables/members_table.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velun {

// One office holder on a role sheet of the member workbook: the holder's member row (none when
// the store has none), the member number, and one text per extra column of the sheet.
struct RoleExportRow {
    std::optional<MemberData> member;
    QString memberId;
    QStringList extraCells;
};

// An office-holder sheet: its name, the titles of its columns after the member columns, and
// its holders in list order.
struct RoleExportSheet {
    QString sheetName;
    QStringList extraHeaders;
    QList<RoleExportRow> rows;
};

} // namespace velun
