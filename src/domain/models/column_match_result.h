#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace velun {

// Field key and column header, in the order of the column mapping.
using FieldHeaderList = QList<QPair<QString, QString>>;

// The outcome of comparing a stored column mapping with the headers of a file.
struct ColumnMatchResult {
    FieldHeaderList matched;  // field key -> header the mapping names and the file has
    FieldHeaderList missing;  // field key -> header the mapping names and the file lacks
    QStringList fileHeaders;  // every header of the file, in file order

    bool operator==(const ColumnMatchResult&) const = default;
};

} // namespace velun
