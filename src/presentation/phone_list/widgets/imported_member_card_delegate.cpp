/*
 * Paints a call list entry as a rounded card and gives its fixed row height. paint() draws the
 * card, the status symbol, the name and then one line with group and number, cutting texts with an
 * ellipsis where they do not fit. What it shows comes from the roles of ImportedMemberModel, so it
 * needs an index that answers them.
 */
#include "presentation/phone_list/widgets/imported_member_card_delegate.h"

#include "core/theme/app_theme.h"
#include "core/utils/isolated_text.h"
#include "core/access/row_actions_view.h"
#include "core/theme/app_theme.h"
#include "core/utils/isolated_text.h"
#include "core/widgets/symbol_icon.h"
#include "presentation/phone_list/widgets/imported_member_model.h"

#include <QPainter>

namespace velun {

namespace {
constexpr int kHeight = 72, kMarginX = 12, kMarginY = 4, kIcon = 28;
} // namespace

QSize ImportedMemberCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width of its own, so the cards follow the list's width as the window narrows.
    return {1, kHeight};
}

void ImportedMemberCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The margins turn a 72 high row into a 64 high card, and two neighbouring cards stand 8
    // apart.
    const QRectF card = QRectF(option.rect).adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);
    p->setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
    p->setBrush(option.state & QStyle::State_MouseOver ? QColor(0xF5, 0xF5, 0xF5) : QColor(Qt::white));
    p->drawRoundedRect(card, 8, 8);

    const int status = index.data(ImportedMemberModel::StatusRole).toInt();
    // Any status but Reached and NotReached falls to the plain phone symbol in the muted colour.
    const auto [symbol, colour] = status == ImportedMemberModel::Reached
        ? std::pair {Symbol::CallReceived, QColor(0x43, 0xA0, 0x47)}
        : status == ImportedMemberModel::NotReached ? std::pair {Symbol::CallMissed, QColor(0xFB, 0x8C, 0x00)}
                                                    : std::pair {Symbol::Phone, AppTheme::current().mutedText};
    const int x0 = int(card.left()) + 12;
    symbolIcon(symbol, colour).paint(p, QRect(x0, int(card.center().y()) - kIcon / 2, kIcon, kIcon));

    const int textX = x0 + kIcon + 12;
    // For a row 400 wide starting at 0, the card spans 12 to 388, the symbol starts at 24 and the
    // text at 64, which leaves 388 - 64 - 12 = 312 for the text.
    const int textW = int(card.right()) - textX - 12;
    QFont nameFont = option.font;
    nameFont.setPointSizeF(AppTheme::textPoints(14));
    nameFont.setWeight(QFont::DemiBold);
    p->setFont(nameFont);
    p->setPen(option.palette.color(QPalette::WindowText));
    const QFontMetrics nameMetrics(nameFont);
    int y = int(card.top()) + 10;
    p->drawText(QRect(textX, y, textW, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(index.data(ImportedMemberModel::DisplayNameRole).toString(), Qt::ElideRight, textW));
    y += nameMetrics.height() + 2;

    // Empty parts are left out before joining, so the dot appears just when both group and number
    // are there.
    QStringList lines;
    const QString og = index.data(ImportedMemberModel::OgNameRole).toString();
    if (!og.isEmpty())
        lines << QStringLiteral("OG: ") + isolated(og);
    const QString phone = index.data(ImportedMemberModel::PhoneRole).toString();
    if (!phone.isEmpty())
        lines << isolated(phone);
    p->setFont(option.font);
    p->setPen(QColor(0x61, 0x61, 0x61));
    const QFontMetrics small(option.font);
    p->drawText(QRect(textX, y, textW, small.height()), Qt::AlignLeft | Qt::AlignVCenter,
        small.elidedText(lines.join(QStringLiteral("  ·  ")), Qt::ElideRight, textW));
    p->restore();
    // Runs after restore(), so the focus drawing does not inherit the font, pen and brush set
    // above.
    RowActionsView::paintFocus(p, option, index, card.toRect(), 8);
}

} // namespace velun
