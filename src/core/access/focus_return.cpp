#include "core/access/focus_return.h"

#include "core/widgets/application_filter.h"
#include "core/access/focus_keys.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace velun {

namespace {

constexpr const char* kFocusKeyProperty = "velunFocusKey";

// The nearest widget from `w` up to its window that carries a focus key.
QWidget* keyedAround(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (!w->property(kFocusKeyProperty).toString().isEmpty())
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool canTakeFocus(const QWidget* w)
{
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

// The control Tab reaches first in `window`: where the keyboard lands when a window becomes
// active without the control it had.
QWidget* firstStop(QWidget* window)
{
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (canTakeFocus(w) && (w->focusPolicy() & Qt::TabFocus) && w->window() == window)
            return w;
    }
    return nullptr;
}

class FocusReturn : public QObject {
public:
    explicit FocusReturn(QObject* parent)
        : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, &FocusReturn::focusChanged);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (watched->isWidgetType())
                focusCameIn(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
            break;
        case QEvent::EnabledChange:
        case QEvent::Show:
            if (!handed_.isEmpty() && watched->isWidgetType())
                cameBack(static_cast<QWidget*>(watched));
            if (event->type() == QEvent::Show && !awaited_.isEmpty() && watched->isWidgetType())
                shown(static_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A control that passed the focus on because it went out of use, and where the focus went.
    struct Handed {
        QPointer<QWidget> from;
        QPointer<QWidget> to;
    };
    // The keyed control that holds (or last held) the focus of a window.
    struct Keyed {
        QPointer<QWidget> widget;
        QMetaObject::Connection gone;
    };

    void focusChanged(QWidget* old, QWidget* now)
    {
        if (!old || old == now || (old->isEnabled() && old->isVisible()))
            return;
        if (now && now->window() != old->window())
            return;
        handed_.erase(std::remove_if(handed_.begin(), handed_.end(),
                          [old](const Handed& h) { return !h.from || h.from == old; }),
            handed_.end());
        handed_.append(Handed { old, now });
    }

    void cameBack(QWidget* w)
    {
        if (!w->isEnabled() || !w->isVisible())
            return;
        for (qsizetype i = 0; i < handed_.size(); ++i) {
            const Handed h = handed_[i];
            if (h.from != w)
                continue;
            handed_.removeAt(i);
            // Once this change is over: a control enabled before its screen is laid out again
            // may not be shown yet.
            QTimer::singleShot(0, this, [h] {
                QWidget* window = h.from ? h.from->window() : nullptr;
                if (!window || !canTakeFocus(h.from))
                    return;
                QWidget* now = window->focusWidget();
                if (!now || now == h.to)
                    h.from->setFocus(Qt::OtherFocusReason);
            });
            return;
        }
    }

    void focusCameIn(QWidget* w, Qt::FocusReason reason)
    {
        ++serial_;
        lastIn_ = w;
        lastReason_ = reason;
        QWidget* window = w->window();
        if (!awaited_.isEmpty())
            settleAwaited(window, w, reason);
        follow(window, keyedAround(w));
    }

    // Remembers `keyed` (or nothing) as the keyed control that holds the focus of `window`.
    void follow(QWidget* window, QWidget* keyed)
    {
        const auto it = keyed_.find(window);
        if (it != keyed_.end() && it->widget == keyed)
            return;
        if (it != keyed_.end()) {
            QObject::disconnect(it->gone);
            keyed_.erase(it);
        }
        if (!keyed)
            return;
        Keyed& held = keyed_[window];
        held.widget = keyed;
        const QString key = keyed->property(kFocusKeyProperty).toString();
        held.gone = connect(keyed, &QObject::destroyed, this,
            [this, window = QPointer<QWidget>(window), key] { keyedGone(window, key); });
    }

    void keyedGone(const QPointer<QWidget>& window, const QString& key)
    {
        if (!window)
            return;
        keyed_.remove(window.data());
        const quint64 since = serial_;
        // The screen builds anew within this turn of the event loop; the new control is there
        // after it.
        QTimer::singleShot(0, this, [this, window, key, since] {
            if (!window)
                return;
            QWidget* now = window->focusWidget();
            // Nowhere, or where it lands as the window becomes active again without the lost
            // control: its first control.
            const bool movedSince = serial_ > since;
            const bool fallback = !now
                || (movedSince && now == lastIn_ && (lastReason_ == Qt::ActiveWindowFocusReason || now == firstStop(window)));
            if (!fallback)
                return;
            if (QWidget* target = widgetWithFocusKey(window, key); canTakeFocus(target))
                giveTo(window, target);
            else
                // Built later (the screen loads first): the control takes the focus when it
                // shows, or when the window comes back to the keyboard.
                awaited_.append(Awaited { window, key, {} });
        });
    }

    // In a window beneath a dialog this only marks the control the window gives the keyboard
    // to when it is active again; it is followed from there, as the screen may build once more.
    void giveTo(QWidget* window, QWidget* target)
    {
        target->setFocus(Qt::OtherFocusReason);
        follow(window, keyedAround(target));
    }

    // The focus came to `w` while a lost keyed control is awaited in `window`: landing there as
    // the window comes back, it goes on to the new control (now, or when that shows); moved by the
    // user or the screen, the wish is over.
    void settleAwaited(QWidget* window, QWidget* w, Qt::FocusReason reason)
    {
        for (qsizetype i = awaited_.size() - 1; i >= 0; --i) {
            Awaited& a = awaited_[i];
            if (a.window && a.window != window)
                continue;
            if (!a.window || reason != Qt::ActiveWindowFocusReason) {
                awaited_.removeAt(i);
                continue;
            }
            a.landed = w;
            QTimer::singleShot(0, this, [this, window = a.window, key = a.key, w = QPointer<QWidget>(w)] {
                QWidget* target = window ? widgetWithFocusKey(window, key) : nullptr;
                if (canTakeFocus(target) && window->focusWidget() == w)
                    takeAwaited(window, target);
            });
        }
    }

    void takeAwaited(QWidget* window, QWidget* target)
    {
        const QString key = target->property(kFocusKeyProperty).toString();
        awaited_.erase(std::remove_if(awaited_.begin(), awaited_.end(),
                           [window, &key](const Awaited& a) { return !a.window || (a.window == window && a.key == key); }),
            awaited_.end());
        giveTo(window, target);
    }

    void shown(QWidget* w)
    {
        const QString key = w->property(kFocusKeyProperty).toString();
        if (key.isEmpty())
            return;
        QWidget* window = w->window();
        for (const Awaited& a : std::as_const(awaited_)) {
            if (a.window != window || a.key != key)
                continue;
            QWidget* now = window->focusWidget();
            if ((!now || now == a.landed) && canTakeFocus(w))
                takeAwaited(window, w);
            return;
        }
    }

    // A keyed control lost in a build whose successor is not there yet.
    struct Awaited {
        QPointer<QWidget> window;
        QString key;
        // Where the focus landed as the window came back meanwhile.
        QPointer<QWidget> landed;
    };

    QList<Handed> handed_;
    QList<Awaited> awaited_;
    QHash<QWidget*, Keyed> keyed_;
    QPointer<QWidget> lastIn_;
    Qt::FocusReason lastReason_ = Qt::OtherFocusReason;
    quint64 serial_ = 0;
};

} // namespace

void installFocusReturn(QCoreApplication* app)
{
    installApplicationFilterOnce<FocusReturn>(app, "velunFocusReturn");
}

} // namespace velun
