#pragma once

#include "core/access/row_actions_view.h"
#include "data/database/tables/movements_table.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

namespace velun {

// The movements one list of the movements screen shows, one row each.
class MovementListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit MovementListModel(QObject* parent = nullptr);

    void setMovements(QList<MovementData> movements);
    const QList<MovementData>& movements() const { return movements_; }
    const MovementData& movementAt(int row) const { return movements_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: "first last"; for assistive tools everything the card shows, in its order.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<MovementData> movements_;
};

// The card of one entry, exit or change of local group, painted: the name with the kind's
// symbol, the date or the two groups, the exit reason, company and work location, the
// contact buttons and, on an entry, the box for sending a welcome.
class MovementCard : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Action { Call, Message, Email, WelcomeMessage, WelcomeEmail };
    struct Button {
        Action action;
        QString label; // tooltip of the round buttons, text of the welcome buttons
        QRect rect;
    };
    // Where everything of one card sits.
    struct Layout {
        QRect card;
        int height = 0;
        QRect name, symbol, subtitle, reasonBox, company, location, welcomeBox;
        QList<Button> buttons;
    };
    using ActionHandler = std::function<void(Action, const MovementData&)>;

    MovementCard(const MovementListModel* model, ActionHandler onAction, QObject* parent = nullptr);

    void setAccent(const QColor& accent) { accent_ = accent; }

    // The card's lines as text, top to bottom (for the screen's readers and tests).
    static QStringList lines(const MovementData& m);
    // The same as a screen reader says them: the two groups in words, not with an arrow.
    static QStringList spokenLines(const MovementData& m);
    static Layout layoutFor(const MovementData& m, const QRect& itemRect, const QFont& font);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    void trigger(Action action, const MovementData& m) const;

private:
    const MovementListModel* model_;
    ActionHandler onAction_;
    QColor accent_ { 0x01, 0x81, 0x33 };
};

// The list of cards. A card's buttons are buttons of its row for assistive tools and for the
// keyboard (Tab or Right picks the next, Enter or Space presses it); the card itself does
// nothing when pressed, so Enter on it picks its first button.
class MovementListView : public RowActionsView {
    Q_OBJECT
public:
    MovementListView(MovementListModel* model, QWidget* parent = nullptr);
    void setCard(MovementCard* card);

    bool isRowPressable(int row) const override;
    int rowActionCount(int row) const override;
    QString rowActionName(int row, int action) const override;
    QRect rowActionRect(int row, int action) const override;
    void pressRow(int row, int action) override;

private:
    QList<MovementCard::Button> buttonsAt(int row) const;

    MovementListModel* movements_;
    MovementCard* card_ = nullptr;
};

} // namespace velun
