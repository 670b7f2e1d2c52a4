#pragma once

#include "core/access/row_actions_view.h"
#include "domain/providers/changes_providers.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

namespace velun {

// The change groups a changes screen shows, one row each.
class MemberChangeGroupModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit MemberChangeGroupModel(QObject* parent = nullptr);

    void setGroups(QList<MemberChangeGroup> groups);
    const QList<MemberChangeGroup>& groups() const { return groups_; }
    const MemberChangeGroup& groupAt(int row) const { return groups_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: the group's display name; accessible text: what the card tells, in words.
    QVariant data(const QModelIndex& index, int role) const override;

    // What a screen reader reads for a card: name, "Nr. <number>", the tags and every change
    // as "<label> <old> → <new>".
    static QString spokenText(const MemberChangeGroup& group);

private:
    QList<MemberChangeGroup> groups_;
};

// One member's card, painted: name and "Nr. <number>", the tags "Neu" and "Entfernt", the
// button "Quittieren" at the right end, and one change line per "modified" row.
class MemberChangeCard : public QStyledItemDelegate {
    Q_OBJECT
public:
    using AcknowledgeHandler = std::function<void(const QString& memberId)>;

    MemberChangeCard(const MemberChangeGroupModel* model, AcknowledgeHandler onAcknowledge, QObject* parent = nullptr);

    // The tags of a group's head row, in order.
    static QStringList tags(const MemberChangeGroup& group);
    // The modified rows, in the group's order.
    static QList<MemberChangeData> changeLines(const MemberChangeGroup& group);
    // Where the acknowledge button of the card in `itemRect` sits.
    static QRect acknowledgeRect(const QRect& itemRect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    void setAccent(const QColor& accent) { accent_ = accent; }

    void acknowledge(int row) const;

private:
    const MemberChangeGroupModel* model_;
    AcknowledgeHandler onAcknowledge_;
    QColor accent_;
};

// The list of cards. Each card's acknowledge button is a button of its row for assistive
// tools and for the keyboard (Right picks it, Enter or Space presses it); after the list
// changes the keyboard stays at the same place in it.
class MemberChangeListView : public RowActionsView {
    Q_OBJECT
public:
    explicit MemberChangeListView(QWidget* parent = nullptr);
    void setCard(MemberChangeCard* card);

    bool isRowPressable(int row) const override;
    int rowActionCount(int row) const override;
    QString rowActionName(int row, int action) const override;
    QRect rowActionRect(int row, int action) const override;
    void pressRow(int row, int action) override;

    void setModel(QAbstractItemModel* model) override;

private:
    const MemberChangeGroupModel* groups() const;

    MemberChangeCard* card_ = nullptr;
    int rowBeforeReset_ = -1;
};

} // namespace velun
