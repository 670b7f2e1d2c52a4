#pragma once

#include <QString>
#include <QStringList>

namespace velun {

class Connection;

// Replacing most of a table row by row keeps every index up to date on each delete and
// insert; dropping the table's indexes and building them once afterwards is several times
// faster. Use inside a transaction only: a rollback brings the dropped indexes back.
class DeferredIndexes {
public:
    // Drops the indexes of `table` that were made with CREATE [UNIQUE] INDEX.
    DeferredIndexes(Connection& c, const QString& table);
    // Leaving without rebuild() is for a failure only, which rolls the drop back.
    ~DeferredIndexes();
    DeferredIndexes(const DeferredIndexes&) = delete;
    DeferredIndexes& operator=(const DeferredIndexes&) = delete;

    // Builds the dropped indexes again from their own statements, names included.
    void rebuild();

    // Whether a replacement of `replacedRows` out of `tableRows` is worth the drop: small
    // replacements in a large table are cheaper with the indexes kept.
    static bool worthIt(qint64 replacedRows, qint64 tableRows);

private:
    Connection& c_;
    QStringList creates_;
    int exceptionsAtStart_;
};

} // namespace velun
