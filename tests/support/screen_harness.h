#pragma once

// For screen tests: a shown window with the navigator and the message host, and a container
// of state cells over a fresh database file. Header-only, so only the screen test programs
// (which link the whole library) compile it.

#include "core/state/providers.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"
#include "data/database/app_database.h"
#include "domain/providers/database_provider.h"
#include "test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDeadlineTimer>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace velun::test {

class ScreenHarness {
public:
    explicit ScreenHarness(const QString& name, QSize size = {1280, 800})
    {
        const QString path = freshDir(name) + QStringLiteral("/harnwick_manager.sqlite");
        container_ = std::make_unique<ProviderContainer>();
        container_->overrideWith(databaseProvider, [path](Ref& ref) {
            auto db = std::make_shared<AppDatabase>(path);
            ref.onDispose([db] { db->close(); });
            return db;
        });
        window_ = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        home_ = new QWidget;
        navigator_ = new Navigator(home_, window_.get());
        column->addWidget(navigator_);
        host_ = new SnackBarHost(window_.get());
        window_->resize(size);
        window_->show();
        (void)QTest::qWaitForWindowExposed(window_.get());
    }

    ~ScreenHarness()
    {
        // Open dialogs and screens go before the store closes.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != window_.get() && w->isVisible())
                w->close();
        }
        window_.reset();
        QApplication::processEvents();
        container_->dispose();
    }

    ProviderContainer& container() { return *container_; }
    std::shared_ptr<AppDatabase> database() { return container_->read(databaseProvider); }
    Navigator* navigator() { return navigator_; }
    QWidget* home() { return home_; }
    QWidget* window() { return window_.get(); }

    template <class S>
    S* push(S* screen)
    {
        results_.append(navigator_->push(screen));
        QApplication::processEvents();
        return screen;
    }
    // What the screens pushed by push() handed back, in push order.
    const QList<QFuture<QVariant>>& results() const { return results_; }

    // Every message shown so far, in order (each is taken off the screen once read), on the
    // window or on whichever sheet or dialog stood above it.
    QStringList messages()
    {
        QList<SnackBarHost*> hosts { host_ };
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != window_.get())
                hosts += w->findChildren<SnackBarHost*>();
        }
        for (SnackBarHost* host : hosts) {
            while (host->isShowing()) {
                seen_.append(host->current().text);
                host->dismissCurrent();
            }
        }
        return seen_;
    }
    bool waitForMessage(const QString& text, int timeoutMs = 10000)
    {
        return processEventsUntil([&] { return messages().contains(text); }, timeoutMs);
    }
    // Lets queued work run for a moment (for checks that something did not happen).
    static void settle(int ms = 100)
    {
        processEventsUntil([] { return false; }, ms);
    }

    // The first shown dialog of type D (searched among all windows).
    template <class D>
    static D* waitForDialog(int timeoutMs = 10000)
    {
        D* found = nullptr;
        processEventsUntil(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) {
                        found = d;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }
    template <class D>
    static bool noDialog()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<D*>(w) && w->isVisible())
                return false;
        }
        return true;
    }

private:
    std::unique_ptr<ProviderContainer> container_;
    std::unique_ptr<QWidget> window_;
    QWidget* home_;
    Navigator* navigator_;
    SnackBarHost* host_;
    QList<QFuture<QVariant>> results_;
    QStringList seen_;
};

// A signature as the store keeps it: the Base64 text of a black PNG of the given size.
inline QString pngBase64(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Answers the next modal dialog or popup that runs its own event loop (exec()), as a user
// would: `act` runs on it again and again until it is gone, since on a slow machine one answer
// can come before the dialog is ready for it. Only the first one found is answered, never a
// later one. After `attempts` answers the test fails and the dialog is closed, so a test never
// waits for ever; one that never opens is given up after `openWithinMs`.
inline void keepAnswering(const std::function<QWidget*()>& find, const std::function<void(QWidget*)>& act,
                          const QString& what, int attempts = 100, int openWithinMs = 30000)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(50);
    auto answered = std::make_shared<QPointer<QWidget>>();
    auto tries = std::make_shared<int>(0);
    auto waited = std::make_shared<QDeadlineTimer>(openWithinMs);
    auto done = [poll] {
        poll->stop();
        poll->deleteLater();
    };
    QObject::connect(poll, &QTimer::timeout, [=] {
        QWidget* w = *tries > 0 ? answered->data() : find();
        if (!w || !w->isVisible()) {
            if (*tries > 0) {
                done();
            } else if (waited->hasExpired()) {
                ADD_FAILURE() << qPrintable(what) << ": did not open";
                done();
            }
            return;
        }
        *answered = w;
        if (++*tries > attempts) {
            ADD_FAILURE() << qPrintable(what) << ": still open after " << attempts << " answers";
            done();
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
            return;
        }
        act(w);
    });
    poll->start();
}

// Lets a screen or dialog read its cells until no progress indicator is left on it.
inline void waitUntilLoaded(QWidget* screen)
{
    processEventsUntil([&] {
        const QList<CircularProgressIndicator*> spinners = screen->findChildren<CircularProgressIndicator*>();
        return std::none_of(spinners.cbegin(), spinners.cend(), [](QWidget* w) { return w->isVisible(); });
    });
    QApplication::processEvents();
}

// The first visible top-level widget of type W.
template <class W>
W* shownTopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<W*>(w); found && found->isVisible())
            return found;
    }
    return nullptr;
}

} // namespace velun::test
