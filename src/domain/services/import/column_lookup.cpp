/*
 * Links field keys to column positions through the header text, indexing the headers once so that
 * each lookup costs two map reads.
 */
#include "domain/services/import/column_lookup.h"

namespace velun {

ColumnLookup::ColumnLookup(const QStringList& headers, const ColumnMapping& mapping, ImportFileKind kind)
    : mapping_(mapping)
    , kind_(kind)
{
    // Picks up a changed system time zone before this file's dates are read.
    ImportValueRules::followLocalZone();
    for (int i = 0; i < headers.size(); ++i) {
        if (!firstPosition_.contains(headers.at(i)))
            firstPosition_.insert(headers.at(i), i); // the leftmost of equal headers counts
    }
}

int ColumnLookup::column(const QString& fieldKey) const
{
    const auto header = mapping_.value(fieldKey);
    if (!header)
        return -1;
    return firstPosition_.value(*header, -1);
}

} // namespace velun
