/*
 * A row that acts as one check box, and the switch painted at its end. The row turns clicks, Space
 * and the actions of assistive tools into a click() on the inner switch, which holds the checked
 * state. The switch's toggled signal comes back to the row, which emits its own and then tells
 * assistive tools; setChecked() takes the same way when it changes the state. The last state told
 * is remembered, so that a call without news stays silent.
 */
#include "core/widgets/switch_tile.h"

#include "core/access/accessible_interfaces.h"
#include "core/theme/app_theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace velun {

namespace {

class SwitchTileAccessible : public QAccessibleWidget {
public:
    explicit SwitchTileAccessible(SwitchTile* tile) : QAccessibleWidget(tile, QAccessible::CheckBox) { }

    SwitchTile* tile() const { return static_cast<SwitchTile*>(widget()); }

    // One check box, as it is one control: the switch and the labels inside are what it is
    // made of, not a second box and texts of their own.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        // A name or description set on the widget itself wins; the labels only fill in where the
        // base class has none.
        if (s.isEmpty() && t == QAccessible::Name)
            s = tile()->titleLabel()->text();
        if (s.isEmpty() && t == QAccessible::Description)
            s = tile()->subtitleLabel()->text();
        return s;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = tile()->isChecked();
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Not offered on a disabled tile, whose switch would ignore the click.
        if (tile()->isEnabled())
            names.prepend(toggleAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        // Both actions end in click(), the way the mouse and Space take, so the same handlers run.
        if (action == toggleAction() || action == pressAction())
            tile()->toggle()->click();
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == toggleAction())
            return { QStringLiteral("Space") };
        return QAccessibleWidget::keyBindingsForAction(action);
    }
};

QAccessibleInterface* switchTileFactory(const QString&, QObject* object)
{
    if (auto* tile = qobject_cast<SwitchTile*>(object))
        return new SwitchTileAccessible(tile);
    return nullptr;
}

} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void ToggleSwitch::setAccentColor(const QColor& color)
{
    accent_ = color;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const ThemeData& theme = AppTheme::current();
    // Looked up at each paint: without an accent of its own the switch takes the theme's colour of
    // the moment.
    const QColor accent = accent_.isValid() ? accent_ : theme.primary;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At 52 by 32 the track is 50 by 30 and r is 15. Switched on, the thumb has its centre at x =
    // 51 - 15 = 36 and a radius of 11; switched off, it sits at x = 16 with a radius of 7.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal r = track.height() / 2;
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? accent : theme.outlineVariant);
        p.drawRoundedRect(track, r, r);
        p.setBrush(theme.surface);
        p.drawEllipse(QPointF(track.right() - r, track.center().y()), r - 4, r - 4);
    } else {
        p.setPen(QPen(theme.outline, 2));
        p.setBrush(theme.surfaceVariant);
        // The 2 px pen reaches 1 px beyond its path, so a path drawn in by 1 ends at the same
        // outer edge as the filled track.
        p.drawRoundedRect(track.adjusted(1, 1, -1, -1), r - 1, r - 1);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.outline);
        p.drawEllipse(QPointF(track.left() + r, track.center().y()), r - 8, r - 8);
    }
    if (hasFocus()) {
        p.setPen(QPen(accent, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    }
}

SwitchTile::SwitchTile(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent)
{
    installAccessibleFactory(switchTileFactory);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(title, this);
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    QFont tf = title_->font();
    tf.setPointSizeF(AppTheme::textPoints(16));
    title_->setFont(tf);
    texts->addWidget(title_);
    subtitle_ = new QLabel(subtitle, this);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setWordWrap(true);
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().onSurfaceVariant.name()));
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    switch_ = new ToggleSwitch(this);
    // Part of the row, which takes the focus and shows the hand, and which assistive tools meet
    // as the one check box: the switch tells nothing of its own.
    markDecorative(switch_);
    switch_->setFocusPolicy(Qt::NoFocus);
    switch_->unsetCursor();
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    connect(switch_, &ToggleSwitch::toggled, this, [this](bool on) {
        // A handler may delete the tile; without this guard the lines after the emit would write
        // to freed memory.
        QPointer<SwitchTile> self(this);
        toggling_ = true;
        Q_EMIT toggled(on);
        if (!self)
            return;
        toggling_ = false;
        tellChecked(true);
    });
}

bool SwitchTile::isChecked() const
{
    return switch_->isChecked();
}

void SwitchTile::setChecked(bool on)
{
    switch_->setChecked(on);
    // If the switch changed, its toggled handler has told so already and this finds nothing new;
    // it speaks for a change whose signal was blocked.
    if (!toggling_)
        tellChecked(false);
}

// A toggle by the user is answered once, with the state its handlers left (a refused one stays
// off and is heard so); a change made otherwise is told when it changes what was told.
void SwitchTile::tellChecked(bool always)
{
    const bool on = isChecked();
    if (!always && on == toldChecked_)
        return;
    toldChecked_ = on;
    QAccessible::State changed;
    // Marks which part of the state changed, not its new value: a listener reads that from
    // state().
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void SwitchTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the row calls the click off. A click on the switch itself is taken by that
    // button, so it does not toggle twice.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        switch_->click();
    QWidget::mouseReleaseEvent(event);
}

void SwitchTile::keyPressEvent(QKeyEvent* event)
{
    // Repeats are left out, or holding Space down would flip the switch back and forth.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        switch_->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace velun
