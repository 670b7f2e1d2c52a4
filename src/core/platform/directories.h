#pragma once

#include <QString>

namespace velun {

// The user's folders, as the platform names them.
class Directories {
public:
    static QString documents();
    static QString temporary();
    // $HOME/Downloads, else $USERPROFILE/Downloads; empty when neither variable is set.
    static QString downloads();
};

} // namespace velun
