/*
 * Draws one member of the phone list as a card whose height depends on what the member has.
 * sizeHint() adds up the heights of the rows present, layout() cuts the item's rectangle into
 * parts, and paint() draws into those parts. Row heights and gaps appear in both sizeHint() and
 * layout(), so a change to one needs the same change in the other. The card is read through
 * PhoneMemberModel, so the view must use that model directly, without a proxy in between.
 */
#include "presentation/phone_list/widgets/phone_member_card_delegate.h"

#include "core/utils/isolated_text.h"
#include "core/access/row_actions_view.h"
#include "core/widgets/symbol_icon.h"
#include "presentation/phone_list/delegate_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace velun {

namespace {

constexpr int kMarginX = 8, kMarginY = 4, kPad = 12, kLeading = 28, kCall = 40, kLabelHeight = 22;
const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kDarkOrange(0xE6, 0x51, 0x00);
const QColor kOrange(0xFB, 0x8C, 0x00);
const QColor kGreen(0x43, 0xA0, 0x47);

// Measuring and drawing both take their font from here, so the title's height matches its text.
QFont titleFont(const QFont& base)
{
    QFont f = base;
    f.setBold(true);
    return f;
}

// Needs a font sized in points, since pointSizeF() is -1 for one sized in pixels. A base of 10
// points gives 8.5.
QFont smallFont(const QFont& base, qreal factor = 0.85)
{
    QFont f = base;
    f.setPointSizeF(f.pointSizeF() * factor);
    return f;
}

} // namespace

PhoneMemberCardDelegate::PhoneMemberCardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QString PhoneMemberCardDelegate::lastCallText(const PhoneMemberCard& card)
{
    if (!card.lastCall)
        return {};
    return QStringLiteral("Letzter Anruf: ") + card.lastCall->toString(QStringLiteral("dd.MM.yyyy"))
        + (card.lastCallReached ? QString() : QStringLiteral(" (nicht erreicht)"));
}

// The separator is added only when numbers follow, so a member with just a group has no trailing
// bar. With neither group nor number the text is empty, and paint() then writes only "Keine
// Nummer".
QString PhoneMemberCardDelegate::lineText(const PhoneMemberCard& card)
{
    QString line;
    if (!card.ogName.isEmpty())
        line = QStringLiteral("OG: ") + isolated(card.ogName) + (card.hasPhone ? QStringLiteral(" | ") : QString());
    if (card.hasPhone)
        line += joinIsolated(card.numbers, u" | ");
    return line;
}

// Parts the card does not have keep their empty rectangle, which paint() tests before drawing. The
// call area is placed first, because it decides how wide the text rows may be.
PhoneMemberCardDelegate::Layout PhoneMemberCardDelegate::layout(const QRect& rect, const PhoneMemberCard& card,
                                                                const QFont& font, bool assignMode)
{
    Q_UNUSED(assignMode);
    Layout l;
    l.card = rect.adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);
    const QRect inner = l.card.adjusted(kPad, 10, -kPad, -10);
    l.leading = QRect(inner.left(), inner.top(), kLeading, 44);
    int right = inner.right();
    if (card.hasPhone) {
        // QRect::right() is the last pixel inside, hence the + 1. In an item 400 wide starting at
        // 0, inner ends at 379, the call area covers 340 to 379, and the text rows run from 59 to
        // 332, which is 274 wide.
        l.call = QRect(inner.right() - kCall + 1, l.card.center().y() - kCall / 2, kCall, kCall);
        right = l.call.left() - 8;
    }
    const int left = l.leading.right() + 12;
    const int width = right - left + 1;
    int y = inner.top();
    const int titleH = QFontMetrics(titleFont(font)).height();
    const int smallH = QFontMetrics(smallFont(font)).height();
    const int lineH = QFontMetrics(font).height();
    l.title = QRect(left, y, width, titleH);
    y += titleH + 2;
    if (!card.activity.isEmpty()) {
        l.activity = QRect(left, y, width, smallH);
        y += smallH + 2;
    }
    l.line = QRect(left, y, width, lineH);
    y += lineH + 2;
    if (card.lastCall) {
        l.lastCall = QRect(left, y, width, smallH);
        y += smallH + 2;
    }
    if (card.delegateName) {
        QFont labelFont = smallFont(font);
        labelFont.setWeight(QFont::DemiBold);
        const QFontMetrics fm(labelFont);
        // Long names are cut so that the label with its close mark stays in the row: a width of
        // 274 allows 234 for the text, and 8 + 234 + 4 + 16 + 6 = 268. The lower bound of 40 keeps
        // some room for the name on narrow cards.
        const int textW = qMin(fm.horizontalAdvance(*card.delegateName) + 2, qMax(40, width - 40));
        l.label = QRect(left, y + 2, 8 + textW + 4 + 16 + 6, kLabelHeight);
        // The close mark ends 6 pixels before the label's right edge and is centred in height: (22
        // - 16) / 2 = 3.
        l.labelClose = QRect(l.label.right() - 6 - 16 + 1, l.label.top() + 3, 16, 16);
    }
    return l;
}

QSize PhoneMemberCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const PhoneMemberModel*>(index.model());
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    const PhoneMemberCard c = model->cardAt(index.row());
    const QFont& f = option.font;
    // Starts with the 10 pixels above the title and the two rows every card has, title and line,
    // each with its gap of 2.
    int h = 10 + QFontMetrics(titleFont(f)).height() + 2 + QFontMetrics(f).height() + 2;
    const int smallH = QFontMetrics(smallFont(f)).height();
    if (!c.activity.isEmpty())
        h += smallH + 2;
    if (c.lastCall)
        h += smallH + 2;
    if (c.delegateName)
        h += kLabelHeight + 4;
    // The second 10 is the space below. At least 64 is kept so that the leading column fits: 44
    // for its two symbols plus 10 above and below. With the margins such a card takes 72.
    h = qMax(h + 10, 64);
    return { 320, h + 2 * kMarginY };
}

void PhoneMemberCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const PhoneMemberModel*>(index.model());
    if (!model)
        return;
    const PhoneMemberCard c = model->cardAt(index.row());
    const QColor accent = model->accent();
    const Layout l = layout(option.rect, c, option.font, model->assignMode());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Applies to all that follows up to restore(), so a dragged card fades as a whole.
    if (c.dragged)
        p->setOpacity(0.35);

    const QPalette& pal = option.palette;
    p->setPen(QPen(pal.color(QPalette::Mid).lighter(130), 1));
    p->setBrush(pal.color(QPalette::Base));
    // The half pixel inset puts the 1 pixel border on whole pixels, so it stays sharp and inside
    // the card.
    p->drawRoundedRect(QRectF(l.card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // Leading: the check box in the assign mode, else call and documents status.
    if (model->assignMode()) {
        const QRect box(l.leading.left() + 3, l.card.center().y() - 10, 20, 20);
        p->setPen(QPen(c.selected ? accent : kGrey, 2));
        p->setBrush(c.selected ? accent : QColor(Qt::transparent));
        p->drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 3, 3);
        if (c.selected)
            symbolIcon(Symbol::Check, Qt::white).paint(p, box.adjusted(2, 2, -2, -2));
    } else {
        const QColor callColour = c.reached ? kGreen : c.missed ? kOrange : kGrey;
        symbolIcon(c.missed ? Symbol::CallMissed : Symbol::CallReceived, callColour)
            .paint(p, QRect(l.leading.left() + 2, l.leading.top(), 22, 22));
        symbolIcon(Symbol::Document, c.hasDocuments ? kGreen : kGrey)
            .paint(p, QRect(l.leading.left() + 2, l.leading.top() + 24, 20, 20));
    }

    const QColor text = pal.color(QPalette::Text);
    p->setFont(titleFont(option.font));
    p->setPen(text);
    p->drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(c.title, Qt::ElideRight, l.title.width()));
    if (!l.activity.isEmpty()) {
        p->setFont(smallFont(option.font));
        p->setPen(kGrey);
        p->drawText(l.activity, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(c.activity, Qt::ElideRight, l.activity.width()));
    }
    p->setFont(option.font);
    QString line = lineText(c);
    p->setPen(text);
    QRect lineRect = l.line;
    if (!line.isEmpty()) {
        const QString shown = QFontMetrics(option.font).elidedText(line, Qt::ElideRight, lineRect.width());
        p->drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
        // Moves the start past the text just drawn, so "Keine Nummer" can follow the group on the
        // same line.
        lineRect.setLeft(lineRect.left() + QFontMetrics(option.font).horizontalAdvance(shown));
    }
    if (!c.hasPhone) {
        QFont italic = option.font;
        italic.setItalic(true);
        p->setFont(italic);
        p->setPen(kGrey);
        // A gap is needed only after a group: "OG: Anna Keine Nummer". Without one the words start
        // at the left edge.
        if (!line.isEmpty())
            lineRect.setLeft(lineRect.left() + QFontMetrics(option.font).horizontalAdvance(QLatin1Char(' ')));
        p->drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Keine Nummer"));
    }
    if (!l.lastCall.isEmpty()) {
        p->setFont(smallFont(option.font));
        p->setPen(c.lastCallReached ? accent : kDarkOrange);
        p->drawText(l.lastCall, Qt::AlignLeft | Qt::AlignVCenter, lastCallText(c));
    }
    if (c.delegateName) {
        p->setPen(Qt::NoPen);
        p->setBrush(DelegateColors::withOpacity(c.delegateColor, 0.15));
        p->drawRoundedRect(QRectF(l.label), 6, 6);
        QFont f = smallFont(option.font);
        f.setWeight(QFont::DemiBold);
        p->setFont(f);
        p->setPen(c.delegateColor);
        // Leaves out the 8 pixels before the text and the 4 before the close mark, which gives
        // back the text width chosen in layout().
        const QRect textRect(l.label.left() + 8, l.label.top(), l.labelClose.left() - l.label.left() - 12,
                             l.label.height());
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(*c.delegateName, Qt::ElideRight, textRect.width()));
        symbolIcon(Symbol::Close, c.delegateColor).paint(p, l.labelClose);
    }
    // The symbol is 24 pixels wide, in the middle of the 40 pixel call area.
    if (!l.call.isEmpty())
        symbolIcon(Symbol::Phone, accent).paint(p, l.call.adjusted(8, 8, -8, -8));
    // Drawn last so the focus mark lies on top of the card; the 12 matches the radius of its
    // corners.
    RowActionsView::paintFocus(p, option, index, l.card, 12);
    p->restore();
}

} // namespace velun
