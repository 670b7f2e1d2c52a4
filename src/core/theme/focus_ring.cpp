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

// On a coloured bar (the title bars, the headers of the list dialogs) a ring in the primary
// colour would be green on green: there it is drawn in the bar's foreground colour.
bool onColouredBar(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (p->objectName() == QLatin1String("appBar") || p->property("velunColouredBar").toBool())
            return true;
    }
    return false;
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
        p.setColor(QPalette::WindowText,
            onColouredBar(now) ? AppTheme::current().appBarForeground : AppTheme::current().primary);
        frame->setPalette(p);
        frame->setWidget(now);
    });
}

} // namespace velun
