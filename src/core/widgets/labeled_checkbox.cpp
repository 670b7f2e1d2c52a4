/*
 * Keeps one value behind a check box and its clickable label. User input on either reaches
 * boxToggled() through the box's toggled signal; it stores the value, redraws and then notifies.
 * setValue() and setAvailable() go straight to refresh(), which blocks the box's signals, so
 * changes made by code notify nobody.
 */
#include "core/widgets/labeled_checkbox.h"

#include "core/theme/app_theme.h"
#include "core/widgets/symbol_icon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace velun {

LabeledCheckbox::LabeledCheckbox(const QString& label, bool value, std::function<void(bool)> onChanged, bool enabled,
                                 bool markWhenUnavailable, QWidget* parent)
    : QWidget(parent), value_(value), enabled_(enabled), mark_(markWhenUnavailable), onChanged_(std::move(onChanged))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(6);
    box_ = new QCheckBox(this);
    row->addWidget(box_);
    connect(box_, &QCheckBox::toggled, this, &LabeledCheckbox::boxToggled);
    label_ = new QLabel(label, this);
    label_->setTextFormat(Qt::PlainText);
    label_->setBuddy(box_);
    // A tap on the label ticks the box, as on the box itself.
    label_->installEventFilter(this);
    row->addWidget(label_);
    blocked_ = new QLabel(this);
    blocked_->setPixmap(symbolIcon(Symbol::Blocked, AppTheme::current().mutedText).pixmap(14, 14));
    row->addWidget(blocked_);
    row->addStretch(1);
    setFocusProxy(box_);
    refresh();
}

void LabeledCheckbox::setValue(bool value)
{
    value_ = value;
    refresh();
}

void LabeledCheckbox::setAvailable(bool enabled)
{
    enabled_ = enabled;
    refresh();
}

void LabeledCheckbox::boxToggled(bool on)
{
    if (!enabled_ || on == value_)
        return;
    // Stored and shown before the callback runs, so the callback reads the new value. If it calls
    // setValue() itself, the signal below carries that later value.
    value_ = on;
    refresh();
    if (onChanged_)
        onChanged_(value_);
    Q_EMIT valueChanged(value_);
}

// Derives the whole look from value_, enabled_ and mark_, and never alters them. With true,
// disabled and marked the box is empty, yet value_ stays true, so setAvailable(true) brings the
// tick back.
void LabeledCheckbox::refresh()
{
    {
        // Showing the value is no change of it.
        const QSignalBlocker block(box_);
        box_->setEnabled(enabled_);
        // A fixed choice (disabled, not marked unavailable) shows its value; an unavailable
        // one shows none.
        box_->setChecked(value_ && (enabled_ || !mark_));
    }
    QFont f = label_->font();
    f.setItalic(!enabled_ && mark_);
    label_->setFont(f);
    label_->setStyleSheet(enabled_ ? QString() : QStringLiteral("color: %1;").arg(AppTheme::current().mutedText.name()));
    label_->setCursor(enabled_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    blocked_->setVisible(!enabled_ && mark_);
}

bool LabeledCheckbox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == label_) {
        switch (event->type()) {
        // Consumed so that neither the label nor its parent acts on them; only the release counts.
        // A double click has two releases and so toggles twice.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonRelease:
            // Toggling the box, not value_, sends the click down the same path as a click on the
            // box.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && enabled_)
                box_->toggle();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velun
