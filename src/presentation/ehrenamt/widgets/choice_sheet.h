#pragma once

#include "core/widgets/bottom_sheet.h"
#include "core/widgets/symbol_icon.h"

#include <QFuture>
#include <QList>

#include <optional>

namespace velun {

// A bottom sheet with a heading and rows to choose from (title, subtitle, symbol). Yields the
// chosen row's key, or none when the sheet is dismissed.
class ChoiceSheet : public BottomSheet {
    Q_OBJECT
public:
    struct Choice {
        int key;
        Symbol symbol;
        QString title;
        QString subtitle;
    };
    ChoiceSheet(const QString& heading, const QList<Choice>& choices, QWidget* parent);

    int chosen() const { return chosen_; }
    // The row of a key (tests), found by its object name "choice-<key>".
    QWidget* row(int key) const;

    static QFuture<std::optional<int>> choose(QWidget* context, const QString& heading, const QList<Choice>& choices);

private:
    int chosen_ = -1;
};

} // namespace velun
