/*
 * Shows members as painted cards without creating widgets per row. The model holds the selection;
 * the delegate asks the screen's callbacks for a member's lines and buttons each time it paints,
 * hit-tests or shows a tooltip, and stores none of them. Mouse input arrives through
 * editorEvent(), while the keyboard and assistive tools go through the list view to press(). These
 * paths share buttonRects(), so what is drawn, clicked and announced lies in the same place.
 * Callbacks should therefore give the same buttons for an unchanged member.
 */
#include "presentation/communication/widgets/group_member_list.h"

#include "core/utils/isolated_text.h"
#include "core/theme/app_theme.h"
#include "core/access/row_actions_view.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace velun {

namespace {

// The margin around the card belongs to the row but not to the card: clicks there are ignored.
QRect cardOf(const QRect& itemRect)
{
    return itemRect.adjusted(12, 4, -12, -4);
}

} // namespace

GroupMemberModel::GroupMemberModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void GroupMemberModel::setMembers(MemberSelection members)
{
    // The swap has to happen between begin and end of the reset, so that views drop indexes and
    // positions that refer to the old selection.
    beginResetModel();
    members_ = std::move(members);
    endResetModel();
}

int GroupMemberModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : int(members_.size());
}

QVariant GroupMemberModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= members_.size())
        return {};
    const MemberData& m = members_.at(index.row());
    // Without a describer, assistive tools get the same "first last" text as the display role.
    if (role == Qt::AccessibleTextRole && describe_)
        return describe_(m);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return isolated(m.firstName) + u' ' + isolated(m.lastName);
    return {};
}

GroupMemberDelegate::GroupMemberDelegate(const GroupMemberModel* model, int rowHeight, LinesFor lines,
    ButtonsFor buttons, ActionHandler onAction, OpenHandler onOpen, QObject* parent)
    : QStyledItemDelegate(parent)
    , model_(model)
    , rowHeight_(rowHeight)
    , lines_(std::move(lines))
    , buttons_(std::move(buttons))
    , onAction_(std::move(onAction))
    , onOpen_(std::move(onOpen))
{
}

// Lays the buttons out from the right edge, 40 wide with a gap of 2, and prepends each so that
// index 0 is the leftmost and matches the order of the button list. For a row 400 wide starting at
// 0 the card ends at 387; two buttons then cover 298 to 337 and 340 to 379. A count of 0 gives an
// empty list.
QList<QRect> GroupMemberDelegate::buttonRects(const QRect& itemRect, int count)
{
    const QRect card = cardOf(itemRect);
    QList<QRect> out;
    int right = card.right() - 8;
    const int top = card.center().y() - 20;
    for (int i = 0; i < count; ++i) {
        out.prepend(QRect(right - 39, top, 40, 40));
        right -= 42;
    }
    return out;
}

QSize GroupMemberDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width of its own: the list gives each card the viewport's width, so a vertical scroll
    // bar narrows the cards instead of pushing them under it and adding a horizontal one.
    // The lines are painted in the list's font: the row grows with it, never below the design.
    return QSize(1, std::max(rowHeight_, AppTheme::textLength(rowHeight_)));
}

void GroupMemberDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= model_->rowCount())
        return;
    const MemberData& m = model_->memberAt(index.row());
    const ThemeData& theme = AppTheme::current();
    const QRect card = cardOf(option.rect);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    RowActionsView::paintCard(p, option, card);

    const QList<GroupCardButton> buttons = buttons_ ? buttons_(m) : QList<GroupCardButton>();
    const QList<QRect> rects = buttonRects(option.rect, int(buttons.size()));
    // Text stops 8 pixels before the leftmost button, or 12 before the card's edge when there are
    // none.
    const int textRight = rects.isEmpty() ? card.right() - 12 : rects.first().left() - 8;
    const int left = card.left() + 14;
    const int width = textRight - left;

    const QList<GroupCardLine> lines = lines_ ? lines_(m) : QList<GroupCardLine>();
    QFont nameFont = option.font;
    nameFont.setWeight(QFont::DemiBold);
    nameFont.setPointSizeF(option.font.pointSizeF() * 1.08);
    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.9);
    const QColor text = theme.onSurface.isValid() ? theme.onSurface : option.palette.text().color();
    const QColor grey = theme.onSurfaceVariant.isValid() ? theme.onSurfaceVariant
                                                         : option.palette.placeholderText().color();

    int totalHeight = 0;
    for (const GroupCardLine& line : lines)
        totalHeight += QFontMetrics(line.style == GroupCardLine::Style::name ? nameFont : small).height()
            + (line.style == GroupCardLine::Style::tinted ? 8 : 3);
    int y = card.center().y() - totalHeight / 2;
    for (const GroupCardLine& line : lines) {
        const QFont& font = line.style == GroupCardLine::Style::name ? nameFont : small;
        const QFontMetrics metrics(font);
        p->setFont(font);
        int x = left;
        int lineWidth = width;
        const int h = metrics.height() + (line.style == GroupCardLine::Style::tinted ? 6 : 0);
        if (line.style == GroupCardLine::Style::tinted) {
            QPainterPath tintShape;
            // The background hugs the text but never exceeds the text column. Of the 12 extra
            // pixels 6 lie on each side; the 32 with an icon add 20, which is a 16 pixel icon plus
            // its gap of 4 at a line height of 18.
            const int tintWidth = qMin(width, metrics.horizontalAdvance(line.text) + (line.icon.isNull() ? 12 : 32));
            tintShape.addRoundedRect(QRectF(x, y, tintWidth, h), 4, 4);
            p->fillPath(tintShape, line.tint);
            x += 6;
            lineWidth -= 12;
        }
        if (!line.icon.isNull()) {
            const int s = metrics.height() - 2;
            line.icon.paint(p, QRect(x, y + (h - s) / 2, s, s));
            x += s + 4;
            lineWidth -= s + 4;
        }
        p->setPen(line.style == GroupCardLine::Style::name ? text : grey);
        // Elided to the width left after padding and icon, so a long text ends in dots before it
        // reaches the buttons.
        p->drawText(QRect(x, y, lineWidth, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            metrics.elidedText(line.text, Qt::ElideRight, lineWidth));
        y += h + (line.style == GroupCardLine::Style::tinted ? 2 : 3);
    }

    // The icon is inset by 9, so 22 pixels are painted in a button that reacts on its full 40.
    for (int i = 0; i < buttons.size(); ++i)
        buttons.at(i).icon.paint(p, rects.at(i).adjusted(9, 9, -9, -9));
    RowActionsView::paintFocus(p, option, index, card, theme.cardRadius);
    p->restore();
}

QList<GroupCardButton> GroupMemberDelegate::buttonsAt(int row) const
{
    if (row < 0 || row >= model_->rowCount() || !buttons_)
        return {};
    return buttons_(model_->memberAt(row));
}

QRect GroupMemberDelegate::buttonRectAt(int row, int action, const QRect& itemRect) const
{
    // A row out of range has no buttons, so it ends in an empty rectangle just like an action out
    // of range.
    const int count = int(buttonsAt(row).size());
    return action >= 0 && action < count ? buttonRects(itemRect, count).at(action) : QRect();
}

// Keyboard counterpart of a click: a button's index runs its action, and -1 opens the member. The
// buttons are fetched anew, so the index is checked against what the member offers now.
void GroupMemberDelegate::press(int row, int action)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    // A copy: the action may change the list.
    const MemberData m = model_->memberAt(row);
    const QList<GroupCardButton> buttons = buttons_ ? buttons_(m) : QList<GroupCardButton>();
    if (action >= 0 && action < buttons.size()) {
        if (onAction_)
            onAction_(buttons.at(action).action, m);
    } else if (onOpen_) {
        onOpen_(m);
    }
}

bool GroupMemberDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease || !index.isValid() || index.row() >= model_->rowCount())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Acts on the release of the left button inside the card; other events are reported as not
    // handled.
    if (mouse->button() != Qt::LeftButton || !cardOf(option.rect).contains(mouse->position().toPoint()))
        return false;
    // A copy: the action may change the list.
    const MemberData m = model_->memberAt(index.row());
    const QList<GroupCardButton> buttons = buttons_ ? buttons_(m) : QList<GroupCardButton>();
    const QList<QRect> rects = buttonRects(option.rect, int(buttons.size()));
    for (int i = 0; i < rects.size(); ++i) {
        if (rects.at(i).contains(mouse->position().toPoint())) {
            if (onAction_)
                onAction_(buttons.at(i).action, m);
            // Returning here keeps a click on a button from also opening the member, even when no
            // action handler is set.
            return true;
        }
    }
    if (onOpen_)
        onOpen_(m);
    return true;
}

bool GroupMemberDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && index.isValid() && index.row() < model_->rowCount()) {
        const QList<GroupCardButton> buttons = buttons_ ? buttons_(model_->memberAt(index.row())) : QList<GroupCardButton>();
        const QList<QRect> rects = buttonRects(option.rect, int(buttons.size()));
        for (int i = 0; i < rects.size(); ++i) {
            if (rects.at(i).contains(event->pos())) {
                // Passing the button's rectangle makes Qt hide the tooltip once the cursor leaves
                // that button.
                QToolTip::showText(event->globalPos(), buttons.at(i).tooltip, view, rects.at(i));
                return true;
            }
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool GroupMemberListView::isRowPressable(int row) const
{
    // Without an opens_ callback rows count as not pressable. It is asked anew on each call, so
    // the answer can change while the list is shown.
    return opens_ && opens_() && model() && row >= 0 && row < model()->rowCount();
}

int GroupMemberListView::rowActionCount(int row) const
{
    return delegate_ ? int(delegate_->buttonsAt(row).size()) : 0;
}

QString GroupMemberListView::rowActionName(int row, int action) const
{
    // value() yields a default button for an index out of range, hence an empty name instead of an
    // assertion.
    return delegate_ ? delegate_->buttonsAt(row).value(action).tooltip : QString();
}

QRect GroupMemberListView::rowActionRect(int row, int action) const
{
    // visualRect() gives the row's place in viewport coordinates at the current scroll position,
    // so the result should not be kept.
    return delegate_ && model() ? delegate_->buttonRectAt(row, action, visualRect(model()->index(row, 0))) : QRect();
}

void GroupMemberListView::pressRow(int row, int action)
{
    // Opening the card needs the screen's consent through isRowPressable(); a button press does
    // not, so buttons keep working on rows that do not open.
    if (delegate_ && (action >= 0 || isRowPressable(row)))
        delegate_->press(row, action);
}

} // namespace velun
