#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

namespace velun {

// The share-sheet plug-in. Registered with the others; the application never calls it.
class Share {
public:
    virtual ~Share() = default;
    virtual QFuture<void> shareFiles(const QStringList& paths, const QString& text) = 0;
};

} // namespace velun
