#pragma once

#include "core/utils/large_buffer.h"
#include "data/database/encoded_rows.h"
#include "data/database/sql_rows.h"
#include "data/database/table_declaration.h"
#include "data/database/value_interner.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <bit>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>

struct sqlite3;

namespace velun {

// The condition, order and limit of a read of one table. Values go only into `params`;
// `where` and `orderBy` are SQL written by the caller with "?" in place of every value.
struct SelectQuery {
    QString where {};
    QVariantList params {};
    QString orderBy {};
    int limit = -1;
    // When the caller knows about how many rows come (at least as many, say from a count), the
    // rows go straight into a list of that capacity.
    qsizetype expectedRows = 0;
};

// The one SQLite connection of the store. It lives on the database worker and is handed to
// every job; nothing else touches it. Prepared statements are kept per SQL text.
class Connection {
public:
    explicit Connection(sqlite3* db);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }

    // Runs a text of statements without parameters, one after the other; stops at the first
    // that fails.
    void executeScript(const QString& sql);
    // Runs one statement with "?" parameters; yields the number of rows changed.
    qint64 execute(const QString& sql, const QVariantList& params = {});
    // Runs one query with "?" parameters; yields its rows by column name.
    SqlRows query(const QString& sql, const QVariantList& params = {});
    // Runs one query and hands each row to `onRow` (values in result-column order) as it is
    // read, without collecting the result: for reads of many rows that are used only once.
    // `onRow` must not run the same statement text again while the rows come.
    void queryEach(
        const QString& sql, const QVariantList& params, const std::function<void(const QVariantList& row)>& onRow);

    // The same for reads of many rows whose values are only looked at: no value is copied
    // out unless `onRow` asks for it.
    void queryEachView(
        const QString& sql, const QVariantList& params, const std::function<void(const SqlRowView& row)>& onRow);

    qint64 lastInsertRowId() const;
    bool inTransaction() const;
    // After a job: rolls back a transaction the job left open; true when there was one.
    bool rollBackOpenTransaction() noexcept;
    int userVersion();
    void setUserVersion(int version);

    // Runs f(*this) between BEGIN and COMMIT; a failure rolls back and is rethrown. Inside an
    // open transaction it runs as a savepoint of that transaction.
    template <class F> auto transaction(F&& f) -> std::invoke_result_t<F, Connection&>
    {
        TransactionScope scope(*this);
        if constexpr (std::is_void_v<std::invoke_result_t<F, Connection&>>) {
            std::forward<F>(f)(*this);
            scope.commit();
        } else {
            auto result = std::forward<F>(f)(*this);
            scope.commit();
            return result;
        }
    }

    // Generic statements on a table, built from its declaration.
    // Insert: yields the new row's id.
    template <class T> qint64 insert(const typename T::Companion& c)
    {
        return insertRow(TableOps<T>::schema(), prepareInsert<T>(c, InsertKind::Plain));
    }
    // INSERT OR IGNORE: yields the new id, or 0 when a unique key kept the row out.
    template <class T> qint64 insertOrIgnore(const typename T::Companion& c)
    {
        return insertRow(TableOps<T>::schema(), prepareInsert<T>(c, InsertKind::OrIgnore));
    }
    // INSERT ... RETURNING *: yields the row as stored.
    template <class T> typename T::Data insertReturning(const typename T::Companion& c)
    {
        const SqlRows rows = runReturning(prepareInsert<T>(c, InsertKind::Returning));
        return TableOps<T>::mapRow(rows, 0);
    }
    // Inserts row `row` of write sets encoded before (TableOps<T>::encode); yields its id.
    template <class T> qint64 insertEncoded(const EncodedRows& rows, qsizetype row)
    {
        return insertEncoded<T>(rows, row, 1);
    }
    // Inserts `count` rows from `first` on, all with the columns of the first (at least one
    // column when more than one row), in one statement: a statement per row costs more than
    // many a row does, as a table with AUTOINCREMENT reads and writes its counter once per
    // statement. A failing statement leaves none of its rows. Yields the last row's id.
    template <class T> qint64 insertEncoded(const EncodedRows& rows, qsizetype first, qsizetype count)
    {
        const ColumnMask& mask = rows.mask(first);
        sqlite3_stmt* stmt = insertStatement(TableOps<T>::schema(), mask, InsertKind::Plain, int(count));
        const int perRow = std::popcount(mask.bits[0]) + std::popcount(mask.bits[1]);
        for (qsizetype k = 0; k < count; ++k)
            rows.bind(stmt, first + k, 1 + int(k) * perRow);
        return insertRow(TableOps<T>::schema(), stmt);
    }
    // One insert per write set, in order, inside the open transaction or else in one of its own.
    template <class T> void batchInsert(const QList<typename T::Companion>& companions)
    {
        auto all = [&](Connection& c) {
            for (const auto& companion : companions)
                c.insert<T>(companion);
        };
        if (inTransaction())
            all(*this);
        else
            transaction(all);
    }
    // UPDATE of the present columns where `where` holds; yields the rows changed (0 and no
    // statement when no column is present).
    template <class T>
    qint64 update(const typename T::Companion& c, const QString& where, const QVariantList& params = {})
    {
        TableOps<T>::validate(c, false);
        const ColumnMask mask = TableOps<T>::presentMask(c);
        if (mask.none())
            return 0;
        sqlite3_stmt* stmt = prepareCached(updateSql(TableOps<T>::schema(), mask, where));
        const int next = TableOps<T>::bindPresent(stmt, c, 1, *textBuffers_);
        return runChanges(stmt, params, next);
    }
    // DELETE FROM the table where `where` holds (every row when it is empty).
    template <class T> qint64 remove(const QString& where = {}, const QVariantList& params = {})
    {
        return execute(deleteSql(TableOps<T>::schema(), where), params);
    }
    template <class T> QList<typename T::Data> select(const SelectQuery& q = {})
    {
        // Mapped row by row as SQLite hands them out, so a large read never holds all its
        // values twice; the columns are found once.
        const QString sql = selectSql(TableOps<T>::schema(), q);
        const QList<int> columnIndexes = TableOps<T>::columnIndexes(resultColumns(sql));
        ValueInterner shared;
        if (q.expectedRows > 0) {
            QList<typename T::Data> out;
            out.reserve(q.expectedRows);
            if (std::size_t bytes = std::size_t(out.capacity()) * sizeof(typename T::Data); bytes >= (8u << 20))
                adviseLargeBuffer(out.data(), bytes);
            queryEachView(sql, q.params,
                [&](const SqlRowView& row) { TableOps<T>::mapView(row, columnIndexes, &shared, out.emplace_back()); });
            return out;
        }
        // Otherwise collected in a deque first: growing a list would move every row, field by
        // field, at each doubling; this way each row moves once.
        std::deque<typename T::Data> rows;
        queryEachView(sql, q.params,
            [&](const SqlRowView& row) { TableOps<T>::mapView(row, columnIndexes, &shared, rows.emplace_back()); });
        QList<typename T::Data> out;
        out.reserve(qsizetype(rows.size()));
        for (auto& r : rows)
            out.push_back(std::move(r));
        return out;
    }

private:
    enum class InsertKind { Plain, OrIgnore, Returning };

    // The result column names of a query, from its prepared statement.
    QStringList resultColumns(const QString& sql);

    class TransactionScope {
    public:
        explicit TransactionScope(Connection& c);
        ~TransactionScope();
        void commit();

    private:
        Connection& c_;
        QString savepoint_;
        bool done_ = false;
    };

    template <class T> sqlite3_stmt* prepareInsert(const typename T::Companion& c, InsertKind kind)
    {
        TableOps<T>::validate(c, true);
        sqlite3_stmt* stmt = insertStatement(TableOps<T>::schema(), TableOps<T>::presentMask(c), kind);
        TableOps<T>::bindPresent(stmt, c, 1, *textBuffers_);
        return stmt;
    }

    sqlite3_stmt* prepareCached(const QString& sql);
    sqlite3_stmt* insertStatement(const TableSchema& t, const ColumnMask& mask, InsertKind kind, int rows = 1);
    qint64 insertRow(const TableSchema& t, sqlite3_stmt* stmt);
    SqlRows runReturning(sqlite3_stmt* stmt);
    qint64 runChanges(sqlite3_stmt* stmt, const QVariantList& params, int firstParam);
    [[noreturn]] void fail(int rc);
    static QString updateSql(const TableSchema& t, const ColumnMask& mask, const QString& where);
    static QString deleteSql(const TableSchema& t, const QString& where);
    static QString selectSql(const TableSchema& t, const SelectQuery& q);

    struct InsertKey {
        const TableSchema* table;
        InsertKind kind;
        ColumnMask mask;
        int rows;
        bool operator==(const InsertKey&) const = default;
    };
    struct InsertKeyHash {
        std::size_t operator()(const InsertKey& k) const noexcept;
    };

    struct CachedStatement {
        sqlite3_stmt* stmt;
        quint64 lastUse;
    };
    // Makes room for one more statement: finalizes the least recently used one that is not
    // running (a statement an outer read is still stepping must live on).
    void evictOne();

    sqlite3* db_;
    QHash<QString, CachedStatement> statements_;
    quint64 useCounter_ = 0;
    std::unordered_map<InsertKey, sqlite3_stmt*, InsertKeyHash> inserts_;
    int savepointDepth_ = 0;
    std::unique_ptr<TextBuffers> textBuffers_;
};

// Maps the rows of a hand-written query to a table's row type; in a joined read each table's
// columns are named "<table>.<column>" (see TableSchema::prefixedColumns) and `prefix` is the
// table name.
template <class T> QList<typename T::Data> mapRows(const SqlRows& rows, QStringView prefix = {})
{
    return TableOps<T>::mapRows(rows, prefix);
}

} // namespace velun
