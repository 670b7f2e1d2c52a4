/*
 * Draws two pill-shaped buttons by hand: one for a delegate, with name and member count, and one
 * with a plain label. Both compute their width in sizeHint() from the same paddings that
 * paintEvent() steps through, so a change to a distance has to be made in both places. State
 * setters store a flag and request a repaint; colours, pen width and font weight are derived from
 * the flags while painting.
 */
#include "presentation/communication/widgets/delegate_chip.h"

#include "core/widgets/symbol_icon.h"
#include "presentation/communication/delegate_colors.h"

#include <QPainter>

namespace velun {

namespace {
constexpr int kHeight = 34, kIcon = 18, kPadX = 12;

// Takes the font by value, so the widget's own font keeps its weight.
QFont chipFont(QFont f, bool bold)
{
    f.setBold(bold);
    return f;
}
} // namespace

DelegateChip::DelegateChip(qint64 delegateId, const QString& name, const QColor& colour, int count, QWidget* parent)
    : QAbstractButton(parent), id_(delegateId), name_(name), colour_(colour), count_(count)
{
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("delegateChip"));
    setAccessibleName(name);
    setToolTip(name);
}

void DelegateChip::setSelectedChip(bool on)
{
    selected_ = on;
    // The size hint does not depend on the selection, so neighbouring chips keep their places when
    // this one is selected.
    updateGeometry();
    update();
}

void DelegateChip::setHighlighted(bool on)
{
    if (highlighted_ == on)
        return;
    highlighted_ = on;
    update();
}

// Measures the name in bold even while it is painted regular, which reserves room for the selected
// and highlighted states. The count is measured in the regular font, as it is painted. With a name
// 60 wide and a count 7 wide: 12 + 18 + 6 + 60 + 8 + (7 + 12) + 12 = 135.
QSize DelegateChip::sizeHint() const
{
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
    QColor border = DelegateColors::withOpacity(colour_, 0.55);
    qreal penW = 1;
    QColor fg = colour_;
    // Highlighting takes precedence over selection: a chip that is both gets the filled look with
    // white border, text and icon.
    if (highlighted_) {
        p.setBrush(QColor(255, 255, 255, 40));
        border = Qt::white;
        penW = 2;
        fg = Qt::white;
        // White on the list's light background needs the colour behind it.
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setBrush(QColor(255, 255, 255, 40));
    } else {
        p.setBrush(Qt::NoBrush);
        if (selected_) {
            border = colour_;
            penW = 2;
        }
    }
    p.setPen(QPen(border, penW));
    // A pen is centred on its path, so moving the path in by half the pen width keeps the stroke
    // inside r: 1 pixel for the 2 pixel pen, half a pixel for the thin one.
    p.drawRoundedRect(r.adjusted(penW / 2, penW / 2, -penW / 2, -penW / 2), r.height() / 2, r.height() / 2);

    int x = kPadX;
    symbolIcon(highlighted_ ? Symbol::PersonAdd : Symbol::Person, fg)
        .paint(&p, QRect(x, (height() - kIcon) / 2, kIcon, kIcon));
    x += kIcon + 6;
    const QFont nameFont = chipFont(font(), selected_ || highlighted_);
    p.setFont(nameFont);
    p.setPen(fg);
    // Measured in the font used for painting, so the badge follows the name directly; spare bold
    // width is left at the right end.
    const int nameW = QFontMetrics(nameFont).horizontalAdvance(name_);
    p.drawText(QRect(x, 0, nameW + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, name_);
    x += nameW + 8;
    const QString n = QString::number(count_);
    const QFontMetrics small(font());
    const QRect badge(x, (height() - 18) / 2, small.horizontalAdvance(n) + 12, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(highlighted_ ? QColor(255, 255, 255, 80) : DelegateColors::withOpacity(colour_, 0.2));
    // A radius of 9 is half the badge height of 18, which gives round ends.
    p.drawRoundedRect(badge, 9, 9);
    p.setPen(fg);
    p.setFont(font());
    p.drawText(badge, Qt::AlignCenter, n);
}

NavChip::NavChip(const QString& label, const QColor& primary, QWidget* parent)
    : QAbstractButton(parent), primary_(primary)
{
    setText(label);
    setAccessibleName(label);
    setObjectName(QStringLiteral("allChip"));
    setCursor(Qt::PointingHandCursor);
}

void NavChip::setSelectedChip(bool on)
{
    selected_ = on;
    updateGeometry();
    update();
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
    // The primary colour appears in the border of a selected chip, while text and icon stay in the
    // palette's text colour and are faded when it is not selected.
    const QColor border = selected_ ? primary_ : DelegateColors::withOpacity(textColour, 0.4);
    const qreal penW = selected_ ? 2 : 1;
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

} // namespace velun
