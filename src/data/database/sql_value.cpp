/*
 * Carries values between their Qt types and SQLite's storage classes. On the way in, a typed value
 * is either bound to a statement or appended to an encoded batch, under the same rules: a bool
 * becomes 0 or 1, a date-time whole seconds, an invalid date-time NULL. On the way out,
 * columnValue turns a cell into a QVariant by its storage class, and readStored converts that to
 * the column's logical type. A number or date-time that cannot be read ends in an AppException
 * naming table and column.
 */
#include "data/database/sql_value.h"

#include "core/errors/app_exception.h"
#include "data/database/encoded_rows.h"
#include "data/database/local_time_offsets.h"
#include "data/database/table_schema.h"

#include <sqlite3.h>

#include <cmath>

namespace velun {

namespace {

// QDateTime's own range; a stored value beyond it cannot be read.
constexpr qint64 maxMillis = 8'640'000'000'000'000LL;

[[noreturn]] void throwUnreadable(const TableSchema& t, const ColumnInfo& c, const QString& why)
{
    throw AppException(QStringLiteral("Ungültiger Wert in der Datenbank (Tabelle „%1“, Spalte „%2“): %3")
                           .arg(t.name, QString::fromLatin1(c.sqlName), why));
}

} // namespace

qint64 storedSeconds(const QDateTime& dt)
{
    // The offset lookup may give no result; Qt's own conversion then takes over. Times before 1970
    // move up toward the epoch: -1500 ms becomes -1 s.
    const std::optional<qint64> fast = LocalTimeOffsets::instance().toMSecsSinceEpoch(dt);
    return (fast ? *fast : dt.toMSecsSinceEpoch()) / 1000; // C++ division cuts toward zero
}

void bindNull(sqlite3_stmt* stmt, int index)
{
    sqlite3_bind_null(stmt, index);
}

void bindValue(sqlite3_stmt* stmt, int index, qint64 v, TextBuffers&)
{
    sqlite3_bind_int64(stmt, index, v);
}

void appendUtf8(std::string& out, QStringView v)
{
    // UTF-16 to UTF-8 by hand: at most three bytes per UTF-16 unit.
    const std::size_t start = out.size();
    // Room for the worst case, cut back to the bytes written at the end. A surrogate pair fits
    // too: it needs four bytes and has six reserved.
    out.resize(start + std::size_t(v.size()) * 3);
    char* w = out.data() + start;
    const char16_t* p = reinterpret_cast<const char16_t*>(v.constData());
    const char16_t* const end = p + v.size();
    for (; p < end; ++p) {
        char32_t u = *p;
        if (u < 0x80) {
            *w++ = char(u);
            continue;
        }
        if (u >= 0xd800 && u < 0xdc00 && p + 1 < end && p[1] >= 0xdc00 && p[1] < 0xe000) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Stepping over the
            // second unit keeps it from being taken for an unpaired one.
            u = 0x10000 + ((u - 0xd800) << 10) + (p[1] - 0xdc00);
            ++p;
        } else if (u >= 0xd800 && u < 0xe000) {
            u = 0xfffd; // an unpaired surrogate, as Qt writes it
        }
        // Each branch writes all bytes but the last, which the line after the branches adds for
        // all three. Example: U+00E9 becomes C3 here and A9 there.
        if (u < 0x800) {
            *w++ = char(0xc0 | (u >> 6));
        } else if (u < 0x10000) {
            *w++ = char(0xe0 | (u >> 12));
            *w++ = char(0x80 | ((u >> 6) & 0x3f));
        } else {
            *w++ = char(0xf0 | (u >> 18));
            *w++ = char(0x80 | ((u >> 12) & 0x3f));
            *w++ = char(0x80 | ((u >> 6) & 0x3f));
        }
        *w++ = char(0x80 | (u & 0x3f));
    }
    out.resize(std::size_t(w - out.data()));
}

void bindValue(sqlite3_stmt* stmt, int index, const QString& v, TextBuffers& buffers)
{
    // Into a kept buffer, so a batch of inserts does not allocate per value.
    std::string& out = buffers.at(index);
    out.clear();
    appendUtf8(out, v);
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the buffer must stay
    // untouched while the statement uses it. The pointer is never null, so an empty or null
    // QString is stored as empty text, not as NULL.
    sqlite3_bind_text(stmt, index, out.data(), int(out.size()), SQLITE_STATIC);
}

void bindValue(sqlite3_stmt* stmt, int index, bool v, TextBuffers&)
{
    sqlite3_bind_int64(stmt, index, v ? 1 : 0);
}

void bindValue(sqlite3_stmt* stmt, int index, const QDateTime& v, TextBuffers&)
{
    if (!v.isValid())
        sqlite3_bind_null(stmt, index);
    else
        sqlite3_bind_int64(stmt, index, storedSeconds(v));
}

void encodeValue(EncodedRows& out, int column, qint64 v)
{
    out.addInt(column, v);
}

void encodeValue(EncodedRows& out, int column, const QString& v)
{
    out.addText(column, v);
}

void encodeValue(EncodedRows& out, int column, bool v)
{
    out.addInt(column, v ? 1 : 0);
}

void encodeValue(EncodedRows& out, int column, const QDateTime& v)
{
    if (!v.isValid())
        out.addNull(column);
    else
        out.addInt(column, storedSeconds(v));
}

void bindVariant(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    if (v.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int64(stmt, index, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLite has to copy the bytes here, since `b` is gone when this case ends.
        sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.isValid())
            sqlite3_bind_int64(stmt, index, storedSeconds(dt));
        else
            sqlite3_bind_null(stmt, index);
        return;
    }
    default: {
        const QString text = v.toString();
        // The length counts bytes, hence two per UTF-16 unit. A null pointer would bind NULL, so a
        // null string is passed as an empty literal. The copy is needed because `text` is local.
        sqlite3_bind_text16(stmt, index, text.isNull() ? u"" : reinterpret_cast<const char16_t*>(text.utf16()),
            int(text.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

QVariant columnValue(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        // The text is fetched before its length, so that the byte count belongs to the UTF-8 form.
        // Passing the length also keeps texts with embedded zero characters whole.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        // QByteArray copies the bytes, as SQLite's pointer does not outlive the next step of the
        // statement.
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, column)));
    }
    default:
        return QVariant();
    }
}

void readStored(const QVariant& v, qint64& out, const TableSchema& t, const ColumnInfo& c)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
        out = v.toLongLong();
        return;
    case QMetaType::Double: {
        const double d = std::trunc(v.toDouble());
        // The negated test also catches NaN, which fails every comparison. The bounds lie just
        // inside the 64-bit range (about 9.22e18), so the cast below is defined. Example: 3.9
        // reads as 3 and -3.9 as -3.
        if (!(d >= -9.2e18 && d <= 9.2e18))
            throwUnreadable(t, c, QStringLiteral("Zahl außerhalb des gültigen Bereichs"));
        out = qint64(d);
        return;
    }
    // Text must be a whole number in full: "42" is read, "4.5" is refused.
    default: {
        bool ok = false;
        const QString s = v.toString();
        out = s.toLongLong(&ok);
        if (!ok)
            throwUnreadable(t, c, QStringLiteral("„%1“ ist keine ganze Zahl").arg(s));
    }
    }
}

void readStored(const QVariant& v, QString& out, const TableSchema&, const ColumnInfo&)
{
    out = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
}

void readStored(const QVariant& v, bool& out, const TableSchema&, const ColumnInfo&)
{
    // 0 is false; any other stored value is true.
    switch (v.typeId()) {
    case QMetaType::LongLong:
        out = v.toLongLong() != 0;
        return;
    case QMetaType::Double:
        out = v.toDouble() != 0.0;
        return;
    default:
        // Text and bytes land here whatever their content, so even the text "0" reads as true.
        out = true;
    }
}

void readStored(const QVariant& v, QDateTime& out, const TableSchema& t, const ColumnInfo& c)
{
    qint64 seconds = 0;
    readStored(v, seconds, t, c);
    // Compared in seconds, before the multiplication by 1000 below, so that product cannot
    // overflow.
    if (seconds > maxMillis / 1000 || seconds < -maxMillis / 1000)
        throwUnreadable(t, c, QStringLiteral("Zeitpunkt außerhalb des gültigen Bereichs"));
    out = QDateTime::fromMSecsSinceEpoch(seconds * 1000);
}

// Callers must sort out NULL before readStored, which would refuse it for a number or date-time
// but quietly give an empty string or true for the other two types.
void throwNullInNotNull(const TableSchema& t, const ColumnInfo& c)
{
    throwUnreadable(t, c, QStringLiteral("kein Wert in einer Pflichtspalte"));
}

QString textForm(qint64 v)
{
    return QString::number(v);
}

QString textForm(const QString& v)
{
    return v;
}

QString textForm(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// A value read from the database ends in ".000", since only whole seconds are stored; one not yet
// stored can show milliseconds.
QString textForm(const QDateTime& v)
{
    return v.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace velun
