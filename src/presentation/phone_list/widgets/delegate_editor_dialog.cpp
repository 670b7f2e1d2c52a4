/*
 * Builds the dialog for adding or editing a delegate and paints the round swatches its colour is
 * picked from. The constructor fills the fields from the delegate, if there is one, and ticks the
 * swatch that equals its colour. Ticking a swatch raises toggled, which leads to choose(), and
 * that stores the colour in color_ and redraws the swatches. The confirm button just emits
 * saveRequested, so the receiver reads name, notes and colour through the getters while the dialog
 * still exists.
 */
#include "presentation/phone_list/widgets/delegate_editor_dialog.h"

#include "core/widgets/dialog_frame.h"
#include "presentation/phone_list/delegate_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace velun {

namespace {

// What a screen reader says for each colour of the palette.
QString colourName(qint64 argb)
{
    // The alpha byte is masked off before the lookup: 0xFF00796B becomes 0x00796B and reads
    // Petrol. A colour outside the list is spoken as its hex name.
    switch (quint32(argb) & 0xFFFFFFu) {
    case 0x00796B: return QStringLiteral("Petrol");
    case 0x1E88E5: return QStringLiteral("Blau");
    case 0xFB8C00: return QStringLiteral("Orange");
    case 0x8E24AA: return QStringLiteral("Lila");
    case 0xE53935: return QStringLiteral("Rot");
    case 0x43A047: return QStringLiteral("Grün");
    case 0x3949AB: return QStringLiteral("Indigo");
    case 0xD81B60: return QStringLiteral("Pink");
    default: return QStringLiteral("Farbe ") + QColor::fromRgba(QRgb(quint32(argb))).name();
    }
}

} // namespace

ColorSwatch::ColorSwatch(qint64 argb, QWidget* parent) : QAbstractButton(parent), argb_(argb)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(36, 36);
    // One of a set of options, so assistive tools tell which colour is chosen; the dialog
    // decides which one is.
    setCheckable(true);
    // Auto-exclusive works between checkable siblings, and the dialog is the parent of each
    // swatch, so ticking one unticks the previous one. A click on the ticked swatch leaves it
    // ticked, so a chosen colour can be swapped but not cleared.
    setAutoExclusive(true);
    setAccessibleName(colourName(argb));
}

void ColorSwatch::setChosen(bool chosen)
{
    // paintEvent draws from chosen_ while assistive tools read the checked flag, so the two are
    // set together. With signals blocked, setChecked does not raise toggled on this swatch and so
    // does not lead back into choose().
    chosen_ = chosen;
    const QSignalBlocker quiet(this);
    setChecked(chosen);
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(DelegateColors::toColor(argb_, DelegateColors::delegationAccent));
    p.drawEllipse(r);
    if (!chosen_)
        return;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 2.5));
    // The 2.5 wide pen straddles its path. That path lies 1.5 + 0.25 = 1.75 inside the widget, so
    // the ring ends 0.5 short of the edge and is not cut off.
    p.drawEllipse(r.adjusted(0.25, 0.25, -0.25, -0.25));
    QPainterPath tick;
    const QPointF c = r.center();
    tick.moveTo(c + QPointF(-7, 0));
    tick.lineTo(c + QPointF(-2, 5));
    tick.lineTo(c + QPointF(7, -5));
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
}

DelegateEditorDialog::DelegateEditorDialog(const std::optional<DelegateData>& delegate, QWidget* parent)
    : QDialog(parent), delegate_(delegate), color_(delegate ? delegate->color : std::nullopt)
{
    const bool editing = delegate.has_value();
    setMinimumWidth(400);
    QVBoxLayout* column
        = addDialogFrame(this, editing ? QStringLiteral("Delegierten bearbeiten") : QStringLiteral("Delegierten anlegen"));

    auto* nameLabel = new QLabel(QStringLiteral("Name *"), this);
    column->addWidget(nameLabel);
    name_ = new QLineEdit(editing ? delegate->name : QString(), this);
    name_->setObjectName(QStringLiteral("name"));
    name_->setAccessibleName(QStringLiteral("Name *"));
    nameLabel->setBuddy(name_);
    column->addWidget(name_);

    auto* notesLabel = new QLabel(QStringLiteral("Notiz (optional)"), this);
    column->addWidget(notesLabel);
    notes_ = new QPlainTextEdit(editing ? delegate->notes.value_or(QString()) : QString(), this);
    notes_->setObjectName(QStringLiteral("notes"));
    notes_->setAccessibleName(QStringLiteral("Notiz (optional)"));
    notes_->setTabChangesFocus(true);
    const int line = notes_->fontMetrics().lineSpacing();
    notes_->setFixedHeight(2 * line + 16);
    column->addWidget(notes_);

    auto* colourLabel = new QLabel(QStringLiteral("Farbe"), this);
    QFont semiBold = colourLabel->font();
    semiBold.setWeight(QFont::DemiBold);
    colourLabel->setFont(semiBold);
    column->addWidget(colourLabel);
    auto* swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(8);
    for (qint64 argb : DelegateColors::palette()) {
        auto* swatch = new ColorSwatch(argb, this);
        // An empty color_ equals no palette entry, so a new delegate starts without a tick. A
        // stored colour outside the palette shows no tick either, yet chosenColor() still returns
        // it until a swatch is picked.
        swatch->setChosen(color_ == argb);
        // Ticked by a click, a key or an assistive tool alike.
        connect(swatch, &QAbstractButton::toggled, this, [this, argb](bool on) {
            // The swatch that loses its tick raises toggled too, with false, and must not choose
            // its colour.
            if (on)
                choose(argb);
        });
        swatchRow->addWidget(swatch);
        swatches_.append(swatch);
    }
    swatchRow->addStretch(1);
    column->addLayout(swatchRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setProperty("variant", QStringLiteral("text"));
    cancel_->setAutoDefault(false);
    confirm_ = new QPushButton(editing ? QStringLiteral("Speichern") : QStringLiteral("Anlegen"), this);
    confirm_->setObjectName(QStringLiteral("confirm"));
    confirm_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #00796B; color: white; border: none; border-radius: 8px;"
                       " padding: 8px 20px; }"));
    confirm_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &DelegateEditorDialog::saveRequested);
    // Focus moves once the event loop runs again, after the caller has had a chance to show the
    // dialog.
    QTimer::singleShot(0, name_, qOverload<>(&QWidget::setFocus));
}

QString DelegateEditorDialog::nameText() const
{
    return name_->text();
}

QString DelegateEditorDialog::notesText() const
{
    return notes_->toPlainText();
}

void DelegateEditorDialog::choose(qint64 argb)
{
    color_ = argb;
    for (auto* s : swatches_)
        s->setChosen(s->argb() == argb);
}

} // namespace velun
