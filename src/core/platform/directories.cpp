/*
 * Looks up user folders: Qt supplies documents and temporary, environment variables supply
 * downloads.
 */
#include "core/platform/directories.h"

#include <QDir>
#include <QStandardPaths>

namespace velun {

QString Directories::documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString Directories::temporary()
{
    return QDir::tempPath();
}

QString Directories::downloads()
{
    QString home = qEnvironmentVariable("HOME");
    // A HOME that is set but empty also falls through to USERPROFILE.
    if (home.isEmpty())
        home = qEnvironmentVariable("USERPROFILE");
    if (home.isEmpty())
        return {};
    return home + QStringLiteral("/Downloads");
}

} // namespace velun
