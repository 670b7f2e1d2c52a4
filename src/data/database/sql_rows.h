#pragma once

#include <QByteArrayView>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace velun {

// The rows of a query as SQLite returned them: values by result column name.
struct SqlRows {
    QStringList columns;
    QList<QVariantList> rows;

    qsizetype size() const { return rows.size(); }
    bool isEmpty() const { return rows.isEmpty(); }
    int indexOf(QStringView column) const { return int(columns.indexOf(column)); }
    // NULL (an invalid QVariant) when the column is missing.
    QVariant value(qsizetype row, QStringView column) const
    {
        const int i = indexOf(column);
        return i < 0 ? QVariant() : rows.at(row).at(i);
    }
};

// One row of a query while SQLite holds it: values are read in place, without a QVariant
// or a string each. Valid only inside the callback that receives it.
class SqlRowView {
public:
    explicit SqlRowView(void* stmt)
        : stmt_(stmt)
    {
    }
    int columnCount() const;
    bool isNull(int column) const;
    // The value as its storage class gives it (NULL: an invalid QVariant).
    QVariant value(int column) const;
    // The value as UTF-8 text (numbers as SQLite writes them; empty for NULL).
    QByteArrayView utf8(int column) const;
    QString text(int column) const { return QString::fromUtf8(utf8(column)); }
    std::optional<QString> textOrNull(int column) const
    {
        return isNull(column) ? std::nullopt : std::optional<QString>(text(column));
    }

private:
    void* stmt_;
};

} // namespace velun
