#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

namespace velun {

// The form in which every member search compares the typed text with the stored one:
// compatibility-composed (NFKC: "u" + U+0308 and "ü" alike, fullwidth letters as plain ones),
// invisible format characters (zero-width space, soft hyphen, direction marks) dropped, every
// run of white space (no-break space and tab included) one blank, trimmed, case folded, and a
// Latin letter with a mark that a German keyboard lacks as its base letter ("Łódź" as "lodz");
// "ä", "ö", "ü" and "ß" stay. Stored values stay as written; only what is compared is folded.
QString foldForSearch(QStringView text);

// Folds the texts of one loaded list. The store hands out one shared string per repeated value
// (a company, a location, a common name), so each is folded once and the result shared as well.
class SharedSearchFold {
public:
    QString operator()(const QString& text)
    {
        auto it = folded_.find(text.constData());
        if (it == folded_.end())
            it = folded_.insert(text.constData(), foldForSearch(text));
        return *it;
    }

private:
    // Keyed by the shared storage; the list being read keeps every key alive.
    QHash<const QChar*, QString> folded_;
};

} // namespace velun
