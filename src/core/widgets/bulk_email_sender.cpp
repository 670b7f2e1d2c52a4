/*
 * Sends one mail to many recipients by one of two routes. If the link stays within the limit, a
 * draft opens with the addresses in it; otherwise they are copied, a dialog asks, and a yes opens
 * a draft without them. The steps are chained as futures, so the function returns before the user
 * has answered. The screen may be closed meanwhile, so later steps hold it through a QPointer and
 * test it before they show a message. Both routes end in the same failure handler.
 */
#include "core/widgets/bulk_email_sender.h"

#include "core/errors/app_exception.h"
#include "core/theme/app_theme.h"
#include "core/utils/bulk_email_utils.h"
#include "core/utils/url_launcher_utils.h"
#include "core/widgets/email_draft.h"
#include "core/widgets/snack_bar_utils.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace velun {

namespace {

// The context for the continuations: they run in the application object's thread and do not depend
// on a screen or dialog that may be deleted first.
QObject* uiThread()
{
    return QCoreApplication::instance();
}

// Asks whether to open the draft; true for "Mail öffnen", false for "Abbrechen" or dismissal.
QFuture<bool> confirmClipboardRoute(QWidget* context, int count)
{
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("bulkEmailClipboardDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString title = QStringLiteral("%1 Empfänger").arg(count);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("title"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(AppTheme::textPoints(18));
    heading->setFont(f);
    layout->addWidget(heading);
    auto* text = new QLabel(QStringLiteral("Die Empfängerliste ist zu lang, um sie direkt in den Entwurf zu übernehmen.\n\n"
                                           "Alle %1 Adressen wurden in die Zwischenablage kopiert. Tippe im geöffneten "
                                           "Entwurf in das BCC-Feld und füge sie dort ein (Einfügen / Paste).")
                                .arg(count),
                            dialog);
    text->setObjectName(QStringLiteral("text"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    QPushButton* open = buttons->addButton(QStringLiteral("Mail öffnen"), QDialogButtonBox::AcceptRole);
    open->setDefault(true);
    QFont bold = open->font();
    bold.setBold(true);
    open->setFont(bold);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // Both handlers below need the promise, and a QPromise can't be copied, so they share it.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto answer = [promise](bool yes) {
        // Only the first answer counts. After a yes the dialog is deleted on close, and the no
        // sent by its destruction is dropped here.
        if (promise->future().isFinished())
            return;
        promise->addResult(yes);
        promise->finish();
    };
    // The usual way to an answer. The connection after it covers a dialog destroyed without
    // finishing, so the future still ends; its receiver is the application, as the dialog is gone
    // by then.
    QObject::connect(dialog, &QDialog::finished, dialog, [answer](int r) { answer(r == QDialog::Accepted); });
    // A turn later: destroyed with its screen, the screen is half gone at that moment.
    QObject::connect(dialog, &QObject::destroyed, uiThread(), [answer] { answer(false); }, Qt::QueuedConnection);
    // open() returns at once, so the caller gets a future that is still pending.
    dialog->open();
    return promise->future();
}

} // namespace

QFuture<void> sendBulkEmail(QWidget* context, const QStringList& addresses, const QString& subject,
                            const std::optional<QString>& body)
{
    QPointer<QWidget> screen(context);
    if (addresses.isEmpty()) {
        SnackBarUtils::showWarningSnackBar(context, QStringLiteral("Keine Email-Adressen gefunden"));
        return QtFuture::makeReadyFuture();
    }

    QFuture<void> done;
    if (mailtoExceedsLimit(addresses, body, subject)) {
        // Copied before the question is asked, because the dialog's text already says that the
        // addresses are on the clipboard.
        QGuiApplication::clipboard()->setText(addresses.join(bulkEmailSeparator(true)));
        if (!screen)
            return QtFuture::makeReadyFuture();
        const int count = int(addresses.size());
        // The continuation returns a future itself; unwrap() flattens the two levels, so `done`
        // finishes only when the draft step has, not when the dialog closes.
        done = confirmClipboardRoute(context, count)
                   .then(uiThread(),
                         [screen, subject, body, count](bool yes) -> QFuture<void> {
                             if (!yes)
                                 return QtFuture::makeReadyFuture(); // the addresses stay on the clipboard
                             const QString stillCopied
                                 = QStringLiteral(" Die %1 Adressen sind noch in der Zwischenablage.").arg(count);
                             // No BCC list is passed, since its length is why this route was
                             // taken; the user pastes it.
                             return openEmailDraft(screen, QString(), subject, body, std::nullopt, stillCopied)
                                 .then(uiThread(), [screen](bool opened) {
                                     // The hint to paste makes sense only with a draft open, and
                                     // needs a screen to appear on.
                                     if (opened && screen)
                                         SnackBarUtils::showSuccessSnackBar(
                                             screen, QStringLiteral("Adressen kopiert – ins BCC-Feld einfügen"));
                                 });
                         })
                   .unwrap();
    } else {
        // The empty step turns the bool future into a void one, so both routes fit `done`.
        done = openEmailDraft(context, QString(), subject, body, addresses).then(uiThread(), [](bool) {});
    }
    // An exception from an earlier step skips the steps in between and arrives here. Once handled,
    // the returned future ends normally, so a caller does not see the failure. With the screen
    // gone, nothing is shown.
    return done.onFailed(uiThread(), [screen](const std::exception& e) {
        if (screen)
            SnackBarUtils::showErrorSnackBar(screen, QStringLiteral("Fehler: ") + errorText(e));
    });
}

} // namespace velun
