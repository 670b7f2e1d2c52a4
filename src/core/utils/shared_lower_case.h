#pragma once

#include <QHash>
#include <QString>

namespace velun {

// Lower-cases the texts of one loaded list. The store hands out one shared string per
// repeated value (a company, a location, a common name), so each is lowered once and the
// result shared as well.
class SharedLowerCase {
public:
    QString operator()(const QString& text)
    {
        auto it = lowered_.find(text.constData());
        if (it == lowered_.end())
            it = lowered_.insert(text.constData(), text.toLower());
        return *it;
    }

private:
    // Keyed by the shared storage; the list being read keeps every key alive.
    QHash<const QChar*, QString> lowered_;
};

} // namespace velun
