/*
 * Turns one table's column list into code that checks, binds, encodes, reads, prints and hashes
 * its rows. Fields are walked through T::visit, whose index i is the field's place in T::columns,
 * so column order ties fields, mask bits and parameters together. Writes are checked by validate,
 * which encode calls itself and bindPresent leaves to its caller. For reads, column names become
 * positions through columnIndexes, and mapValues or mapView then picks each field by position.
 */
#pragma once

// The generic work on a table, written once for all tables. Include only in a table's own
// source file, which instantiates it with VELUN_DEFINE_TABLE.

#include "data/database/encoded_rows.h"
#include "data/database/invalid_data_exception.h"
#include "data/database/sql_rows.h"
#include "data/database/sql_value.h"
#include "data/database/table_declaration.h"
#include "data/database/table_schema.h"
#include "data/database/value_interner.h"

#include <QHashFunctions>
#include <QStringBuilder>

namespace velun {

namespace detail {

template <class X> struct IsOptional : std::false_type {
};
template <class X> struct IsOptional<std::optional<X>> : std::true_type {
};

template <class X> QString fieldText(const X& v)
{
    if constexpr (IsOptional<X>::value)
        return v ? textForm(*v) : QStringLiteral("null");
    else
        return textForm(v);
}

// The using-declaration is needed because the qHash overloads for row types in velun would hide
// Qt's global ones, and plain types such as qint64 bring no namespace of their own to search. An
// empty optional hashes 0 under an altered seed, which keeps NULL apart from a stored 0.
template <class X> std::size_t fieldHash(const X& v, std::size_t seed)
{
    using ::qHash;
    if constexpr (IsOptional<X>::value)
        return v ? qHash(*v, seed) : qHash(0, seed ^ 0x9e3779b9u);
    else
        return qHash(v, seed);
}

} // namespace detail

template <class T> const TableSchema& TableOps<T>::schema()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good.
    static const TableSchema s = TableSchema::of<T>();
    return s;
}

template <class T> ColumnMask TableOps<T>::presentMask(const Companion& c)
{
    ColumnMask m;
    // isPresent also holds for a NULL slot, so an explicit NULL sets its bit. With only memberId
    // (1) and endDate (3) of an AuditorsCompanion set, bits[0] is 2 + 8 = 10.
    T::visit(c, [&m](int i, const auto& slot) {
        if (slot.isPresent())
            m.set(i);
    });
    return m;
}

template <class T> void TableOps<T>::validate(const Companion& c, bool forInsert)
{
    QString problems;
    T::visit(c, [&](int i, const auto& slot) {
        const ColumnInfo& col = T::columns[i];
        const char* message = nullptr;
        // An explicit NULL is refused for updates too, and even where the column has a default,
        // since a default only fills an absent column.
        if (slot.isNull() && !col.nullable)
            message = "This column is not nullable and doesn't have a default value. "
                      "Null fields thus can't be inserted.";
        else if (forInsert && !slot.isPresent() && col.requiredOnInsert())
            message = "This value was required, but isn't present";
        if (message)
            problems += QStringLiteral("• ") % QLatin1String(col.fieldName) % QStringLiteral(": ")
                % QLatin1String(message) % u'\n';
    });
    if (!problems.isEmpty())
        throw InvalidDataException(QStringLiteral("InvalidDataException: Sorry, ") % text(c)
            % QStringLiteral(" cannot be used for that because: \n") % problems);
}

template <class T> int TableOps<T>::bindPresent(sqlite3_stmt* stmt, const Companion& c, int first, TextBuffers& buffers)
{
    // Only slots that aren't absent use up a parameter, so the statement must list exactly those
    // columns in this order. From first = 1, one value and one NULL take parameters 1 and 2, and 3
    // is returned.
    int next = first;
    T::visit(c, [&](int, const auto& slot) {
        if (slot.isNull())
            bindNull(stmt, next++);
        else if (slot.hasValue())
            bindValue(stmt, next++, slot.value(), buffers);
    });
    return next;
}

template <class T> void TableOps<T>::encode(const Companion& c, EncodedRows& out)
{
    // Comes before startRow so that a refused row leaves nothing behind in `out`. An absent column
    // adds no entry; its clear mask bit alone marks it.
    validate(c, true);
    out.startRow(presentMask(c));
    T::visit(c, [&out](int i, const auto& slot) {
        if (slot.isNull()) {
            out.addNull(i);
        } else if (slot.hasValue()) {
            encodeValue(out, i, slot.value());
        }
    });
}

template <class T> auto TableOps<T>::mapRow(const SqlRows& rows, qsizetype row, QStringView prefix) -> Data
{
    return mapValues(rows.rows.at(row), schema().indexesIn(rows.columns, prefix));
}

template <class T> QList<int> TableOps<T>::columnIndexes(const QStringList& resultColumns, QStringView prefix)
{
    return schema().indexesIn(resultColumns, prefix);
}

template <class T> auto TableOps<T>::mapValues(const QVariantList& values, const QList<int>& idx) -> Data
{
    Data d;
    T::visit(d, [&](int i, auto& field) {
        const ColumnInfo& col = T::columns[i];
        const QVariant empty;
        // A column the result lacks (-1) is read as NULL: an optional field becomes empty, a NOT
        // NULL one goes to throwNullInNotNull.
        const QVariant& v = idx[i] < 0 ? empty : values.at(idx[i]);
        using F = std::remove_cvref_t<decltype(field)>;
        if constexpr (detail::IsOptional<F>::value) {
            if (v.isNull()) {
                field.reset();
            } else {
                typename F::value_type x {};
                readStored(v, x, schema(), col);
                field = std::move(x);
            }
        } else {
            if (v.isNull())
                throwNullInNotNull(schema(), col);
            readStored(v, field, schema(), col);
        }
    });
    return d;
}

template <class T>
void TableOps<T>::mapView(const SqlRowView& row, const QList<int>& idx, ValueInterner* shared, Data& into)
{
    // V is the bare column type: a plain F is wrapped in an optional first so that both cases have
    // a value_type. Fields are written straight into `into`, so a throw halfway leaves the earlier
    // columns filled.
    T::visit(into, [&](int i, auto& field) {
        const ColumnInfo& col = T::columns[i];
        const int at = idx[i];
        const bool null = at < 0 || row.isNull(at);
        using F = std::remove_cvref_t<decltype(field)>;
        using V = typename std::conditional_t<detail::IsOptional<F>::value, F, std::optional<F>>::value_type;
        if (null) {
            if constexpr (detail::IsOptional<F>::value)
                field.reset();
            else
                throwNullInNotNull(schema(), col);
            return;
        }
        if constexpr (std::is_same_v<V, QString>) {
            field = shared ? shared->text(at, row.utf8(at)) : row.text(at);
        } else {
            const QVariant v = row.value(at);
            if constexpr (std::is_same_v<V, QDateTime>) {
                // Only time stamps stored as integers go through the interner; others fall through
                // to readStored below. The lambda hands over that same conversion.
                if (shared && v.typeId() == QMetaType::LongLong) {
                    field = shared->dateTime(at, v.toLongLong(), [&] {
                        QDateTime x;
                        readStored(v, x, schema(), col);
                        return x;
                    });
                    return;
                }
            }
            V x {};
            readStored(v, x, schema(), col);
            field = std::move(x);
        }
    });
}

template <class T> auto TableOps<T>::mapRows(const SqlRows& rows, QStringView prefix) -> QList<Data>
{
    QList<Data> out;
    out.reserve(rows.size());
    // Names are looked up once for the whole result, where mapRow repeats the lookup on each call.
    const QList<int> idx = schema().indexesIn(rows.columns, prefix);
    for (qsizetype r = 0; r < rows.size(); ++r)
        out << mapValues(rows.rows.at(r), idx);
    return out;
}

template <class T> QString TableOps<T>::text(const Data& d)
{
    QStringList parts;
    T::visit(d, [&](int i, const auto& field) {
        parts << QLatin1String(T::columns[i].fieldName) % QStringLiteral(": ") % detail::fieldText(field);
    });
    return QLatin1String(T::dataName) % u'(' % parts.join(QStringLiteral(", ")) % u')';
}

template <class T> QString TableOps<T>::text(const Companion& c)
{
    QStringList parts;
    T::visit(c, [&](int i, const auto& slot) {
        QString v;
        if (!slot.isPresent())
            v = QStringLiteral("Value.absent()");
        else if (slot.isNull())
            v = QStringLiteral("Value(null)");
        else
            v = QStringLiteral("Value(") % textForm(slot.value()) % u')';
        parts << QLatin1String(T::columns[i].fieldName) % QStringLiteral(": ") % v;
    });
    return QLatin1String(T::companionName) % u'(' % parts.join(QStringLiteral(", ")) % u')';
}

template <class T> std::size_t TableOps<T>::hash(const Data& d, std::size_t seed)
{
    // Each field's hash seeds the next one, so the result depends on column order as well as on
    // the values.
    T::visit(d, [&](int, const auto& field) { seed = detail::fieldHash(field, seed); });
    return seed;
}

} // namespace velun
