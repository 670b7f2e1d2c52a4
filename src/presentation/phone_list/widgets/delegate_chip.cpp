/*
 * Draws the pill-shaped chips of the delegate bar and the round delegate avatar, and tells
 * assistive tools what state a chip is in. Setters store a value and return early if nothing
 * changed, except for the primary colour; the painting code then works purely from the stored
 * fields. The highlight is the one animated part: an animation moves a progress value between 0
 * and 1, and each step repaints the chip with colours blended by that value. Size hints and
 * painting add up the same paddings, so a change to one has to be made in the other.
 */
#include "presentation/phone_list/widgets/delegate_chip.h"

#include "core/access/accessible_interfaces.h"
#include "core/widgets/symbol_icon.h"
#include "presentation/phone_list/delegate_colors.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace velun {

namespace {
constexpr int kHeight = 34, kIcon = 18, kPadX = 12;

// Works on its own copy of the font, so the widget's font stays regular for the badge and for
// measuring.
QFont chipFont(QFont f, bool bold)
{
    f.setBold(bold);
    return f;
}

// A chip that narrows the list is a toggle: the chosen one (or "Alle") reads as checked and
// pressed. In the assignment mode a delegate's chip is a plain button that assigns.
class ChipAccessible : public ClickingButtonAccessible {
public:
    explicit ChipAccessible(QAbstractButton* chip) : ClickingButtonAccessible(chip, QAccessible::Button, pressAction()) { }

    QAccessible::State state() const override
    {
        QAccessible::State s = ClickingButtonAccessible::state();
        const auto* delegateChip = qobject_cast<const DelegateChip*>(button());
        const auto* navChip = qobject_cast<const NavChip*>(button());
        if (delegateChip && delegateChip->isTarget())
            return s;
        s.checkable = true;
        // The conditional covers the whole `&&` expression: a delegate chip answers for itself,
        // and the null check on `navChip` guards the other branch.
        s.checked = s.pressed = delegateChip ? delegateChip->isSelectedChip() : navChip && navChip->isSelectedChip();
        return s;
    }
};

// Both constructors install this one function. Null for any other object leaves it to Qt's
// remaining factories.
QAccessibleInterface* chipFactory(const QString&, QObject* object)
{
    if (qobject_cast<DelegateChip*>(object) || qobject_cast<NavChip*>(object))
        return new ChipAccessible(static_cast<QAbstractButton*>(object));
    return nullptr;
}

// Tells assistive tools that the chip was chosen or let go.
void announceChosen(QWidget* chip)
{
    // The event carries which state bits changed, not their new values, so the same bits are set
    // for choosing and for letting go; the new value is read from `state()`.
    QAccessible::State changed;
    changed.checked = true;
    changed.pressed = true;
    QAccessibleStateChangeEvent event(chip, changed);
    QAccessible::updateAccessibility(&event);
}

// The chip's name: the delegate and the count on its badge ("Team Nord, 2").
QString chipName(const QString& name, int count)
{
    return name + QStringLiteral(", ") + QString::number(count);
}

// Linear blend of all four channels, alpha included: `t` 0 gives `a`, 1 gives `b`. `t` must stay
// within 0 to 1, as nothing is clamped here. An alpha going from 0.2 to 0.6 is 0.4 at `t` 0.5.
QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
} // namespace

DelegateChip::DelegateChip(qint64 delegateId, const QString& name, const QColor& colour, int count, QWidget* parent)
    : QAbstractButton(parent), id_(delegateId), name_(name), colour_(colour), count_(count)
{
    installAccessibleFactory(chipFactory);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("delegateChip"));
    setAccessibleName(chipName(name, count));
    setToolTip(name);
    animation_ = new QVariantAnimation(this);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toReal();
        update();
    });
}

void DelegateChip::setContent(const QString& name, const QColor& colour, int count)
{
    if (name_ == name && colour_ == colour && count_ == count)
        return;
    name_ = name;
    colour_ = colour;
    count_ = count;
    setAccessibleName(chipName(name, count));
    setToolTip(name);
    // Name and count both enter the size hint, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void DelegateChip::setTarget(bool on)
{
    if (target_ == on)
        return;
    target_ = on;
    update();
    announceChosen(this);
}

void DelegateChip::setSelectedChip(bool on)
{
    if (selected_ == on)
        return;
    selected_ = on;
    updateGeometry();
    update();
    announceChosen(this);
}

void DelegateChip::setHighlighted(bool on)
{
    if (highlighted_ == on)
        return;
    highlighted_ = on;
    // From wherever the look stands, so a quick pass over the chip does not jump.
    const qreal target = on ? 1.0 : 0.0;
    animation_->stop();
    animation_->setStartValue(progress_);
    animation_->setEndValue(target);
    // The time shrinks with the distance left: from progress 0.25 to 1 it takes three quarters of
    // `highlightDurationMs`. If the look already stands at the target, the distance is 0 and the
    // duration becomes 1 ms.
    animation_->setDuration(std::max(1, int(highlightDurationMs * std::abs(target - progress_))));
    animation_->start();
}

QSize DelegateChip::sizeHint() const
{
    // Measured in bold even while the name is drawn regular, so the chip has room when selection
    // or highlight turns it bold. With a name 60 wide and a count 8 wide, the badge is 20 and the
    // width 12 + 18 + 6 + 60 + 8 + 20 + 12 = 136.
    const QFontMetrics fm(chipFont(font(), true));
    const QFontMetrics small(font());
    const int badge = small.horizontalAdvance(QString::number(count_)) + 12;
    return { kPadX + kIcon + 6 + fm.horizontalAdvance(name_) + 8 + badge + kPadX, kHeight };
}

void DelegateChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal t = progress_;
    const bool strong = selected_ || target_;
    const QColor restBorder = strong ? colour_ : DelegateColors::withOpacity(colour_, 0.55);
    const qreal restPen = strong ? 2 : 1;
    const QColor border = mix(restBorder, Qt::white, t);
    // The border grows to 2 with the highlight: a resting width of 1 is 1.5 at half progress,
    // while a selected or target chip stays at 2.
    const qreal penW = restPen + (2 - restPen) * t;
    const QColor fg = mix(colour_, Qt::white, t);
    if (t > 0) {
        // White on the list's light background needs the colour behind it.
        p.setPen(Qt::NoPen);
        p.setBrush(DelegateColors::withOpacity(colour_, t));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        // This brush stays set for the border call below, which thereby also lays a faint white
        // veil over the colour.
        p.setBrush(QColor(255, 255, 255, int(40 * t)));
    } else if (target_) {
        p.setPen(Qt::NoPen);
        p.setBrush(DelegateColors::withOpacity(colour_, 0.12));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        // Cleared so that the border call below does not lay the tint on a second time.
        p.setBrush(Qt::NoBrush);
    } else {
        p.setBrush(Qt::NoBrush);
    }
    p.setPen(QPen(border, penW));
    // A pen is centred on its path, so moving the path in by half the pen width keeps the whole
    // stroke inside `r`.
    p.drawRoundedRect(r.adjusted(penW / 2, penW / 2, -penW / 2, -penW / 2), r.height() / 2, r.height() / 2);
    // Icon and font weight cannot be blended, so they switch halfway through the animation.
    const bool lookHighlighted = t >= 0.5;

    int x = kPadX;
    symbolIcon(lookHighlighted ? Symbol::PersonAdd : Symbol::Person, fg)
        .paint(&p, QRect(x, (height() - kIcon) / 2, kIcon, kIcon));
    x += kIcon + 6;
    const QFont nameFont = chipFont(font(), strong || lookHighlighted);
    p.setFont(nameFont);
    p.setPen(fg);
    // Measured in the weight actually drawn, so the badge follows the name closely; with a regular
    // name the spare width ends up at the right edge.
    const int nameW = QFontMetrics(nameFont).horizontalAdvance(name_);
    p.drawText(QRect(x, 0, nameW + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, name_);
    x += nameW + 8;
    const QString n = QString::number(count_);
    const QFontMetrics small(font());
    const QRect badge(x, (height() - 18) / 2, small.horizontalAdvance(n) + 12, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(mix(DelegateColors::withOpacity(colour_, 0.2), QColor(255, 255, 255, 80), t));
    p.drawRoundedRect(badge, 9, 9);
    p.setPen(fg);
    // The painter still holds the name's font, which may be bold, while the badge width was
    // measured with the regular one.
    p.setFont(font());
    p.drawText(badge, Qt::AlignCenter, n);
}

NavChip::NavChip(const QString& label, const QColor& primary, QWidget* parent)
    : QAbstractButton(parent), primary_(primary)
{
    installAccessibleFactory(chipFactory);
    setText(label);
    setAccessibleName(label);
    setObjectName(QStringLiteral("allChip"));
    setCursor(Qt::PointingHandCursor);
}

void NavChip::setPrimary(const QColor& primary)
{
    primary_ = primary;
    update();
}

void NavChip::setSelectedChip(bool on)
{
    if (selected_ == on)
        return;
    selected_ = on;
    updateGeometry();
    update();
    announceChosen(this);
}

QSize NavChip::sizeHint() const
{
    return { kPadX + kIcon + 6 + QFontMetrics(chipFont(font(), true)).horizontalAdvance(text()) + kPadX, kHeight };
}

void NavChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor textColour = palette().color(QPalette::WindowText);
    const QColor border = selected_ ? primary_ : DelegateColors::withOpacity(textColour, 0.4);
    const qreal penW = selected_ ? 2 : 1;
    // Joins the 1 pixel margin and half the pen width in one step: 2 when selected, 1.5 otherwise.
    const QRectF r = QRectF(rect()).adjusted(1 + penW / 2, 1 + penW / 2, -1 - penW / 2, -1 - penW / 2);
    p.setPen(QPen(border, penW));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QColor fg = selected_ ? textColour : DelegateColors::withOpacity(textColour, 0.6);
    symbolIcon(Symbol::People, fg).paint(&p, QRect(kPadX, (height() - kIcon) / 2, kIcon, kIcon));
    p.setFont(chipFont(font(), selected_));
    p.setPen(fg);
    p.drawText(QRect(kPadX + kIcon + 6, 0, width() - kPadX - kIcon - 6, height()), Qt::AlignLeft | Qt::AlignVCenter,
               text());
}

QPixmap delegateAvatar(const QColor& colour, int size, qreal dpr, qreal opacity)
{
    // Allocated in device pixels: size 40 at a ratio of 2 gives 80 by 80. Once the ratio is set,
    // the painter works in logical units, so the drawing below uses `size` alone.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap's content is undefined, and the disc leaves the corners uncovered.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(DelegateColors::withOpacity(colour, opacity));
    p.drawEllipse(QRectF(0, 0, size, size));
    // `opacity` applies to the disc only; the icon keeps the passed colour and fills the middle
    // half, from 10 to 30 at size 40.
    symbolIcon(Symbol::Person, colour).paint(&p, QRect(size / 4, size / 4, size / 2, size / 2));
    return pm;
}

} // namespace velun
