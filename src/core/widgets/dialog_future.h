#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>

namespace velun {

// Opens `dialog` window-modally (non-blocking) and hands back its answer as a future:
// `answer(resultCode)` once it finishes, `dismissed` when it is destroyed unanswered
// (closed together with its screen). The dialog deletes itself when closed.
//
// A dialog destroyed unanswered is destroyed with its screen, which is then half gone itself:
// `dismissed` comes a turn of the event loop later, when the screen is gone for good and its
// continuations are dropped; when the program ends (no turn comes) it never comes.
template <class T>
QFuture<T> dialogFuture(QDialog* dialog, std::function<T(int)> answer, T dismissed)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    auto settle = [promise](T value) {
        if (promise->future().isFinished())
            return;
        promise->addResult(std::move(value));
        promise->finish();
    };
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [settle, answer = std::move(answer)](int code) { settle(answer(code)); });
    QObject::connect(dialog, &QObject::destroyed, QCoreApplication::instance(),
                     [settle, dismissed] { settle(dismissed); }, Qt::QueuedConnection);
    dialog->open();
    return promise->future();
}

} // namespace velun
