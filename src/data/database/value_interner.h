#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velun {

// The values of one large read, made once and then shared. Texts once per distinct value of
// a column: a city, company or contribution group repeats across thousands of rows, and one
// string each saves an allocation and a UTF-8 conversion per row. A column whose values are
// mostly distinct (member numbers, e-mail addresses) soon stops being looked up. The texts are
// the same as QString::fromUtf8 makes; only their storage is shared.
class ValueInterner {
public:
    QString text(int column, QByteArrayView utf8);

    // The time stamp of `stored` seconds, made by `read` unless the column's previous row held
    // the same: rows written together (an import) share their creation and change times, and
    // each conversion to local time asks the C library.
    template <class Read> QDateTime dateTime(int column, qint64 stored, Read&& read)
    {
        if (std::size_t(column) >= lastTimes_.size())
            lastTimes_.resize(std::size_t(column) + 1);
        LastTime& last = lastTimes_[std::size_t(column)];
        if (!last.value || last.stored != stored) {
            last.value = read();
            last.stored = stored;
        }
        return *last.value;
    }

private:
    // Open addressing over the distinct values' bytes, kept one after another in `keys`.
    struct Slot {
        std::size_t hash = 0;
        std::uint32_t at = 0;
        std::uint32_t size = 0;
        QString text;
        bool used = false;
    };
    struct Column {
        std::string keys;
        std::vector<Slot> slots;
        std::size_t count = 0;
        qsizetype lookups = 0;
        // The previous row's value: many columns repeat it row after row.
        const Slot* last = nullptr;
        bool off = false;
    };
    static bool holds(const Column& c, const Slot& s, QByteArrayView utf8);
    static void grow(Column& c);
    std::vector<Column> columns_;
    struct LastTime {
        qint64 stored = 0;
        std::optional<QDateTime> value;
    };
    std::vector<LastTime> lastTimes_;
};

} // namespace velun
