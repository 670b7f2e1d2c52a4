#pragma once

#include <QDialog>
#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>

namespace velun {

// Opens `dialog` window-modally (non-blocking) and hands back its answer as a future:
// `answer(resultCode)` once it finishes, `dismissed` when it is destroyed unanswered
// (closed together with its screen). The dialog deletes itself when closed.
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
    QObject::connect(dialog, &QObject::destroyed, [settle, dismissed] { settle(dismissed); });
    dialog->open();
    return promise->future();
}

} // namespace velun
