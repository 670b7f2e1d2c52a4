#pragma once

#include "data/database/tables/members_table.h"
#include "domain/models/member_selection.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QStyledItemDelegate>
#include <functional>

namespace velun {

// The members a list shows, one row each, with the member numbers that have open changes.
class MemberListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit MemberListModel(QObject* parent = nullptr);

    void setMembers(MemberSelection members);
    void setChangedIds(QSet<QString> ids);
    const MemberSelection& members() const { return members_; }
    const MemberData& memberAt(int row) const { return members_.at(row); }
    bool isChanged(const MemberData& m) const { return changed_.contains(m.memberId); }

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: "last, first"; for assistive tools what the card shows (MemberListItem::spokenText).
    QVariant data(const QModelIndex& index, int role) const override;

private:
    MemberSelection members_;
    QSet<QString> changed_;
};

// The card of one member in a list, painted (no widgets per row): the name with a marker for
// open changes, the activity, company and work location; on the right the contact buttons
// that apply. A click on a button runs its action, a click elsewhere opens the member.
class MemberListItem : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Action { Call, Message, Email, RemoveSbv };
    struct Button {
        Action action;
        QString tooltip;
    };
    using ActionHandler = std::function<void(Action, const MemberData&)>;
    using OpenHandler = std::function<void(const MemberData&)>;

    MemberListItem(const MemberListModel* model, bool sbvMode, ActionHandler onAction, OpenHandler onOpen,
        QObject* parent = nullptr);

    void setLf(bool lf) { lf_ = lf; }

    // The buttons a member's card shows, in order.
    static QList<Button> buttonsFor(const MemberData& member, bool sbvMode);
    // Where each of those buttons sits in a card placed at `cardRect`.
    static QList<QRect> buttonRects(const QRect& cardRect, int count);
    // "Rirad, Hans"; the second and third line, empty when left out.
    static QString nameLine(const MemberData& m);
    static QString activityLine(const MemberData& m);
    static QString companyLine(const MemberData& m);
    // The card's lines as one text for assistive tools: "Rirad, Hans, Schlosser, Werk AG, Halle 2";
    // a member `changed` since the last import says so after the name, as its mark shows it.
    static QString spokenText(const MemberData& m, bool changed = false);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // The height of a card's row in `font`: its three lines, at least the design's 84.
    static int rowHeight(const QFont& font);

    // The buttons of the member at `row`, where they sit in an item placed at `itemRect`, and
    // a press on one of them (or on the card itself for -1): for the keyboard and assistive tools.
    QList<Button> buttonsAt(int row) const;
    QRect buttonRectAt(int row, int action, const QRect& itemRect) const;
    void press(int row, int action);

private:
    QRect cardRect(const QRect& itemRect) const;

    const MemberListModel* model_;
    bool sbvMode_;
    bool lf_ = false;
    ActionHandler onAction_;
    OpenHandler onOpen_;
};

} // namespace velun
