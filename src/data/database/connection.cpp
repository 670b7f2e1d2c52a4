/*
 * Runs SQL on one SQLite handle and turns result codes into SqliteException with German texts.
 * Statements come from prepareCached, which compiles a text and keeps it; inserts first look in a
 * second map keyed by table, columns, kind and row count, which spares building their text again.
 * Values are bound, the statement is stepped until done and reset on the way out, also after a
 * failure. Both maps share statement pointers, so a statement must leave both before it is
 * finalized. TransactionScope nests: the outer level is a real transaction, inner ones are
 * savepoints.
 */
#include "data/database/connection.h"

#include "data/database/sql_value.h"
#include "data/database/sqlite_exception.h"
#include "data/database/table_schema.h"

#include <cstring>
#include <sqlite3.h>

namespace velun {

namespace {

// Hand-written statements of changing text would otherwise grow the cache without end.
constexpr qsizetype maxCachedStatements = 256;

// Leaves a cached statement ready for its next use, also when a step failed.
struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit()
    {
        // A reset keeps the bindings. They are cleared as well, so that a parameter left unbound
        // in the next run reads as NULL and not as the old value.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// True when the rest of a text holds only white space and semicolons; a null pointer counts as
// empty. A comment is not blank: the rest " -- x" after "SELECT 1;" gives false.
bool isBlank(const char* tail)
{
    for (; tail && *tail; ++tail) {
        if (!QChar::isSpace(uchar(*tail)) && *tail != ';')
            return false;
    }
    return true;
}

} // namespace

SqliteException::SqliteException(int code)
    : AppException(describe(code) + u'.')
    , code_(code)
{
}

SqliteException::SqliteException(int code, const QString& message)
    : AppException(message)
    , code_(code)
{
}

SqliteException SqliteException::withText(const QString& message, int code)
{
    return SqliteException(code, message);
}

bool SqliteException::isUniqueViolation() const
{
    // Needs the full extended code: the low byte is the same for every kind of constraint and
    // could not tell a duplicate key from a missing value.
    return code_ == SQLITE_CONSTRAINT_UNIQUE || code_ == SQLITE_CONSTRAINT_PRIMARYKEY;
}

bool SqliteException::isConstraintViolation() const
{
    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xff = 19, which is SQLITE_CONSTRAINT.
    return (code_ & 0xff) == SQLITE_CONSTRAINT;
}

bool SqliteException::isBusy() const
{
    return (code_ & 0xff) == SQLITE_BUSY || (code_ & 0xff) == SQLITE_LOCKED;
}

// Tries the full code first and the low byte second; the other way round, a duplicate key would
// get the general constraint text. The texts end without a full stop, which the constructor adds.
QString SqliteException::describe(int code)
{
    switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return QStringLiteral("Ein Eintrag mit denselben Schlüsselwerten ist bereits gespeichert");
    case SQLITE_CONSTRAINT_NOTNULL:
        return QStringLiteral("Ein Pflichtwert fehlt");
    default:
        break;
    }
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
        return QStringLiteral("Ein Wert verstößt gegen eine Regel der Datenbank");
    case SQLITE_FULL:
        return QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei");
    case SQLITE_READONLY:
        return QStringLiteral("Die Datenbankdatei ist schreibgeschützt");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Die Datenbankdatei wird gerade von einem anderen Programm benutzt");
    case SQLITE_NOTADB:
        return QStringLiteral("Die Datenbankdatei ist keine gültige Datenbank");
    case SQLITE_CORRUPT:
        return QStringLiteral("Die Datenbankdatei ist beschädigt");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Die Datenbankdatei kann nicht geöffnet werden");
    case SQLITE_IOERR:
        return QStringLiteral("Die Datenbankdatei kann nicht gelesen oder geschrieben werden");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("Der Zugriff auf die Datenbankdatei wurde verweigert");
    case SQLITE_NOMEM:
        return QStringLiteral("Der Arbeitsspeicher reicht nicht aus");
    default:
        return QStringLiteral("Die Datenbank hat die Anweisung abgelehnt");
    }
}

// Takes over `db`, which the destructor closes. Extended codes are switched on so that the result
// of a step already names the kind of constraint.
Connection::Connection(sqlite3* db)
    : db_(db)
    , textBuffers_(std::make_unique<TextBuffers>())
{
    sqlite3_extended_result_codes(db_, 1);
}

Connection::~Connection()
{
    // Statements go first because sqlite3_close refuses a connection that still has some. inserts_
    // holds the same pointers, so walking it too would finalize them twice.
    for (const CachedStatement& s : std::as_const(statements_))
        sqlite3_finalize(s.stmt);
    sqlite3_close(db_);
}

void Connection::fail(int rc)
{
    // Read before the throw unwinds the caller, whose ResetOnExit then touches the statement. `rc`
    // stands in when the connection itself has no error recorded.
    const int code = sqlite3_extended_errcode(db_);
    throw SqliteException(code != SQLITE_OK ? code : rc);
}

void Connection::executeScript(const QString& sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    // Statements before the failing one keep their effect unless a surrounding transaction is
    // rolled back. SQLite's message is freed unread, as the text shown comes from the code.
    if (rc != SQLITE_OK) {
        sqlite3_free(err);
        throw SqliteException(sqlite3_extended_errcode(db_));
    }
}

// The result belongs to the cache: callers reset it but never finalize it, and must not hold it
// across calls that may evict it. The key is the exact text, so one extra space makes a second
// entry.
sqlite3_stmt* Connection::prepareCached(const QString& sql)
{
    if (auto it = statements_.find(sql); it != statements_.end()) {
        it->lastUse = ++useCounter_;
        return it->stmt;
    }
    if (statements_.size() >= maxCachedStatements)
        evictOne();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK)
        fail(rc);
    if (!stmt) // only blanks or comments
        return nullptr;
    // SQLite compiles only the first statement, so without this check the rest would be dropped
    // silently. `tail` points into `utf8` and is valid only while that lives. The statement is not
    // in the cache yet, hence the finalize here.
    if (!isBlank(tail)) {
        sqlite3_finalize(stmt);
        throw SqliteException::withText(
            QStringLiteral("Eine Anweisung mit Parametern oder eine Abfrage darf nur eine Anweisung enthalten."),
            SQLITE_MISUSE);
    }
    statements_.insert(sql, { stmt, ++useCounter_ });
    return stmt;
}

void Connection::evictOne()
{
    auto oldest = statements_.end();
    for (auto it = statements_.begin(); it != statements_.end(); ++it) {
        // Busy means stepped but neither finished nor reset; finalizing it would pull the rows
        // away from the read that is using it.
        if (sqlite3_stmt_busy(it->stmt))
            continue;
        if (oldest == statements_.end() || it->lastUse < oldest->lastUse)
            oldest = it;
    }
    // Every cached statement running at once: the cache grows past its size for a while.
    if (oldest == statements_.end())
        return;
    // Copied out first, since the erase invalidates `oldest`. The loop below then drops the insert
    // keys that lead to this statement; otherwise insertStatement would hand out a finalized
    // pointer.
    sqlite3_stmt* stmt = oldest->stmt;
    statements_.erase(oldest);
    for (auto it = inserts_.begin(); it != inserts_.end();) {
        if (it->second == stmt)
            it = inserts_.erase(it);
        else
            ++it;
    }
    sqlite3_finalize(stmt);
}

// `firstParam` is the number of the placeholder that takes the first of `params`: an update
// setting two columns has bound 1 and 2 and passes 3 for its condition.
qint64 Connection::runChanges(sqlite3_stmt* stmt, const QVariantList& params, int firstParam)
{
    ResetOnExit reset { stmt };
    for (qsizetype i = 0; i < params.size(); ++i)
        bindVariant(stmt, firstParam + int(i), params.at(i));
    int rc;
    // Rows that come back, as from a RETURNING clause, are discarded; the loop still has to reach
    // SQLITE_DONE for the statement to finish.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) { }
    if (rc != SQLITE_DONE)
        fail(rc);
    return sqlite3_changes64(db_);
}

qint64 Connection::execute(const QString& sql, const QVariantList& params)
{
    if (params.isEmpty()) {
        // A text without parameters may hold several statements.
        const QByteArray utf8 = sql.toUtf8();
        // Only the first semicolon is looked at: "DELETE FROM a;" stays on the prepared path,
        // while "DELETE FROM a; DELETE FROM b;" goes to the script. A semicolon inside a string
        // literal also leads there, and the script runs such a text just as well.
        const char* semicolon = std::strchr(utf8.constData(), ';');
        if (semicolon && !isBlank(semicolon)) {
            executeScript(sql);
            // SQLite reports the rows of the last INSERT, UPDATE or DELETE, not the sum over the
            // script.
            return sqlite3_changes64(db_);
        }
    }
    sqlite3_stmt* stmt = prepareCached(sql);
    if (!stmt)
        return 0;
    return runChanges(stmt, params, 1);
}

QStringList Connection::resultColumns(const QString& sql)
{
    QStringList names;
    // Nothing is stepped. The statement stays cached, so the read that select() starts next with
    // the same text need not compile it again.
    sqlite3_stmt* stmt = prepareCached(sql);
    if (!stmt)
        return names;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i)
        names << QString::fromUtf8(sqlite3_column_name(stmt, i));
    return names;
}

SqlRows Connection::query(const QString& sql, const QVariantList& params)
{
    SqlRows out;
    sqlite3_stmt* stmt = prepareCached(sql);
    if (!stmt)
        return out;
    ResetOnExit reset { stmt };
    for (qsizetype i = 0; i < params.size(); ++i)
        bindVariant(stmt, int(i) + 1, params.at(i));
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i)
        out.columns << QString::fromUtf8(sqlite3_column_name(stmt, i));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << columnValue(stmt, i);
        out.rows << std::move(row);
    }
    if (rc != SQLITE_DONE)
        fail(rc);
    return out;
}

void Connection::queryEach(
    const QString& sql, const QVariantList& params, const std::function<void(const QVariantList& row)>& onRow)
{
    // One list serves all rows. A callback may keep a copy: QVariantList is implicitly shared, so
    // writing the next row detaches from that copy.
    QVariantList values;
    queryEachView(sql, params, [&](const SqlRowView& row) {
        values.resize(row.columnCount());
        for (int i = 0; i < values.size(); ++i)
            values[i] = row.value(i);
        onRow(values);
    });
}

void Connection::queryEachView(
    const QString& sql, const QVariantList& params, const std::function<void(const SqlRowView& row)>& onRow)
{
    sqlite3_stmt* stmt = prepareCached(sql);
    if (!stmt)
        return;
    ResetOnExit reset { stmt };
    for (qsizetype i = 0; i < params.size(); ++i)
        bindVariant(stmt, int(i) + 1, params.at(i));
    // The view holds no values; it reads whatever row the statement stands on. It is therefore of
    // use only during the callback, and `onRow` must copy what it wants to keep.
    const SqlRowView row(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        onRow(row);
    if (rc != SQLITE_DONE)
        fail(rc);
}

int SqlRowView::columnCount() const
{
    return sqlite3_column_count(static_cast<sqlite3_stmt*>(stmt_));
}

QVariant SqlRowView::value(int column) const
{
    return columnValue(static_cast<sqlite3_stmt*>(stmt_), column);
}

bool SqlRowView::isNull(int column) const
{
    // To be asked before the value is read as text, since SQLite leaves the type undefined once a
    // conversion has taken place.
    return sqlite3_column_type(static_cast<sqlite3_stmt*>(stmt_), column) == SQLITE_NULL;
}

QByteArrayView SqlRowView::utf8(int column) const
{
    auto* stmt = static_cast<sqlite3_stmt*>(stmt_);
    // The text is fetched before its length, because this call may convert the value and the byte
    // count must be that of the converted form. The bytes belong to SQLite and last until the next
    // step or reset. NULL gives an empty view.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QByteArrayView(text, sqlite3_column_bytes(stmt, column));
}

qint64 Connection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(db_);
}

bool Connection::inTransaction() const
{
    // Autocommit is off inside BEGIN as well as inside a savepoint, and on again after SQLite has
    // rolled back by itself, so this reflects the real state and not the scopes' own count.
    return sqlite3_get_autocommit(db_) == 0;
}

bool Connection::rollBackOpenTransaction() noexcept
{
    if (!inTransaction())
        return false;
    // Statements of the job still stepping would keep the rollback from ending their reads.
    for (const CachedStatement& s : std::as_const(statements_))
        sqlite3_reset(s.stmt);
    sqlite3_exec(db_, "ROLLBACK TRANSACTION;", nullptr, nullptr, nullptr);
    savepointDepth_ = 0;
    return true;
}

int Connection::userVersion()
{
    const SqlRows rows = query(QStringLiteral("PRAGMA user_version;"));
    return rows.isEmpty() ? 0 : rows.rows.first().first().toInt();
}

void Connection::setUserVersion(int version)
{
    // A pragma takes no parameters; the number comes from the code, never from outside.
    executeScript(QStringLiteral("PRAGMA user_version = %1;").arg(version));
}

std::size_t Connection::InsertKeyHash::operator()(const InsertKey& k) const noexcept
{
    return qHashMulti(0, quintptr(k.table), int(k.kind), k.mask.bits[0], k.mask.bits[1], k.rows);
}

sqlite3_stmt* Connection::insertStatement(const TableSchema& t, const ColumnMask& mask, InsertKind kind, int rows)
{
    // The table is identified by the address of its schema, so the same table must come with the
    // same object each time.
    const InsertKey key { &t, kind, mask, rows };
    if (auto it = inserts_.find(key); it != inserts_.end())
        return it->second;

    QString sql = kind == InsertKind::OrIgnore ? QStringLiteral("INSERT OR IGNORE") : QStringLiteral("INSERT");
    sql += QStringLiteral(" INTO ") + quoted(t.name) + u' ';
    // With no column present there is nothing to list, and SQLite's form for this writes exactly
    // one row, whatever `rows` says.
    if (mask.none()) {
        sql += QStringLiteral("DEFAULT VALUES");
    } else {
        QStringList names, marks;
        for (int i = 0; i < int(t.columns.size()); ++i) {
            if (mask.test(i)) {
                names << quoted(t.columns[std::size_t(i)].sqlName);
                marks << QStringLiteral("?");
            }
        }
        const QString row = u'(' + marks.join(QStringLiteral(", ")) + u')';
        sql += u'(' + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ") + row;
        // Two columns and three rows give "(?, ?), (?, ?), (?, ?)", placeholders 1 to 6;
        // insertEncoded binds row k from 1 + k * 2 on, so the last row starts at 5.
        for (int r = 1; r < rows; ++r)
            sql += QStringLiteral(", ") + row;
    }
    if (kind == InsertKind::Returning)
        sql += QStringLiteral(" RETURNING *");
    sqlite3_stmt* stmt = prepareCached(sql);
    inserts_.emplace(key, stmt);
    return stmt;
}

qint64 Connection::insertRow(const TableSchema&, sqlite3_stmt* stmt)
{
    ResetOnExit reset { stmt };
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        fail(rc);
    // An ignored insert leaves SQLite's last row id at that of an earlier insert. The change count
    // tells the two cases apart.
    return sqlite3_changes64(db_) > 0 ? sqlite3_last_insert_rowid(db_) : 0;
}

SqlRows Connection::runReturning(sqlite3_stmt* stmt)
{
    ResetOnExit reset { stmt };
    SqlRows out;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i)
        out.columns << QString::fromUtf8(sqlite3_column_name(stmt, i));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < n; ++i)
            row << columnValue(stmt, i);
        out.rows << std::move(row);
    }
    if (rc != SQLITE_DONE)
        fail(rc);
    if (out.isEmpty())
        throw SqliteException::withText(QStringLiteral("Die Einfügung lieferte keine Zeile zurück."), SQLITE_ERROR);
    return out;
}

// Placeholders follow the order of the declaration, and those of `where` come after them. At least
// one column must be present, or the SET list would be empty; update() returns before that.
QString Connection::updateSql(const TableSchema& t, const ColumnMask& mask, const QString& where)
{
    QStringList sets;
    for (int i = 0; i < int(t.columns.size()); ++i) {
        if (mask.test(i))
            sets << quoted(t.columns[std::size_t(i)].sqlName) + QStringLiteral(" = ?");
    }
    QString sql
        = QStringLiteral("UPDATE ") + quoted(t.name) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

QString Connection::deleteSql(const TableSchema& t, const QString& where)
{
    QString sql = QStringLiteral("DELETE FROM ") + quoted(t.name);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

QString Connection::selectSql(const TableSchema& t, const SelectQuery& q)
{
    QString sql = QStringLiteral("SELECT * FROM ") + quoted(t.name);
    if (!q.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + q.where;
    if (!q.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + q.orderBy;
    // A limit of 0 is a real limit and yields no rows; only a negative one means none. The number
    // is part of the text, so each limit has its own cached statement.
    if (q.limit >= 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(q.limit);
    return sql;
}

Connection::TransactionScope::TransactionScope(Connection& c)
    : c_(c)
{
    // The outer scope raises the depth to 1, so the first one nested in it is named "velun_2" and
    // the next "velun_3". Distinct names keep each release and rollback on its own level.
    if (c_.inTransaction()) {
        savepoint_ = QStringLiteral("velun_%1").arg(c_.savepointDepth_ + 1);
        c_.executeScript(QStringLiteral("SAVEPOINT ") + savepoint_ + u';');
    } else {
        c_.executeScript(QStringLiteral("BEGIN TRANSACTION;"));
    }
    // Counted only after the statement succeeded: when it throws, the constructor fails and no
    // destructor would take the count back.
    ++c_.savepointDepth_;
}

void Connection::TransactionScope::commit()
{
    c_.executeScript(
        savepoint_.isEmpty() ? QStringLiteral("COMMIT TRANSACTION;") : QStringLiteral("RELEASE ") + savepoint_ + u';');
    // Reached only when the commit went through. If it throws, `done_` stays false and the
    // destructor rolls back and lowers the depth instead.
    done_ = true;
    --c_.savepointDepth_;
}

Connection::TransactionScope::~TransactionScope()
{
    if (done_)
        return;
    --c_.savepointDepth_;
    // An exception leaving a destructor would end the program, so none may pass. ROLLBACK TO
    // undoes the work but keeps the savepoint open; the RELEASE after it removes it.
    try {
        if (savepoint_.isEmpty())
            c_.executeScript(QStringLiteral("ROLLBACK TRANSACTION;"));
        else if (c_.inTransaction())
            c_.executeScript(
                QStringLiteral("ROLLBACK TO ") + savepoint_ + QStringLiteral("; RELEASE ") + savepoint_ + u';');
    } catch (...) {
        // SQLite may already have rolled back on its own (a full disk, for one); the
        // original failure is what the caller must see.
    }
}

} // namespace velun
