#pragma once

#include "data/database/connection.h"
#include "data/database/tables/members_table.h"

#include <QString>
#include <QVariantList>
#include <algorithm>
#include <optional>

namespace velun::office_rows {

// The member row of that number and data mode, if any.
std::optional<MemberData> memberOfMode(Connection& c, const QString& memberId, const QString& dataMode);

// Offices without a data mode are named by the member's "og" row, else by the other one.
std::optional<MemberData> namingMember(Connection& c, const QString& memberId);

// The address an office list writes to: emailAih when present (even empty), else
// emailPrivate; nothing for a missing member or an empty text.
std::optional<QString> contactEmail(const std::optional<MemberData>& member);

// The sort order of a row added at the end of an office list: 1 + max(0, highest open value).
template <class T> qint64 nextSortOrder(Connection& c, const QString& openWhere, const QVariantList& params)
{
    const SqlRows r = c.query(QStringLiteral("SELECT MAX(sort_order) FROM %1 WHERE %2")
                                  .arg(QLatin1String(T::name), openWhere),
        params);
    const QVariant highest = r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
    return std::max<qint64>(0, highest.isNull() ? 0 : highest.toLongLong()) + 1;
}

// Moves the open row `id` one place up or down among the open rows that `openWhere` selects,
// in one transaction. Equal sort orders would make a swap change nothing, so the list is
// first renumbered 1..n in its shown order. At either end, or for a row not in the list,
// nothing changes.
template <class T>
void moveOpenRow(Connection& c, const QString& openWhere, const QVariantList& params, qint64 id, bool up)
{
    c.transaction([&](Connection& tx) {
        auto rows = tx.select<T>(SelectQuery { openWhere, params, QStringLiteral("sort_order, id") });
        const auto it = std::find_if(rows.begin(), rows.end(), [id](const auto& r) { return r.id == id; });
        if (it == rows.end())
            return;
        const qsizetype i = it - rows.begin();
        const qsizetype j = up ? i - 1 : i + 1;
        if (j < 0 || j >= rows.size())
            return;
        auto setOrder = [&tx](qint64 rowId, qint64 order) {
            typename T::Companion w;
            w.sortOrder = order;
            tx.template update<T>(w, QStringLiteral("id = ?"), { rowId });
        };
        bool ties = false;
        for (qsizetype k = 1; k < rows.size(); ++k)
            ties = ties || rows[k].sortOrder == rows[k - 1].sortOrder;
        if (ties) {
            for (qsizetype k = 0; k < rows.size(); ++k) {
                if (rows[k].sortOrder != k + 1)
                    setOrder(rows[k].id, k + 1);
                rows[k].sortOrder = k + 1;
            }
        }
        const qint64 moved = rows[i].sortOrder;
        setOrder(rows[i].id, rows[j].sortOrder);
        setOrder(rows[j].id, moved);
    });
}

} // namespace velun::office_rows
