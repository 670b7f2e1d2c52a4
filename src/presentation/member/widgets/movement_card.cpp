/*
 * Turns movement records into painted cards with clickable buttons. The model hands out records by
 * row, and layoutFor works out from a record, an item rectangle and a font where each part of its
 * card sits. Size hints, painting, clicks, tooltips and the view's row actions call it anew
 * instead of sharing stored geometry, so they agree only while they pass the same width, position
 * and font. Mouse clicks and row actions both end in trigger, which calls the handler given at
 * construction. Row actions do nothing until setCard has been called.
 */
#include "presentation/member/widgets/movement_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/isolated_text.h"
#include "core/widgets/symbol_icon.h"
#include "presentation/dashboard/widgets/dashboard_icons.h"
#include "presentation/member/widgets/contact_button.h"
#include "presentation/member/widgets/member_symbols.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace velun {

namespace {

constexpr int gap = 6; // between cards
constexpr int pad = 16; // inside a card
constexpr int lineGap = 4;
constexpr int buttonSize = 40;
constexpr int tagHeight = 22;

const QColor red(0xD3, 0x2F, 0x2F);
const QColor orange(0xF5, 0x7C, 0x00);
const QColor grey(0x75, 0x75, 0x75);
const QColor mailBlue(0x1E, 0x88, 0xE5);

// A missing value and an empty string count as the same thing, so neither leaves a blank line, an
// empty tag or a button without a target.
bool present(const std::optional<QString>& s)
{
    return s.has_value() && !s->isEmpty();
}

// The day is taken after converting to local time: 22:30 UTC already belongs to the next day in a
// UTC+2 zone. Without a value the text is empty.
QString dateText(const std::optional<QDateTime>& d)
{
    return d ? d->toLocalTime().date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Changes only size and weight on a copy of the base font, so the family set on the list carries
// over. Measuring and drawing must ask for the same pixels and weight, or text no longer fits its
// rectangle.
QFont pixelFont(const QFont& base, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont f = base;
    f.setPointSizeF(AppTheme::textPoints(pixels));
    f.setWeight(weight);
    return f;
}

QString fullName(const MovementData& m)
{
    return isolated(m.firstName) + u' ' + isolated(m.lastName);
}

// Empty for a group change and for an entry or exit without its date; layoutFor then reserves no
// date line. A card therefore has either a date or group tags in the subtitle, not both.
QString subtitleOf(const MovementData& m)
{
    if (m.movementType == u"entry" && m.entryDate)
        return QStringLiteral("Eintritt: ") + dateText(m.entryDate);
    if (m.movementType == u"exit" && m.exitDate)
        return QStringLiteral("Austritt: ") + dateText(m.exitDate);
    return {};
}

// One known group is enough, so a change with only a new group still gets its row.
bool hasGroups(const MovementData& m)
{
    return m.movementType == u"og_change" && (present(m.fromOg) || present(m.toOg));
}

// Each item gives up half the gap above and half below, so neighbouring cards end up 3 + 3 = 6 px
// apart without any spacing set on the view.
QRect cardRect(const QRect& itemRect)
{
    return itemRect.adjusted(8, gap / 2, -8, -gap / 2);
}

// The lines of the card; `spoken`: as a screen reader says them.
QStringList cardLines(const MovementData& m, bool spoken)
{
    QStringList out { fullName(m) };
    if (const QString sub = subtitleOf(m); !sub.isEmpty())
        out << sub;
    if (hasGroups(m) && !spoken)
        out << m.fromOg.value_or(QString()) + QStringLiteral(" → ") + m.toOg.value_or(QString());
    // With groups "Nord" and "Süd" the shown line is "Nord → Süd" and the spoken one "Wechsel von
    // Nord nach Süd". If only the new group is known, the spoken line shrinks to "Wechsel nach
    // Süd".
    if (hasGroups(m) && spoken) {
        QStringList groups;
        if (present(m.fromOg))
            groups << QStringLiteral("von ") + *m.fromOg;
        if (present(m.toOg))
            groups << QStringLiteral("nach ") + *m.toOg;
        out << QStringLiteral("Wechsel ") + groups.join(u' ');
    }
    if (m.movementType == u"exit" && present(m.exitReason))
        out << QStringLiteral("Austrittsgrund: ") + *m.exitReason;
    if (present(m.company1))
        out << QStringLiteral("Unternehmen: ") + *m.company1;
    if (present(m.location1))
        out << QStringLiteral("Betrieb: ") + *m.location1;
    return out;
}

} // namespace

MovementListModel::MovementListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

// The reset makes attached views drop their indexes and measure again. References obtained from
// movementAt point into the old list and must not be used after this call.
void MovementListModel::setMovements(QList<MovementData> movements)
{
    beginResetModel();
    movements_ = std::move(movements);
    endResetModel();
}

// A valid parent means a view is asking for children of a row; a flat list has to answer 0 there.
int MovementListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(movements_.size());
}

QVariant MovementListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= movements_.size())
        return {};
    if (role == Qt::DisplayRole)
        return fullName(movements_.at(index.row()));
    if (role == Qt::AccessibleTextRole)
        return MovementCard::spokenLines(movements_.at(index.row())).join(u'\n');
    return {};
}

// The model is only pointed to, not owned, and must outlive the card. Rows are looked up in it by
// number, so the view has to show this very model: with a sorting proxy in between, a row would
// name another movement.
MovementCard::MovementCard(const MovementListModel* model, ActionHandler onAction, QObject* parent)
    : QStyledItemDelegate(parent)
    , model_(model)
    , onAction_(std::move(onAction))
{
}

QStringList MovementCard::lines(const MovementData& m)
{
    return cardLines(m, false);
}

QStringList MovementCard::spokenLines(const MovementData& m)
{
    return cardLines(m, true);
}

// Runs a y cursor down the card and moves it on only for parts the record has. Parts left out keep
// a null rectangle, which is what paint tests for. Only the top, left and width of itemRect matter
// for the result's height, so sizeHint can pass a rectangle of height 0.
MovementCard::Layout MovementCard::layoutFor(const MovementData& m, const QRect& itemRect, const QFont& font)
{
    Layout l;
    l.card = cardRect(itemRect);
    const QRect inner = l.card.adjusted(pad, pad, -pad, -pad);
    const QFontMetrics nameMetrics(pixelFont(font, 16, QFont::Bold)), textMetrics(pixelFont(font, 13));
    int y = inner.top();
    l.symbol = QRect(inner.right() - 24, y, 24, 24);
    l.name = QRect(inner.left(), y, l.symbol.left() - 8 - inner.left(), std::max(24, nameMetrics.height()));
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so the + 1 steps to
    // the first free row. The same pattern follows below.
    y = l.name.bottom() + 1 + lineGap;
    if (!subtitleOf(m).isEmpty() || hasGroups(m)) {
        l.subtitle = QRect(inner.left(), y, inner.width(), hasGroups(m) ? tagHeight : textMetrics.height());
        y = l.subtitle.bottom() + 1 + lineGap;
    }
    if (m.movementType == u"exit" && present(m.exitReason)) {
        // The text is wrapped at the width paint uses, the box less 12 px padding on both sides;
        // 10000 just leaves the height open. With a 17 px heading and 34 px of wrapped text the
        // box becomes 12 + 17 + 2 + 34 + 12 = 77 px.
        const QRect text = textMetrics.boundingRect(
            QRect(0, 0, inner.width() - 24, 10000), Qt::TextWordWrap, *m.exitReason);
        y += 4;
        l.reasonBox = QRect(inner.left(), y, inner.width(), 12 + textMetrics.height() + 2 + text.height() + 12);
        y = l.reasonBox.bottom() + 1 + lineGap;
    }
    if (present(m.company1) || present(m.location1)) {
        y += 8; // the divider
        if (present(m.company1)) {
            l.company = QRect(inner.left(), y, inner.width(), textMetrics.height());
            y = l.company.bottom() + 1 + 2;
        }
        if (present(m.location1)) {
            l.location = QRect(inner.left(), y, inner.width(), textMetrics.height());
            y = l.location.bottom() + 1 + 2;
        }
    }
    // The order in which buttons are appended is the action index used by the view's row actions,
    // and the welcome buttons follow after these. A mobile number alone yields both calling and
    // messaging, a landline only calling.
    QList<QPair<Action, QString>> round;
    if (present(m.phonePrivate) || present(m.mobilePrivate))
        round.append({ Action::Call, QStringLiteral("Anrufen") });
    if (present(m.mobilePrivate))
        round.append({ Action::Message, QStringLiteral("Nachricht senden") });
    if (present(m.emailPrivate))
        round.append({ Action::Email, QStringLiteral("E-Mail senden") });
    if (!round.isEmpty()) {
        // Aligns the group to the right edge. In an item 480 px wide inner ends at pixel 455, so
        // three buttons start at 456 - 120 = 336, 376 and 416, and the last one covers 416 to 455.
        int x = inner.right() + 1 - int(round.size()) * buttonSize;
        for (const auto& [action, label] : round) {
            l.buttons.append({ action, label, QRect(x, y, buttonSize, buttonSize) });
            x += buttonSize;
        }
        y += buttonSize + lineGap;
    }
    if (m.movementType == u"entry" && (present(m.mobilePrivate) || present(m.emailPrivate))) {
        const QFontMetrics buttonMetrics(pixelFont(font, 13, QFont::DemiBold));
        y += 4;
        const int headHeight = 24;
        // Padding, heading, space, button row and padding add up to 12 + 24 + 8 + 32 + 12 = 88 px.
        // The button row starts 44 px below the top of the box.
        l.welcomeBox = QRect(inner.left(), y, inner.width(), 12 + headHeight + 8 + 32 + 12);
        int x = l.welcomeBox.left() + 12;
        const int by = l.welcomeBox.top() + 12 + headHeight + 8;
        for (const auto& [action, label] :
            { std::pair { Action::WelcomeMessage, QStringLiteral("Begrüßung per Nachricht") },
                std::pair { Action::WelcomeEmail, QStringLiteral("Begrüßung per E-Mail") } }) {
            // A skipped button does not advance x, so the e-mail button moves to the left edge
            // when there is no mobile number.
            if ((action == Action::WelcomeMessage && !present(m.mobilePrivate))
                || (action == Action::WelcomeEmail && !present(m.emailPrivate)))
                continue;
            const int w = buttonMetrics.horizontalAdvance(label) + 28;
            l.buttons.append({ action, label, QRect(x, by, w, 32) });
            x += w + 8;
        }
        y = l.welcomeBox.bottom() + 1 + lineGap;
    }
    // Replaces the trailing lineGap by the padding and the gap between cards. A card with just a
    // 24 px name line has y - inner.top() = 28, giving 28 + 32 + 6 - 4 = 62, which is 3 + 16 + 24
    // + 16 + 3.
    l.height = y - inner.top() + 2 * pad + gap - lineGap;
    return l;
}

QSize MovementCard::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= model_->rowCount())
        return {};
    // The exit reason wraps, so the height follows the list's width.
    int width = 480;
    // The viewport's width is preferred because option.rect need not hold the item's final width
    // while sizes are being asked for. The 480 px remain for calls with neither.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        width = view->viewport()->width();
    else if (option.rect.width() > 0)
        width = option.rect.width();
    return { 320, layoutFor(model_->movementAt(index.row()), QRect(0, 0, width, 0), option.font).height };
}

void MovementCard::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= model_->rowCount())
        return;
    const MovementData& m = model_->movementAt(index.row());
    const Layout l = layoutFor(m, option.rect, option.font);
    const QPalette& pal = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath cardPath;
    // Half a pixel inwards puts the 1 px outline on pixel centres, which keeps its straight edges
    // sharp under antialiasing.
    cardPath.addRoundedRect(QRectF(l.card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter->fillPath(cardPath, pal.color(QPalette::Base));
    painter->setPen(pal.color(QPalette::Midlight));
    painter->drawPath(cardPath);

    const QFont nameFont = pixelFont(option.font, 16, QFont::Bold);
    const QFont textFont = pixelFont(option.font, 13);
    const QFontMetrics textMetrics(textFont);

    painter->setFont(nameFont);
    painter->setPen(pal.color(QPalette::Text));
    painter->drawText(l.name, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(nameFont).elidedText(fullName(m), Qt::ElideRight, l.name.width()));
    // Any type other than entry or exit falls through to the swap symbol.
    const QIcon symbol = m.movementType == u"entry" ? memberSymbolIcon(MemberSymbol::PersonAdd, QColor(0x38, 0x8E, 0x3C))
        : m.movementType == u"exit"                 ? dashboardIcon(DashboardIcon::Exit, red)
                                                    : symbolIcon(Symbol::SwapHoriz, QColor(0x19, 0x76, 0xD2));
    symbol.paint(painter, l.symbol);

    if (!l.subtitle.isNull()) {
        painter->setFont(textFont);
        if (hasGroups(m)) {
            // Old group in orange, the new one in the mode's colour; long names are cut.
            const int arrowWidth = 28;
            // Both tags get an equal share of what the arrow leaves. For a 432 px row that is (432
            // - 28) / 2 = 202 px each, 186 of them for text, so even two cut names fill exactly
            // 202 + 28 + 202.
            const int tagMax = (l.subtitle.width() - arrowWidth) / 2;
            int x = l.subtitle.left();
            // Captures x by reference and moves it past the tag just drawn, so the calls must run
            // from left to right. Without a text it leaves x alone and the swap symbol starts the
            // row.
            auto tag = [&](const std::optional<QString>& text, const QColor& color) {
                if (!present(text))
                    return;
                const QString shown = textMetrics.elidedText(*text, Qt::ElideRight, tagMax - 16);
                const QRect r(x, l.subtitle.top(), textMetrics.horizontalAdvance(shown) + 16, tagHeight);
                QColor tint = color;
                tint.setAlphaF(0.15);
                QPainterPath p;
                p.addRoundedRect(QRectF(r), 6, 6);
                painter->fillPath(p, tint);
                painter->setPen(color);
                painter->drawText(r, Qt::AlignCenter, shown);
                x = r.right() + 1;
            };
            tag(m.fromOg, orange);
            // The 16 px symbol has 6 px on either side within the 28 px arrow space and 3 px above
            // and below within the 22 px tag height.
            symbolIcon(Symbol::SwapHoriz, grey)
                .paint(painter, QRect(x + 6, l.subtitle.top() + 3, 16, 16));
            x += arrowWidth;
            tag(m.toOg, accent_);
        } else {
            painter->setPen(m.movementType == u"exit" ? red : grey);
            painter->drawText(l.subtitle, Qt::AlignLeft | Qt::AlignVCenter, subtitleOf(m));
        }
    }

    if (!l.reasonBox.isNull()) {
        QColor tint = red;
        tint.setAlphaF(0.08);
        QPainterPath p;
        p.addRoundedRect(QRectF(l.reasonBox), 8, 8);
        painter->fillPath(p, tint);
        painter->setPen(QColor(red.red(), red.green(), red.blue(), 90));
        painter->drawPath(p);
        // Must keep the same 12 px padding and 2 px heading distance that layoutFor used to size
        // the box. The box exists only when there is an exit reason, which the dereference below
        // relies on.
        const QRect inner = l.reasonBox.adjusted(12, 12, -12, -12);
        painter->setFont(pixelFont(option.font, 12, QFont::DemiBold));
        painter->setPen(red);
        painter->drawText(QRect(inner.left(), inner.top(), inner.width(), textMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Austrittsgrund"));
        painter->setFont(textFont);
        painter->setPen(pal.color(QPalette::Text));
        painter->drawText(QRect(inner.left(), inner.top() + textMetrics.height() + 2, inner.width(), inner.height()),
            Qt::TextWordWrap, *m.exitReason);
    }

    if (!l.company.isNull() || !l.location.isNull()) {
        // The line hangs on whichever row comes first, 5 px above it, inside the 8 px layoutFor
        // added for the divider.
        const int dividerY = (l.company.isNull() ? l.location : l.company).top() - 5;
        painter->setPen(pal.color(QPalette::Midlight));
        painter->drawLine(l.card.left() + pad, dividerY, l.card.right() - pad, dividerY);
        painter->setFont(textFont);
        painter->setPen(pal.color(QPalette::Text));
        auto row = [&](const QRect& r, const QString& label, const std::optional<QString>& value) {
            if (!r.isNull())
                painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                    textMetrics.elidedText(label + value.value_or(QString()), Qt::ElideRight, r.width()));
        };
        row(l.company, QStringLiteral("Unternehmen: "), m.company1);
        row(l.location, QStringLiteral("Betrieb: "), m.location1);
    }

    if (!l.welcomeBox.isNull()) {
        QColor tint = accent_;
        tint.setAlphaF(0.08);
        QPainterPath p;
        p.addRoundedRect(QRectF(l.welcomeBox), 8, 8);
        painter->fillPath(p, tint);
        memberSymbolIcon(MemberSymbol::WavingHand, accent_)
            .paint(painter, QRect(l.welcomeBox.left() + 12, l.welcomeBox.top() + 12, 24, 24));
        painter->setFont(pixelFont(option.font, 13, QFont::DemiBold));
        painter->setPen(accent_);
        painter->drawText(QRect(l.welcomeBox.left() + 44, l.welcomeBox.top() + 12, l.welcomeBox.width() - 56, 24),
            Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Begrüßung senden"));
    }

    for (const Button& b : l.buttons) {
        switch (b.action) {
        case Action::Call:
            // The 9 px inset leaves a 22 px icon in the 40 px button, while the whole 40 px stay
            // clickable.
            memberSymbolIcon(MemberSymbol::Phone, contactIconColor(std::nullopt))
                .paint(painter, b.rect.adjusted(9, 9, -9, -9));
            break;
        case Action::Message:
            memberSymbolIcon(MemberSymbol::Chat, accent_).paint(painter, b.rect.adjusted(9, 9, -9, -9));
            break;
        case Action::Email:
            memberSymbolIcon(MemberSymbol::Mail, mailBlue).paint(painter, b.rect.adjusted(9, 9, -9, -9));
            break;
        case Action::WelcomeMessage:
        case Action::WelcomeEmail: {
            QPainterPath pill;
            // The radius is half the 32 px height, so the ends become half circles.
            pill.addRoundedRect(QRectF(b.rect).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
            painter->fillPath(pill, pal.color(QPalette::Base));
            painter->setPen(accent_);
            painter->drawPath(pill);
            painter->setFont(pixelFont(option.font, 13, QFont::DemiBold));
            painter->drawText(b.rect, Qt::AlignCenter, b.label);
            break;
        }
        }
    }
    painter->restore();
    // Comes after restore(), with the painter back in the state the view passed in, and last, so
    // that the focus mark lies above the card.
    RowActionsView::paintFocus(painter, option, index, l.card, 12);
}

bool MovementCard::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease || !index.isValid() || index.row() >= model_->rowCount())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const MovementData& m = model_->movementAt(index.row());
    // The buttons are not widgets, so the hit test rebuilds their rectangles from the option. The
    // loop's reference to the member keeps the whole returned Layout alive until the loop ends.
    for (const Button& b : layoutFor(m, option.rect, option.font).buttons) {
        if (b.rect.contains(mouse->position().toPoint())) {
            trigger(b.action, m);
            return true;
        }
    }
    // Releases outside the buttons are reported as unhandled.
    return false;
}

void MovementCard::trigger(Action action, const MovementData& m) const
{
    if (onAction_)
        onAction_(action, m);
}

bool MovementCard::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && index.isValid() && index.row() < model_->rowCount()) {
        for (const Button& b : layoutFor(model_->movementAt(index.row()), option.rect, option.font).buttons) {
            if (b.rect.contains(event->pos())) {
                QToolTip::showText(event->globalPos(), b.label, view);
                return true;
            }
        }
    }
    // Away from the buttons an earlier tooltip is taken down, and returning true marks the request
    // as handled.
    QToolTip::hideText();
    return true;
}

MovementListView::MovementListView(MovementListModel* model, QWidget* parent)
    : RowActionsView(parent)
    , movements_(model)
{
    setFocusPolicy(Qt::StrongFocus);
    setModel(model);
}

// setItemDelegate does not take ownership, so the card needs a parent or owner elsewhere. The
// extra pointer is kept because pressRow needs trigger, which the delegate base class lacks.
void MovementListView::setCard(MovementCard* card)
{
    card_ = card;
    setItemDelegate(card);
}

QList<MovementCard::Button> MovementListView::buttonsAt(int row) const
{
    if (row < 0 || row >= movements_->rowCount())
        return {};
    // visualRect is in viewport coordinates, like the option.rect the delegate receives, so these
    // rectangles match the painted buttons.
    return MovementCard::layoutFor(movements_->movementAt(row), visualRect(movements_->index(row, 0)), font()).buttons;
}

bool MovementListView::isRowPressable(int) const
{
    return false;
}

int MovementListView::rowActionCount(int row) const
{
    return int(buttonsAt(row).size());
}

// The action number is a position in the row's button list, which depends on its contact data: 0
// is calling on one row and e-mail on another. Numbers beyond the list give an empty name.
QString MovementListView::rowActionName(int row, int action) const
{
    const QList<MovementCard::Button> buttons = buttonsAt(row);
    return action >= 0 && action < buttons.size() ? buttons.at(action).label : QString();
}

QRect MovementListView::rowActionRect(int row, int action) const
{
    const QList<MovementCard::Button> buttons = buttonsAt(row);
    return action >= 0 && action < buttons.size() ? buttons.at(action).rect : QRect();
}

void MovementListView::pressRow(int row, int action)
{
    const QList<MovementCard::Button> buttons = buttonsAt(row);
    // Goes through the card, so a press by keyboard or assistive tool reaches the same handler as
    // a click.
    if (card_ && action >= 0 && action < buttons.size())
        card_->trigger(buttons.at(action).action, movements_->movementAt(row));
}

} // namespace velun
