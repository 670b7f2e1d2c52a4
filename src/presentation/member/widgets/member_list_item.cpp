/*
 * Keeps the members of a list and draws each as one card with contact buttons. The delegate works
 * out the buttons from the member's data each time and lays them out from the right edge;
 * painting, mouse hits, tooltips and the row-based calls for the keyboard repeat these same two
 * steps, so they agree on which button sits where. A press ends in one of two handlers, one for a
 * button and one for opening the member. Members are read by row from the delegate's own model
 * pointer, so the view must show that very model.
 */
#include "presentation/member/widgets/member_list_item.h"

#include "core/theme/app_theme.h"
#include "core/utils/isolated_text.h"
#include "core/access/row_actions_view.h"
#include "presentation/member/widgets/contact_button.h"
#include "presentation/member/widgets/member_symbols.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace velun {

namespace {

// Only a missing value counts as absent; an empty string counts as present.
bool present(const std::optional<QString>& s)
{
    return s.has_value();
}

QIcon iconFor(MemberListItem::Action a, bool lf)
{
    switch (a) {
    case MemberListItem::Action::Call:
        return memberSymbolIcon(MemberSymbol::Phone, contactIconColor(std::nullopt));
    case MemberListItem::Action::Message:
        return memberSymbolIcon(MemberSymbol::Chat, lf ? QColor(0x00, 0x79, 0x6B) : QColor(0x01, 0x81, 0x33));
    case MemberListItem::Action::Email:
        return memberSymbolIcon(MemberSymbol::Mail, QColor(0x1E, 0x88, 0xE5));
    case MemberListItem::Action::RemoveSbv:
        return memberSymbolIcon(MemberSymbol::PersonRemove, QColor(0xE5, 0x39, 0x35));
    }
    return {};
}

// The base has to be sized in points, as pointSizeF() is -1 for a font set in pixels. A base of 10
// points gives 10.5 here and 9 in smallFontOf().
QFont nameFontOf(const QFont& base)
{
    QFont f = base;
    f.setBold(true);
    f.setPointSizeF(base.pointSizeF() * 1.05);
    return f;
}

QFont smallFontOf(const QFont& base)
{
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * 0.9);
    return f;
}

} // namespace

MemberListModel::MemberListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

// Leaves the changed ids alone, so this and setChangedIds() may be called in either order.
// References from memberAt() end here.
void MemberListModel::setMembers(MemberSelection members)
{
    beginResetModel();
    members_ = std::move(members);
    endResetModel();
}

void MemberListModel::setChangedIds(QSet<QString> ids)
{
    // An equal set causes no repaint. Otherwise all rows are reported, since the mark and the
    // spoken text may change on any of them; unlike a reset, this keeps the current row.
    if (ids == changed_)
        return;
    changed_ = std::move(ids);
    if (!members_.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(members_.size()) - 1));
}

int MemberListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(members_.size());
}

QVariant MemberListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= members_.size())
        return {};
    if (role == Qt::DisplayRole)
        return MemberListItem::nameLine(members_.at(index.row()));
    if (role == Qt::AccessibleTextRole) {
        const MemberData& m = members_.at(index.row());
        return MemberListItem::spokenText(m, isChanged(m));
    }
    return {};
}

MemberListItem::MemberListItem(const MemberListModel* model, bool sbvMode, ActionHandler onAction,
    OpenHandler onOpen, QObject* parent)
    : QStyledItemDelegate(parent)
    , model_(model)
    , sbvMode_(sbvMode)
    , onAction_(std::move(onAction))
    , onOpen_(std::move(onOpen))
{
}

// The position in this list is the action number that buttonRectAt() and press() take, so its
// meaning depends on the member: with only an e-mail address in SBV mode, 0 is Email and 1 is
// RemoveSbv. mobilePrivate alone gives both Call and Message, phonePrivate alone only Call.
QList<MemberListItem::Button> MemberListItem::buttonsFor(const MemberData& m, bool sbvMode)
{
    QList<Button> out;
    if (present(m.phonePrivate) || present(m.mobilePrivate))
        out.append({ Action::Call, QStringLiteral("Anrufen") });
    if (present(m.mobilePrivate))
        out.append({ Action::Message, QStringLiteral("Nachricht") });
    if (present(m.emailPrivate) || present(m.emailAih))
        out.append({ Action::Email, QStringLiteral("E-Mail") });
    if (sbvMode)
        out.append({ Action::RemoveSbv, QStringLiteral("Aus SBV entfernen") });
    return out;
}

// Placed from the right, last button first, and prepended so that the result keeps the order of
// buttonsFor(). The rectangles touch without a gap: in a card whose right() is 307, two buttons
// start at x = 220 and 260, the last one ending at pixel 299.
QList<QRect> MemberListItem::buttonRects(const QRect& card, int count)
{
    QList<QRect> out;
    int right = card.right() - 8;
    const int top = card.center().y() - 20;
    for (int i = count - 1; i >= 0; --i) {
        out.prepend(QRect(right - 39, top, 40, 40));
        right -= 40;
    }
    return out;
}

QString MemberListItem::nameLine(const MemberData& m)
{
    return isolated(m.lastName) + QStringLiteral(", ") + isolated(m.firstName);
}

QString MemberListItem::activityLine(const MemberData& m)
{
    return m.activity.value_or(QString());
}

QString MemberListItem::companyLine(const MemberData& m)
{
    QStringList parts;
    if (m.company1)
        parts << *m.company1;
    if (m.workLocation)
        parts << *m.workLocation;
    return joinIsolated(parts, u" • ");
}

QString MemberListItem::spokenText(const MemberData& m, bool changed)
{
    QStringList parts { nameLine(m) };
    // The mark drawn after the name.
    if (changed)
        parts << QStringLiteral("seit letztem Import geändert");
    if (!activityLine(m).isEmpty())
        parts << isolated(activityLine(m));
    // The company and the work place as words, without the dot drawn between them.
    for (const std::optional<QString>& place : { m.company1, m.workLocation }) {
        // Empty values are left out, or the text would hold two commas in a row.
        if (place && !place->isEmpty())
            parts << isolated(*place);
    }
    return parts.join(QStringLiteral(", "));
}

QRect MemberListItem::cardRect(const QRect& itemRect) const
{
    return itemRect.adjusted(12, 4, -12, -4);
}

int MemberListItem::rowHeight(const QFont& font)
{
    // Card margins 4 + 4, text padding 10 + 10, the name, 4, and two small lines 2 apart.
    const int lines = QFontMetrics(nameFontOf(font)).height() + 4 + 2 * (QFontMetrics(smallFontOf(font)).height() + 2);
    // The 28 is the sum of margins and paddings. With a name 22 high and small lines of 18 this is
    // 28 + 22 + 4 + 40 = 94; with 16 and 13 it would be 78 and is raised to 84.
    return std::max(84, 28 + lines);
}

QSize MemberListItem::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // No width of its own: the list gives each card the viewport's width. A width taken from
    // the row kept the cards as wide as the window had been, their buttons beyond its edge,
    // once the window narrowed while another screen stood in front of the list.
    return QSize(1, rowHeight(option.font));
}

void MemberListItem::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= model_->rowCount())
        return;
    const MemberData& m = model_->memberAt(index.row());
    const ThemeData& theme = AppTheme::current();
    const QRect card = cardRect(option.rect);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    RowActionsView::paintCard(p, option, card);

    const QList<Button> buttons = buttonsFor(m, sbvMode_);
    const QList<QRect> rects = buttonRects(card, int(buttons.size()));
    // In an item 320 wide at the origin the card runs from 12 to 307. With two buttons textRight
    // is 220 - 8 = 212 and the text 212 - 12 - 16 = 184 wide; without buttons it is 295 - 12 - 16
    // = 267 wide.
    const int textRight = rects.isEmpty() ? card.right() - 12 : rects.first().left() - 8;
    QRect text(card.left() + 16, card.top() + 10, textRight - card.left() - 16, card.height() - 20);

    const QFont nameFont = nameFontOf(option.font);
    const QFontMetrics nameMetrics(nameFont);
    p->setFont(nameFont);
    p->setPen(theme.onSurface.isValid() ? theme.onSurface : option.palette.text().color());
    const bool changed = model_->isChanged(m);
    // Room for the 16-pixel mark and the 6 before it, taken off before the name is cut, so a long
    // name cannot push the mark into the buttons.
    const int markerSpace = changed ? 22 : 0;
    const QString name = nameMetrics.elidedText(nameLine(m), Qt::ElideRight, text.width() - markerSpace);
    const QRect nameRect(text.left(), text.top(), text.width(), nameMetrics.height());
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    if (changed) {
        const int x = text.left() + nameMetrics.horizontalAdvance(name) + 6;
        memberSymbolIcon(MemberSymbol::Changed, QColor(0xFB, 0x8C, 0x00))
            .paint(p, QRect(x, nameRect.center().y() - 8, 16, 16));
    }

    const QFont small = smallFontOf(option.font);
    const QFontMetrics smallMetrics(small);
    p->setFont(small);
    p->setPen(theme.onSurfaceVariant.isValid() ? theme.onSurfaceVariant : option.palette.placeholderText().color());
    int y = nameRect.bottom() + 4;
    for (const QString& line : { activityLine(m), companyLine(m) }) {
        // A missing activity takes no space; the company line moves up into its place.
        if (line.isEmpty())
            continue;
        p->drawText(QRect(text.left(), y, text.width(), smallMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine,
            smallMetrics.elidedText(line, Qt::ElideRight, text.width()));
        y += smallMetrics.height() + 2;
    }

    for (int i = 0; i < buttons.size(); ++i)
        iconFor(buttons.at(i).action, lf_).paint(p, rects.at(i).adjusted(9, 9, -9, -9));
    RowActionsView::paintFocus(p, option, index, card, 12);
    p->restore();
}

QList<MemberListItem::Button> MemberListItem::buttonsAt(int row) const
{
    if (row < 0 || row >= model_->rowCount())
        return {};
    return buttonsFor(model_->memberAt(row), sbvMode_);
}

// A row outside the model has no buttons, so a bad row or action gives an empty rectangle.
QRect MemberListItem::buttonRectAt(int row, int action, const QRect& itemRect) const
{
    const int count = int(buttonsAt(row).size());
    return action >= 0 && action < count ? buttonRects(cardRect(itemRect), count).at(action) : QRect();
}

void MemberListItem::press(int row, int action)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    // A copy, because a handler may lead to setMembers(), which would end a reference into the
    // model while the handler still uses it.
    const MemberData m = model_->memberAt(row);
    const QList<Button> buttons = buttonsFor(m, sbvMode_);
    // The range decides between the handlers: -1, or a number past the last button, opens the
    // member. A valid button without a handler does nothing.
    if (action >= 0 && action < buttons.size()) {
        if (onAction_)
            onAction_(buttons.at(action).action, m);
    } else if (onOpen_) {
        onOpen_(m);
    }
}

bool MemberListItem::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease || !index.isValid() || index.row() >= model_->rowCount())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const MemberData m = model_->memberAt(index.row());
    const QRect card = cardRect(option.rect);
    // The margins around the card belong to the item but not to the card, so a release there opens
    // nothing.
    if (!card.contains(mouse->position().toPoint()))
        return false;
    const QList<Button> buttons = buttonsFor(m, sbvMode_);
    const QList<QRect> rects = buttonRects(card, int(buttons.size()));
    for (int i = 0; i < rects.size(); ++i) {
        // Buttons are tested first because they lie inside the card. A hit is used up even without
        // a handler, so it does not open the member as well.
        if (rects.at(i).contains(mouse->position().toPoint())) {
            if (onAction_)
                onAction_(buttons.at(i).action, m);
            return true;
        }
    }
    if (onOpen_)
        onOpen_(m);
    return true;
}

bool MemberListItem::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && index.isValid() && index.row() < model_->rowCount()) {
        const MemberData& m = model_->memberAt(index.row());
        const QList<Button> buttons = buttonsFor(m, sbvMode_);
        const QList<QRect> rects = buttonRects(cardRect(option.rect), int(buttons.size()));
        for (int i = 0; i < rects.size(); ++i) {
            if (rects.at(i).contains(event->pos())) {
                // Given the rectangle, the tooltip goes away once the mouse leaves this button, so
                // the next one can show its own.
                QToolTip::showText(event->globalPos(), buttons.at(i).tooltip, view, rects.at(i));
                return true;
            }
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace velun
