/*
 * Each action here is one chain of futures. The phone fields are boiled down to a list of numbers,
 * one number is settled on, a launcher is handed that number, and its bool answer decides whether
 * an error snack bar appears. Calls build this chain themselves, while the two ways of messaging
 * share one helper and differ only in the title and the function that opens the link. The steps
 * after the pick run with the application object as context and hold the screen through a
 * QPointer, because it can be destroyed while a dialog or launcher is still pending.
 */
#include "core/widgets/phone_action_utils.h"

#include "core/errors/app_exception.h"
#include "core/utils/phone_number_utils.h"
#include "core/utils/url_launcher_utils.h"
#include "core/widgets/number_choice_dialog.h"
#include "core/widgets/snack_bar_utils.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QWidget>
#include <functional>
#include <memory>

namespace velun {

namespace {

// Continuations run on the user-interface thread whatever thread the launcher answers on.
QObject* uiThread()
{
    return QCoreApplication::instance();
}

// Reports what went wrong on the screen, if it is still there.
QFuture<void> reportFailure(QFuture<void> f, QPointer<QWidget> screen)
{
    // Handles exceptions derived from std::exception, whichever earlier step threw them. The
    // returned future then finishes normally, so a caller waiting on it does not see the error
    // again. Without the screen the error is swallowed silently.
    return f.onFailed(uiThread(), [screen](const std::exception& e) {
        if (screen)
            SnackBarUtils::showErrorSnackBar(screen, QStringLiteral("Fehler: ") + errorText(e));
    });
}

} // namespace

QFuture<std::optional<QString>> PhoneActionUtils::pickNumber(QWidget* context,
                                                             const QList<std::optional<QString>>& phoneFields,
                                                             const QString& title)
{
    const QStringList numbers = collectPhoneNumbers(phoneFields);
    if (numbers.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<QString>{});
    // Checked before `context`, so a single number is returned even without a screen; only the
    // choice between several needs one.
    if (numbers.size() == 1)
        return QtFuture::makeReadyFuture(std::optional<QString>{numbers.first()});
    if (!context)
        return QtFuture::makeReadyFuture(std::optional<QString>{});

    // Shared, because both connections below need the promise and outlive this function. The last
    // lambda to go releases it.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    auto* dialog = new NumberChoiceDialog(title, numbers, context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto answer = [promise](std::optional<QString> number) {
        // A normal close answers twice: first from `finished`, then from `destroyed` once
        // WA_DeleteOnClose has deleted the dialog. The first answer stands, so a chosen number is
        // not overwritten by the later nullopt.
        if (promise->future().isFinished())
            return;
        promise->addResult(number);
        promise->finish();
    };
    // Here the dialog still exists, so `chosen()` can be read; the `destroyed` handler must not
    // touch it and therefore answers with nothing.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int) { answer(dialog->chosen()); });
    // Closed together with its screen: nothing was chosen. Said a turn later, when the screen,
    // half gone at that moment, is gone for good.
    QObject::connect(dialog, &QObject::destroyed, uiThread(), [answer] { answer(std::nullopt); },
                     Qt::QueuedConnection);
    // Returns at once instead of blocking in a nested event loop; the answer comes through the
    // future.
    dialog->open();
    return promise->future();
}

QFuture<void> PhoneActionUtils::call(QWidget* context, const QList<std::optional<QString>>& phoneFields)
{
    QPointer<QWidget> screen(context);
    auto done = pickNumber(context, phoneFields, QStringLiteral("Nummer anrufen"))
                    .then(uiThread(), [screen](std::optional<QString> number) -> QFuture<void> {
                        // No number means there was none or the choice was dismissed. That ends
                        // the action quietly and is not an error.
                        if (!number)
                            return QtFuture::makeReadyFuture();
                        // The number is copied into `n` because the inner step runs after this
                        // lambda has returned and its argument is gone.
                        return UrlLauncherUtils::makePhoneCall(*number).then(
                            uiThread(), [screen, n = *number](bool opened) {
                                if (!opened && screen)
                                    SnackBarUtils::showErrorSnackBar(
                                        screen, QStringLiteral("Anruf nicht möglich (kein Telefon-Programm). Nummer: ") + n);
                            });
                    })
                    .unwrap();
    // `done` is already unwrapped from a future within a future, so a failure of the launcher
    // reaches this handler just like one from the pick.
    return reportFailure(done, screen);
}

QString PhoneActionUtils::messageNotOpenedText(const QString& number)
{
    return QStringLiteral("Nachricht nicht möglich (kein Nachrichten-Programm). Nummer: ") + number;
}

namespace {

// Sends with `open` to the picked number; when no program took the link, says so with the number
// as written, so that it can be typed elsewhere.
QFuture<void> messagePicked(QWidget* context, const QList<std::optional<QString>>& phoneFields, const QString& title,
                            std::function<QFuture<bool>(const QString&)> open)
{
    QPointer<QWidget> screen(context);
    auto done = PhoneActionUtils::pickNumber(context, phoneFields, title)
                    .then(uiThread(), [screen, open](std::optional<QString> number) -> QFuture<void> {
                        if (!number)
                            return QtFuture::makeReadyFuture();
                        // `opened` being false is an ordinary answer and gets its own text; a
                        // thrown error skips this step and goes to reportFailure.
                        return open(*number).then(uiThread(), [screen, n = *number](bool opened) {
                            if (!opened && screen)
                                SnackBarUtils::showErrorSnackBar(screen, PhoneActionUtils::messageNotOpenedText(n));
                        });
                    })
                    .unwrap();
    return reportFailure(done, screen);
}

} // namespace

QFuture<void> PhoneActionUtils::message(QWidget* context, const QList<std::optional<QString>>& phoneFields,
                                        const QString& messengerId, const std::optional<QString>& messageText)
{
    return messagePicked(context, phoneFields, QStringLiteral("Nummer für Nachricht"),
                         [messengerId, messageText](const QString& number) {
                             // Runs only after a number was picked, so the messenger id and text
                             // are captured by value rather than by reference to the caller's
                             // arguments.
                             return UrlLauncherUtils::sendMessage(messengerId, number, messageText);
                         });
}

QFuture<void> PhoneActionUtils::whatsApp(QWidget* context, const QList<std::optional<QString>>& phoneFields,
                                         const std::optional<QString>& text)
{
    return messagePicked(context, phoneFields, QStringLiteral("Nummer für WhatsApp"),
                         [text](const QString& number) { return UrlLauncherUtils::openWhatsApp(text, number); });
}

} // namespace velun
