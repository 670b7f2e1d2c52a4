#pragma once

#include "core/access/row_actions_view.h"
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
    // What assistive tools read for a row: the whole card, not only the name.
    void setDescriber(std::function<QString(const MemberData&)> describe) { describe_ = std::move(describe); }
    const MemberSelection& members() const { return members_; }
    const MemberData& memberAt(int row) const { return members_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: "first last"; accessible text: the describer's text.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    MemberSelection members_;
    std::function<QString(const MemberData&)> describe_;
};

// One text line of a member card.
struct GroupCardLine {
    enum class Style { name, secondary, tinted };
    GroupCardLine(QString text, Style style = Style::secondary, QIcon icon = {}, QColor tint = {}, QString spoken = {})
        : text(std::move(text)), style(style), icon(std::move(icon)), tint(tint), spoken(std::move(spoken))
    {
    }
    // What a screen reader reads: the text, or `spoken` where the icon says what the text is.
    QString spokenText() const { return spoken.isEmpty() ? text : spoken; }
    QString text;
    Style style = Style::secondary;
    QIcon icon;   // drawn before the text when set
    QColor tint;  // background of a tinted line
    QString spoken;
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

    // The buttons of the member at `row`, where one sits in an item placed at `itemRect`, and
    // a press on one of them (or on the card itself for -1): for the keyboard and assistive tools.
    QList<GroupCardButton> buttonsAt(int row) const;
    QRect buttonRectAt(int row, int action, const QRect& itemRect) const;
    void press(int row, int action);

private:
    const GroupMemberModel* model_;
    int rowHeight_;
    LinesFor lines_;
    ButtonsFor buttons_;
    ActionHandler onAction_;
    OpenHandler onOpen_;
};

// The list of a group screen: its cards and their buttons answer the keyboard and assistive
// tools through the delegate, as the member list's do.
class GroupMemberListView : public RowActionsView {
    Q_OBJECT
public:
    using RowActionsView::RowActionsView;
    void setDelegate(GroupMemberDelegate* delegate) { delegate_ = delegate; }
    // Whether a tap on a card opens the member (the screen decides).
    void setRowOpens(std::function<bool()> opens) { opens_ = std::move(opens); }

    bool isRowPressable(int row) const override;
    int rowActionCount(int row) const override;
    QString rowActionName(int row, int action) const override;
    QRect rowActionRect(int row, int action) const override;
    void pressRow(int row, int action) override;

private:
    GroupMemberDelegate* delegate_ = nullptr;
    std::function<bool()> opens_;
};

} // namespace velun
