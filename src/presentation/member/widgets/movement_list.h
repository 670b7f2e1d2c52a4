#pragma once

#include "core/state/providers.h"
#include "data/database/tables/movements_table.h"
#include "presentation/member/widgets/movement_card.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace velun {

// One tab of the movements screen: the entries, the changes of local group or the exits of
// the active mode, with their loading, error and empty views. F5 reads the list anew.
class MovementList : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Entries, OgChanges, Exits };

    MovementList(ProviderContainer& container, Kind kind, MovementCard::ActionHandler onAction,
        QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    // "loading", "error", "empty" or "list".
    QString stateName() const { return state_; }
    const QList<MovementData>& movements() const { return model_->movements(); }
    MovementListView* listView() const { return list_; }
    MovementCard* card() const { return card_; }
    // The hint above the changes of local group; null on the other lists or when not shown.
    QLabel* hint() const;
    QStackedWidget* pages() const { return pages_; }
    void setAccent(const QColor& accent);
    void refresh();

private:
    const FutureProvider<QList<MovementData>>& cell() const;
    void rebuild();
    void updateHint();

    ProviderContainer& container_;
    const Kind kind_;
    QString state_;
    QStackedWidget* pages_;
    QWidget* listPage_;
    QLabel* hint_ = nullptr;
    MovementListView* list_;
    MovementListModel* model_;
    MovementCard* card_;
};

} // namespace velun
