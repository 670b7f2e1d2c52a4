#pragma once

#include <QHash>
#include <QListView>

class QPainter;

namespace velun {

// A list view whose rows paint their own small buttons. The rows and their buttons are
// offered to assistive tools as items with a press action and as named buttons (a row tells
// how its buttons are reached), and the keyboard reaches them: Tab and Right pick the next
// button of the current row (Tab after the last leaves the list, and Shift+Tab comes back to
// it), Shift+Tab and Left the one before, Enter, Return and Space press it, or the row itself
// when no button is picked; a row that does nothing itself picks its first button instead. A row
// whose model gives it a Qt::CheckStateRole is offered as a check box with that tick, and a change
// of the tick is told as that state's change. Subclasses say what the rows hold; the view paints
// the picked button's ring through focusedAction().
class RowActionsView : public QListView {
    Q_OBJECT
public:
    explicit RowActionsView(QWidget* parent = nullptr);
    ~RowActionsView() override;

    void setModel(QAbstractItemModel* model) override;

    // Whether pressing the row itself does something.
    virtual bool isRowPressable(int row) const = 0;
    virtual int rowActionCount(int row) const = 0;
    // The button's name (its tooltip).
    virtual QString rowActionName(int row, int action) const = 0;
    // Where the button is painted, on the viewport.
    virtual QRect rowActionRect(int row, int action) const = 0;
    // Presses the button `action` of `row`, or the row itself for -1.
    virtual void pressRow(int row, int action) = 0;

    // The button of the current row the keyboard has picked; -1 for the row itself.
    int focusedAction() const { return focusedAction_; }
    // For delegates: rings the keyboard's place in the row being painted (the picked button,
    // or `card`), while the view has the focus there.
    static void paintFocus(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                           const QRect& card, qreal radius);
    // For delegates of member cards: the theme's rounded card, a shade darker under the mouse,
    // with its outline; the painter keeps the outline's pen.
    static void paintCard(QPainter* painter, const QStyleOptionViewItem& option, const QRect& card);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class RowItemAccessible;
    void forgetAccessibleRows();
    // A row whose data changed tells a screen reader its new name, or its new tick.
    void tellRowChanges(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    // Moves the keyboard to the button `action` of the current row (-1: the row itself).
    void pickAction(int action);

    int focusedAction_ = -1;
    bool dying_ = false;
    // The row and button the keyboard stands on, as last told: (-1, -1) for none.
    QPair<int, int> keyboardPlace_ { -1, -1 };
    // Interfaces handed to assistive tools for rows and their buttons, by (row, action).
    mutable QHash<QPair<int, int>, unsigned> accessibleIds_;
};

} // namespace velun
