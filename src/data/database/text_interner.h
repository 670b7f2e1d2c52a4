#pragma once

#include <QByteArrayView>
#include <QString>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velun {

// The texts of one large read, made once per distinct value of a column and then shared: a
// city, company or contribution group repeats across thousands of rows, and one string each
// saves an allocation and a UTF-8 conversion per row. A column whose values are mostly
// distinct (member numbers, e-mail addresses) soon stops being looked up. The texts are the
// same as QString::fromUtf8 makes; only their storage is shared.
class TextInterner {
public:
    QString text(int column, QByteArrayView utf8);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view> {}(s); }
    };
    struct Column {
        std::unordered_map<std::string, QString, Hash, std::equal_to<>> seen;
        qsizetype lookups = 0;
        bool off = false;
    };
    std::vector<Column> columns_;
};

} // namespace velun
