#include "data/database/deferred_indexes.h"

#include "data/database/connection.h"
#include "data/database/table_schema.h"

#include <exception>

namespace velun {

DeferredIndexes::DeferredIndexes(Connection& c, const QString& table)
    : c_(c)
    , exceptionsAtStart_(std::uncaught_exceptions())
{
    Q_ASSERT(c.inTransaction());
    // Indexes SQLite made for a table's own constraints have no statement and stay: they
    // keep stopping a duplicate at the row that brings it. A dropped unique index checks its
    // rule again when it is built anew, so a duplicate still fails the transaction.
    const SqlRows rows = c.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                                "AND tbl_name = ? AND sql IS NOT NULL ORDER BY rowid"),
        { table });
    for (const QVariantList& row : rows.rows) {
        creates_ << row.at(1).toString();
        // Names come from the store's own catalogue, quoted as identifiers.
        c.execute(QStringLiteral("DROP INDEX ") + quoted(row.at(0).toString()));
    }
}

DeferredIndexes::~DeferredIndexes()
{
    Q_ASSERT_X(creates_.isEmpty() || std::uncaught_exceptions() > exceptionsAtStart_, "DeferredIndexes",
        "left without rebuild()");
}

void DeferredIndexes::rebuild()
{
    for (const QString& sql : std::as_const(creates_))
        c_.execute(sql);
    creates_.clear();
}

bool DeferredIndexes::worthIt(qint64 replacedRows, qint64 tableRows)
{
    // Below a thousand rows the index updates cost next to nothing; above, building anew pays
    // when the replaced rows are at least half of what the indexes have to cover again.
    return replacedRows >= 1000 && 2 * replacedRows >= tableRows;
}

} // namespace velun
