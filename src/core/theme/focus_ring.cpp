#include "core/theme/focus_ring.h"

#include "core/theme/app_theme.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace velun {

namespace {

bool drawsOwnFocus(const QWidget* w)
{
    if (w->property("velunDrawsOwnFocus").toBool())
        return true;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

} // namespace

void installFocusRing()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || app->property("velunFocusRing").toBool())
        return;
    app->setProperty("velunFocusRing", true);
    // The ring lives with the window of the focused widget and is made anew when that one goes.
    auto ring = std::make_shared<QPointer<QFocusFrame>>();
    QObject::connect(app, &QApplication::focusChanged, app, [ring](QWidget*, QWidget* now) {
        QFocusFrame* frame = ring->data();
        if (!now || drawsOwnFocus(now) || now->focusPolicy() == Qt::NoFocus || now->isWindow()) {
            if (frame)
                frame->setWidget(nullptr);
            return;
        }
        if (!frame || frame->window() != now->window()) {
            if (frame)
                frame->deleteLater();
            frame = new QFocusFrame(now->window());
            frame->setObjectName(QStringLiteral("focusRing"));
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            *ring = frame;
        }
        QPalette p = frame->palette();
        p.setColor(QPalette::WindowText, AppTheme::current().primary);
        frame->setPalette(p);
        frame->setWidget(now);
    });
}

} // namespace velun
