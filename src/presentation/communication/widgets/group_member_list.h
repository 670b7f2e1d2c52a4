#pragma once

#include "data/database/tables/members_table.h"
#include "domain/models/member_selection.h"

#include <QAbstractListModel>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QStyledItemDelegate>
#include <functional>

namespace velun {

// The members a group screen shows, one row each: positions into the loaded member list.
class GroupMemberModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit GroupMemberModel(QObject* parent = nullptr);

    void setMembers(MemberSelection members);
    const MemberSelection& members() const { return members_; }
    const MemberData& memberAt(int row) const { return members_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: "first last".
    QVariant data(const QModelIndex& index, int role) const override;

private:
    MemberSelection members_;
};

// One text line of a member card.
struct GroupCardLine {
    enum class Style { name, secondary, tinted };
    GroupCardLine(QString text, Style style = Style::secondary, QIcon icon = {}, QColor tint = {})
        : text(std::move(text)), style(style), icon(std::move(icon)), tint(tint)
    {
    }
    QString text;
    Style style = Style::secondary;
    QIcon icon;   // drawn before the text when set
    QColor tint;  // background of a tinted line
};

// One icon button of a member card.
struct GroupCardButton {
    enum class Action { call, message, email, exclude };
    Action action;
    QString tooltip;
    QIcon icon;
};

// Paints a member card (no widgets per row): the screen's lines on the left, its buttons on
// the right. A click on a button runs its action, a click elsewhere opens the member when
// the screen allows it.
class GroupMemberDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using LinesFor = std::function<QList<GroupCardLine>(const MemberData&)>;
    using ButtonsFor = std::function<QList<GroupCardButton>(const MemberData&)>;
    using ActionHandler = std::function<void(GroupCardButton::Action, const MemberData&)>;
    using OpenHandler = std::function<void(const MemberData&)>;

    GroupMemberDelegate(const GroupMemberModel* model, int rowHeight, LinesFor lines, ButtonsFor buttons,
        ActionHandler onAction, OpenHandler onOpen, QObject* parent = nullptr);

    // Where the buttons of a card sit for a row placed at `itemRect`.
    static QList<QRect> buttonRects(const QRect& itemRect, int count);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    const GroupMemberModel* model_;
    int rowHeight_;
    LinesFor lines_;
    ButtonsFor buttons_;
    ActionHandler onAction_;
    OpenHandler onOpen_;
};

} // namespace velun
