/*
 * Shows groups of member changes as painted cards, each with a button that acknowledges that
 * member's changes. The model holds the groups and swaps them as a whole; the delegate looks them
 * up by row, measures and paints the card, and hands the member number to a handler. Mouse
 * releases reach the delegate as item events, the keyboard and assistive tools go through the list
 * view's row actions, and both end in the same acknowledge call. One shared button rectangle
 * serves painting, hit tests and row actions.
 */
#include "presentation/member/widgets/member_change_card.h"

#include "core/theme/app_theme.h"

#include "core/widgets/symbol_icon.h"
#include "presentation/member/widgets/change_line.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace velun {

namespace {

constexpr int outerMargin = 6; // between cards
constexpr int padding = 12; // inside a card
constexpr int headHeight = 40;
constexpr int linesGap = 6;
constexpr int buttonSize = 36;

const QColor newGreen(0x38, 0x8E, 0x3C);
const QColor removedRed(0xD3, 0x2F, 0x2F);

// Half of the outer margin goes above and half below, so neighbouring cards stand 6 pixels apart.
// An item of 320 x 70 at the origin gives a card at (8, 3) of 304 x 64.
QRect cardRect(const QRect& itemRect)
{
    return itemRect.adjusted(8, outerMargin / 2, -8, -outerMargin / 2);
}

QFont pixelFont(const QFont& base, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont f = base;
    f.setPointSizeF(AppTheme::textPoints(pixels));
    f.setWeight(weight);
    return f;
}

} // namespace

MemberChangeGroupModel::MemberChangeGroupModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

// Listeners to modelAboutToBeReset still see the old rows, those to modelReset the new ones;
// MemberChangeListView relies on this to keep its place. References from groupAt() end here.
void MemberChangeGroupModel::setGroups(QList<MemberChangeGroup> groups)
{
    beginResetModel();
    groups_ = std::move(groups);
    endResetModel();
}

int MemberChangeGroupModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(groups_.size());
}

QVariant MemberChangeGroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= groups_.size())
        return {};
    if (role == Qt::DisplayRole)
        return groups_.at(index.row()).displayName();
    if (role == Qt::AccessibleTextRole)
        return spokenText(groups_.at(index.row()));
    return {};
}

// Built from the same tags() and changeLines() as the painted card, so speech and picture agree. A
// group with one "new" and one "modified" row gives the name, the number, "Neu" and one change,
// joined by commas.
QString MemberChangeGroupModel::spokenText(const MemberChangeGroup& group)
{
    QStringList parts { group.displayName(), QStringLiteral("Nr. ") + group.memberId };
    parts << MemberChangeCard::tags(group);
    for (const MemberChangeData& row : MemberChangeCard::changeLines(group)) {
        const ChangeLineTexts t = changeLineTexts(row);
        parts << t.label + u' ' + t.oldValue + QStringLiteral(" → ") + t.newValue;
    }
    return parts.join(QStringLiteral(", "));
}

// The model is a bare pointer, not owned, and has to outlive the card. The row of an index is
// looked up in this model directly, so the view must show it without a sorting or filtering proxy.
MemberChangeCard::MemberChangeCard(
    const MemberChangeGroupModel* model, AcknowledgeHandler onAcknowledge, QObject* parent)
    : QStyledItemDelegate(parent)
    , model_(model)
    , onAcknowledge_(std::move(onAcknowledge))
{
}

// The set drops repeats: three "new" rows still give one tag. "Neu" comes before "Entfernt"
// whatever the order of the changes, and a group with only "modified" rows has no tag.
QStringList MemberChangeCard::tags(const MemberChangeGroup& group)
{
    const QSet<QString> types = group.types();
    QStringList out;
    if (types.contains(QStringLiteral("new")))
        out << QStringLiteral("Neu");
    if (types.contains(QStringLiteral("removed")))
        out << QStringLiteral("Entfernt");
    return out;
}

QList<MemberChangeData> MemberChangeCard::changeLines(const MemberChangeGroup& group)
{
    QList<MemberChangeData> out;
    for (const MemberChangeData& c : group.changes) {
        if (c.changeType == u"modified")
            out.append(c);
    }
    return out;
}

// The 4 lets the button reach a little into the right padding. For an item 320 wide at the origin
// the card's right() is 311, so the button starts at 311 - 12 - 36 + 4 = 267, and its top is 3 +
// 12 + 2 = 17.
QRect MemberChangeCard::acknowledgeRect(const QRect& itemRect)
{
    const QRect card = cardRect(itemRect);
    return { card.right() - padding - buttonSize + 4, card.top() + padding + (headHeight - buttonSize) / 2, buttonSize,
        buttonSize };
}

// Has to add up to what paint() draws: a card without change lines needs 6 + 24 + 40 = 70, and two
// lines add a gap of 6 plus twice the line height.
QSize MemberChangeCard::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    int height = outerMargin + 2 * padding + headHeight;
    if (index.isValid() && index.row() < model_->rowCount()) {
        const qsizetype lines = changeLines(model_->groupAt(index.row())).size();
        if (lines > 0)
            height += linesGap + int(lines) * change_line::height();
    }
    return { 320, height };
}

void MemberChangeCard::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= model_->rowCount())
        return;
    const MemberChangeGroup& group = model_->groupAt(index.row());
    const QPalette& pal = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRect card = cardRect(option.rect);
    QPainterPath path;
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter->fillPath(path, pal.color(QPalette::Base));
    painter->setPen(pal.color(QPalette::Midlight));
    painter->drawPath(path);

    const QRect inner = card.adjusted(padding, padding, -padding, -padding);
    const QRect button = acknowledgeRect(option.rect);
    const int textRight = button.left() - 8;

    // Head: the name over "Nr. <number>", then the tags.
    const QFont nameFont = pixelFont(option.font, 15, QFont::Bold);
    const QFont numberFont = pixelFont(option.font, 11);
    const QFont tagFont = pixelFont(option.font, 11, QFont::DemiBold);
    const QFontMetrics nameMetrics(nameFont), numberMetrics(numberFont), tagMetrics(tagFont);
    const QStringList groupTags = tags(group);
    int tagsWidth = 0;
    for (const QString& t : groupTags)
        tagsWidth += tagMetrics.horizontalAdvance(t) + 16 + 6;
    // The name gives way to the tags and is cut with an ellipsis, but keeps at least 40 pixels. In
    // an item 320 wide without tags it gets 259 - 20 - 0 - 8 = 231.
    const int nameSpace = std::max(40, textRight - inner.left() - tagsWidth - 8);
    const QString name = nameMetrics.elidedText(group.displayName(), Qt::ElideRight, nameSpace);
    const int nameHeight = nameMetrics.height();
    const int headTop = inner.top() + (headHeight - nameHeight - numberMetrics.height()) / 2;
    painter->setFont(nameFont);
    painter->setPen(pal.color(QPalette::Text));
    painter->drawText(QRect(inner.left(), headTop, nameSpace, nameHeight), Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->setFont(numberFont);
    painter->setPen(AppTheme::current().mutedText);
    painter->drawText(QRect(inner.left(), headTop + nameHeight, nameSpace, numberMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        numberMetrics.elidedText(QStringLiteral("Nr. ") + group.memberId, Qt::ElideRight, nameSpace));

    int x = inner.left() + nameMetrics.horizontalAdvance(name) + 10;
    painter->setFont(tagFont);
    for (const QString& t : groupTags) {
        // Compares with the text that tags() returns: if that label changes, this must change with
        // it, or the tag for new members turns red.
        const QColor color = t == u"Neu" ? newGreen : removedRed;
        QColor tint = color;
        tint.setAlphaF(0.15);
        const int w = tagMetrics.horizontalAdvance(t) + 16;
        const QRect tagRect(x, inner.top() + (headHeight - tagMetrics.height() - 6) / 2, w, tagMetrics.height() + 6);
        QPainterPath tagPath;
        tagPath.addRoundedRect(QRectF(tagRect), 6, 6);
        painter->fillPath(tagPath, tint);
        painter->setPen(color);
        painter->drawText(tagRect, Qt::AlignCenter, t);
        x += w + 6;
    }

    // The acknowledge button: a check mark in the mode's colour.
    symbolIcon(Symbol::Check, accent_.isValid() ? accent_ : pal.color(QPalette::Highlight))
        .paint(painter, button.adjusted(7, 7, -7, -7));
    RowActionsView::paintFocus(painter, option, index, card, 12);

    // The change lines.
    const QList<MemberChangeData> lines = changeLines(group);
    // Below the head and the same gap that sizeHint() adds; other steps here would push the last
    // line out of the card.
    int y = inner.top() + headHeight + linesGap;
    const QColor muted(0x75, 0x75, 0x75);
    for (const MemberChangeData& row : lines) {
        change_line::paint(painter, QRect(inner.left(), y, inner.width(), change_line::height()), changeLineTexts(row),
            pal.color(QPalette::Text), muted);
        y += change_line::height();
    }
    painter->restore();
}

bool MemberChangeCard::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease || !index.isValid() || index.row() >= model_->rowCount())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !acknowledgeRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    acknowledge(index.row());
    return true;
}

void MemberChangeCard::acknowledge(int row) const
{
    if (onAcknowledge_ && row >= 0 && row < model_->rowCount())
        onAcknowledge_(model_->groupAt(row).memberId);
}

bool MemberChangeCard::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex&)
{
    if (event->type() == QEvent::ToolTip && acknowledgeRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Quittieren"), view);
        return true;
    }
    // Outside the button an open tooltip is closed and the event counts as handled, so the base
    // class shows none of its own.
    QToolTip::hideText();
    return true;
}

MemberChangeListView::MemberChangeListView(QWidget* parent) : RowActionsView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Änderungen"));
}

// A view does not own its delegate, so the card must be kept alive elsewhere. The typed pointer is
// what pressRow() calls; until it is set, a press does nothing.
void MemberChangeListView::setCard(MemberChangeCard* card)
{
    card_ = card;
    setItemDelegate(card);
}

void MemberChangeListView::setModel(QAbstractItemModel* model)
{
    // The base comes first so that the view's own reset handling is connected, and runs, before
    // the lambdas below; otherwise it would clear the current index they restore.
    RowActionsView::setModel(model);
    if (!model)
        return;
    // The list is replaced as a whole when rows are acknowledged: the keyboard stays at the
    // same place, on the card that moved up into it.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
        [this] { rowBeforeReset_ = currentIndex().isValid() ? currentIndex().row() : -1; });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        const int rows = this->model()->rowCount(rootIndex());
        // With the last of five cards current, row 4, and four cards left, min(4, 3) picks row 3.
        // If no card was current or the list is now empty, nothing is picked.
        if (rowBeforeReset_ >= 0 && rows > 0)
            setCurrentIndex(this->model()->index(std::min(rowBeforeReset_, rows - 1), 0, rootIndex()));
        rowBeforeReset_ = -1;
    });
}

const MemberChangeGroupModel* MemberChangeListView::groups() const
{
    return qobject_cast<const MemberChangeGroupModel*>(model());
}

// Only the button of a card acts, so pressRow() also ignores any action other than 0.
bool MemberChangeListView::isRowPressable(int) const
{
    return false;
}

int MemberChangeListView::rowActionCount(int row) const
{
    return groups() && row >= 0 && row < groups()->rowCount() ? 1 : 0;
}

QString MemberChangeListView::rowActionName(int row, int action) const
{
    if (action != 0 || rowActionCount(row) == 0)
        return {};
    return groups()->groupAt(row).displayName() + QStringLiteral(" quittieren");
}

QRect MemberChangeListView::rowActionRect(int row, int action) const
{
    if (action != 0 || rowActionCount(row) == 0)
        return {};
    return MemberChangeCard::acknowledgeRect(visualRect(model()->index(row, 0, rootIndex())));
}

void MemberChangeListView::pressRow(int row, int action)
{
    if (action == 0 && card_)
        card_->acknowledge(row);
}

} // namespace velun
