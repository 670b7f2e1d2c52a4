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
    // The box draws what this element decides; its own toggling is taken over.
    box_->installEventFilter(this);
    row->addWidget(box_);
    label_ = new QLabel(label, this);
    label_->setTextFormat(Qt::PlainText);
    label_->installEventFilter(this);
    row->addWidget(label_);
    blocked_ = new QLabel(this);
    blocked_->setPixmap(symbolIcon(Symbol::Blocked, QColor(0x9E, 0x9E, 0x9E)).pixmap(14, 14));
    row->addWidget(blocked_);
    row->addStretch(1);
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

void LabeledCheckbox::toggle()
{
    if (!enabled_)
        return;
    value_ = !value_;
    refresh();
    if (onChanged_)
        onChanged_(value_);
    Q_EMIT valueChanged(value_);
}

void LabeledCheckbox::refresh()
{
    box_->setEnabled(enabled_);
    box_->setChecked(value_ && enabled_);
    QFont f = label_->font();
    f.setItalic(!enabled_ && mark_);
    label_->setFont(f);
    label_->setStyleSheet(enabled_ ? QString() : QStringLiteral("color: #9E9E9E;"));
    label_->setCursor(enabled_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    blocked_->setVisible(!enabled_ && mark_);
}

bool LabeledCheckbox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == box_ || watched == label_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                toggle();
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (watched == box_ && key == Qt::Key_Space) {
                toggle();
                return true;
            }
            break;
        }
        case QEvent::KeyRelease:
            if (watched == box_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
                return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velun
