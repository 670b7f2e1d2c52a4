#pragma once

// The pieces every table declaration is made of. A table is written once, as a list of
// columns (an X-macro); VELUN_DECLARE_TABLE turns that list into the row type, the write set
// and the table type with its column array. The generic code in TableOps does the rest.

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

struct sqlite3_stmt;

namespace velun {

struct SqlRows;
class SqlRowView;
class EncodedRows;
class TextBuffers;
class ValueInterner;
struct TableSchema;

enum class ColumnType : std::uint8_t { Int, Text, Bool, DateTime };
enum class Nullability : std::uint8_t { NotNull, Nullable };

// Defaults and constraints as they appear in a column list.
namespace sqldef {
inline constexpr const char* NoDefault = nullptr;
// SQLite's current time in whole seconds, filled in when an insert leaves the column out.
inline constexpr const char* Now = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";
constexpr const char* Lit(const char* sqlLiteral)
{
    return sqlLiteral;
}
inline constexpr const char* NoConstraint = "";
inline constexpr const char* PrimaryKey = "PRIMARY KEY AUTOINCREMENT";
constexpr const char* Constraint(const char* sql)
{
    return sql;
}
} // namespace sqldef

struct ColumnInfo {
    const char* sqlName;
    const char* fieldName;
    ColumnType type;
    bool nullable;
    const char* defaultSql; // nullptr: no default
    const char* constraint; // "" when none; bool columns get their CHECK from the type

    constexpr bool isKey() const { return sqlName[0] == 'i' && sqlName[1] == 'd' && sqlName[2] == 0; }
    // Only these must be present in a write set that is inserted.
    constexpr bool requiredOnInsert() const { return !nullable && defaultSql == nullptr && !isKey(); }
};

template <ColumnType> struct ColumnCpp;
template <> struct ColumnCpp<ColumnType::Int> {
    using type = qint64;
};
template <> struct ColumnCpp<ColumnType::Text> {
    using type = QString;
};
template <> struct ColumnCpp<ColumnType::Bool> {
    using type = bool;
};
template <> struct ColumnCpp<ColumnType::DateTime> {
    using type = QDateTime;
};

template <ColumnType T> using ColumnCppType = typename ColumnCpp<T>::type;

// The field type of a row: the column's C++ type, optional where the column admits NULL.
template <ColumnType T, Nullability N>
using FieldType = std::conditional_t<N == Nullability::Nullable, std::optional<ColumnCppType<T>>, ColumnCppType<T>>;

// One slot of a write set: absent, NULL or a value. Absent columns take their default on
// insert and stay untouched on update.
template <class T> class Value {
public:
    Value() = default;
    template <class U>
    requires std::is_constructible_v<T, U&&> Value(U&& v)
        : state_(State::Present)
        , value_(std::forward<U>(v))
    {
    }
    Value(std::nullopt_t)
        : state_(State::Null)
    {
    }
    Value(const std::optional<T>& v)
        : state_(v ? State::Present : State::Null)
        , value_(v.value_or(T {}))
    {
    }

    static Value absent() { return Value(); }
    static Value null() { return Value(std::nullopt); }

    bool isPresent() const { return state_ != State::Absent; }
    bool isNull() const { return state_ == State::Null; }
    bool hasValue() const { return state_ == State::Present; }
    const T& value() const { return value_; }

    bool operator==(const Value& o) const
    {
        return state_ == o.state_ && (state_ != State::Present || value_ == o.value_);
    }

private:
    enum class State : std::uint8_t { Absent, Null, Present };
    State state_ = State::Absent;
    T value_ {};
};

// Which columns of a write set are present; tables have at most 128 columns.
struct ColumnMask {
    std::array<std::uint64_t, 2> bits {};
    void set(int i) { bits[std::size_t(i) / 64] |= std::uint64_t(1) << (i % 64); }
    bool test(int i) const { return (bits[std::size_t(i) / 64] >> (i % 64)) & 1u; }
    bool none() const { return bits[0] == 0 && bits[1] == 0; }
    bool operator==(const ColumnMask&) const = default;
};

// The generic work on one table, written once in table_ops_impl.h and instantiated in the
// table's own source file.
template <class T> struct TableOps {
    using Data = typename T::Data;
    using Companion = typename T::Companion;

    static const TableSchema& schema();
    static ColumnMask presentMask(const Companion& c);
    // Throws InvalidDataException with the message of every offending column.
    static void validate(const Companion& c, bool forInsert);
    // Binds the present slots in column order, starting at parameter `first`; returns the next index.
    static int bindPresent(sqlite3_stmt* stmt, const Companion& c, int first, TextBuffers& buffers);
    // Validates `c` for an insert and appends it to `out` as its insert will bind it.
    static void encode(const Companion& c, EncodedRows& out);
    // Maps every row of a result; columns are found by name, "<prefix>.<column>" with a prefix.
    static QList<Data> mapRows(const SqlRows& rows, QStringView prefix = {});
    static Data mapRow(const SqlRows& rows, qsizetype row, QStringView prefix = {});
    // One row's values, each column at its position from columnIndexes.
    static Data mapValues(const QVariantList& values, const QList<int>& columnIndexes);
    // The same, read in place from a row SQLite holds: texts without a QVariant each, and
    // through `shared` (when given) repeated texts and time stamps shared with the other rows
    // of the read. Fills `into`, a default row already in its list, so a large read writes
    // each row once.
    static void mapView(const SqlRowView& row, const QList<int>& columnIndexes, ValueInterner* shared, Data& into);
    // Position of each column in a result, -1 where it is missing.
    static QList<int> columnIndexes(const QStringList& resultColumns, QStringView prefix = {});
    static QString text(const Data& d);
    static QString text(const Companion& c);
    static std::size_t hash(const Data& d, std::size_t seed);
};

} // namespace velun

#define VELUN_DATA_FIELD(field, sql, type, null, dflt, cons)                                                           \
    ::velun::FieldType<::velun::ColumnType::type, ::velun::Nullability::null> field {};
#define VELUN_COMPANION_SLOT(field, sql, type, null, dflt, cons)                                                       \
    ::velun::Value<::velun::ColumnCppType<::velun::ColumnType::type>> field;
#define VELUN_COLUMN_INFO(field, sql, type, null, dflt, cons)                                                          \
    ::velun::ColumnInfo { sql, #field, ::velun::ColumnType::type,                                                      \
        ::velun::Nullability::null == ::velun::Nullability::Nullable, ::velun::sqldef::dflt, ::velun::sqldef::cons },
#define VELUN_VISIT_FIELD(field, ...) f(i_++, s.field);

// Declares DataT (row type), CompanionT (write set) and TableT (name, columns, unique key).
// Trailing arguments name the columns of the table's one UNIQUE clause, if it has one.
#define VELUN_DECLARE_TABLE(TableT, DataT, CompanionT, sqlTable, COLUMNS, ...)                                         \
    struct DataT {                                                                                                     \
        COLUMNS(VELUN_DATA_FIELD)                                                                                      \
        bool operator==(const DataT&) const = default;                                                                 \
    };                                                                                                                 \
    struct CompanionT {                                                                                                \
        COLUMNS(VELUN_COMPANION_SLOT)                                                                                  \
        bool operator==(const CompanionT&) const = default;                                                            \
    };                                                                                                                 \
    struct TableT {                                                                                                    \
        using Data = DataT;                                                                                            \
        using Companion = CompanionT;                                                                                  \
        static constexpr const char* name = sqlTable;                                                                  \
        static constexpr const char* dataName = #DataT;                                                                \
        static constexpr const char* companionName = #CompanionT;                                                      \
        static constexpr ::velun::ColumnInfo columns[] = { COLUMNS(VELUN_COLUMN_INFO) };                               \
        static constexpr const char* uniqueKey[] = { __VA_ARGS__ __VA_OPT__(, ) nullptr };                             \
        template <class S, class F> static void visit(S& s, F&& f)                                                     \
        {                                                                                                              \
            int i_ = 0;                                                                                                \
            COLUMNS(VELUN_VISIT_FIELD)                                                                                 \
        }                                                                                                              \
        static const ::velun::TableSchema& schema() { return ::velun::TableOps<TableT>::schema(); }                    \
    };                                                                                                                 \
    std::size_t qHash(const DataT& d, std::size_t seed = 0);                                                           \
    QString toText(const DataT& d);                                                                                    \
    QString toText(const CompanionT& c);

// In the table's source file: instantiates the generic work for the table.
#define VELUN_DEFINE_TABLE(TableT)                                                                                     \
    template struct TableOps<TableT>;                                                                                  \
    std::size_t qHash(const TableT::Data& d, std::size_t seed)                                                         \
    {                                                                                                                  \
        return TableOps<TableT>::hash(d, seed);                                                                        \
    }                                                                                                                  \
    QString toText(const TableT::Data& d)                                                                              \
    {                                                                                                                  \
        return TableOps<TableT>::text(d);                                                                              \
    }                                                                                                                  \
    QString toText(const TableT::Companion& c)                                                                         \
    {                                                                                                                  \
        return TableOps<TableT>::text(c);                                                                              \
    }
