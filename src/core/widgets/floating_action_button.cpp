#include "core/widgets/floating_action_button.h"

#include <QEvent>

namespace velun {

FloatingActionButton::FloatingActionButton(const QIcon& icon, const QString& label, QWidget* parent)
    : QPushButton(icon, label, parent)
{
    setProperty("variant", QStringLiteral("fab"));
    setIconSize(QSize(24, 24));
    setMinimumHeight(56);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    if (parent)
        parent->installEventFilter(this);
    place();
    raise();
}

bool FloatingActionButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        place();
        raise();
    }
    return QPushButton::eventFilter(watched, event);
}

void FloatingActionButton::place()
{
    if (!parentWidget())
        return;
    const QSize size = sizeHint().expandedTo(QSize(56, 56)) + QSize(24, 0);
    resize(size);
    move(parentWidget()->width() - size.width() - 16, parentWidget()->height() - size.height() - 16);
}

} // namespace velun
