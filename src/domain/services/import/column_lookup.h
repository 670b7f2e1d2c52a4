#pragma once

#include "domain/models/ordered_text_map.h"
#include "formats/csv/csv_reader.h"
#include "domain/services/import/import_value_rules.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace velun {

// Finds the cell of a field key in a data row: the mapping names the header, the header
// row gives its position (the leftmost column of that header). Built once per file.
class ColumnLookup {
public:
    ColumnLookup(const QStringList& headers, const ColumnMapping& mapping, ImportFileKind kind);

    // Position of the field's column; -1 when the mapping lacks the key or the file the header.
    int column(const QString& fieldKey) const;

    // The cleaned value at `column` (see ImportValueRules::cellValue); nothing when the row
    // is too short or the cell is blank.
    std::optional<QString> value(RowView row, int column) const
    {
        if (column < 0 || qsizetype(column) >= qsizetype(row.size()))
            return std::nullopt;
        return ImportValueRules::cellValue(row[column], kind_);
    }
    std::optional<QString> value(RowView row, const QString& fieldKey) const { return value(row, column(fieldKey)); }
    std::optional<QDateTime> date(RowView row, int column) const
    {
        return ImportValueRules::date(value(row, column), kind_);
    }

    ImportFileKind kind() const { return kind_; }

private:
    QHash<QString, int> firstPosition_; // header text -> leftmost column
    ColumnMapping mapping_;
    ImportFileKind kind_;
};

} // namespace velun
