#pragma once

#include "core/access/row_actions_view.h"

#include <QPoint>
#include <QTimer>

namespace velun {

class PhoneMemberModel;

// The list of member cards. Tells the screen what a tap hit (or what the keyboard or an
// assistive tool pressed), and turns a press held for 350 ms into a drag of the card (or, on
// the delegate label, into its removal).
class PhoneMemberListView : public RowActionsView {
    Q_OBJECT
public:
    static constexpr int longPressMs = 350;

    explicit PhoneMemberListView(QWidget* parent = nullptr);

    PhoneMemberModel* memberModel() const;
    // Whether cards can be dragged (the mode has delegates).
    void setDragEnabled(bool on) { dragEnabled_ = on; }
    bool isDragging() const { return dragging_; }
    // The rectangle of a card's part in viewport coordinates ("call", "label", "labelClose", "leading").
    QRect partRect(int row, const QString& part) const;

    bool isRowPressable(int row) const override;
    int rowActionCount(int row) const override;
    QString rowActionName(int row, int action) const override;
    QRect rowActionRect(int row, int action) const override;
    void pressRow(int row, int action) override;

Q_SIGNALS:
    void cardTapped(int row);
    void callTapped(int row);
    void labelCloseTapped(int row);
    void labelLongPressed(int row);
    // `grabOffset`: where the card was pressed, from its top-left corner.
    void dragStarted(int row, QPoint grabOffset, QPoint globalPos);
    void dragMoved(QPoint globalPos);
    void dragDropped(QPoint globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void longPress();
    // The buttons a card shows: "call", "labelClose".
    QStringList parts(int row) const;

    bool dragEnabled_ = false;
    bool dragging_ = false;
    bool longPressed_ = false;
    int pressRow_ = -1;
    QPoint pressPos_;
    QPoint lastGlobal_;
    QTimer timer_;
};

} // namespace velun
