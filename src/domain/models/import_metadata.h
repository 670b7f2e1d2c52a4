#pragma once

#include <QDateTime>
#include <QString>

namespace velun {

// What identifies one data delivery: the local group's name and the date of the data.
struct ImportMetadata {
    QString ogName;
    QDateTime date; // local midnight when it comes from a file name

    bool operator==(const ImportMetadata&) const = default;
};

} // namespace velun
