/*
 * Asks the launcher for a mail draft and turns its outcome into a bool, with an error message on
 * the context widget when the draft did not open. An answer of false, a failed mail program and
 * other std::exception failures each have their own step in the chain, and all three end as false.
 */
#include "core/widgets/email_draft.h"

#include "core/errors/app_exception.h"
#include "core/utils/url_launcher_utils.h"
#include "core/widgets/snack_bar_utils.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace velun {

QString emailNotOpenedText(const QString& recipient, bool programFailed)
{
    QString text = programFailed
        ? QStringLiteral("E-Mail nicht möglich (das E-Mail-Programm konnte den Entwurf nicht öffnen).")
        : QStringLiteral("E-Mail nicht möglich (kein E-Mail-Programm).");
    // A comma means several recipients; with those, or with none, no address is added.
    if (!recipient.isEmpty() && !recipient.contains(u','))
        text += QStringLiteral(" Adresse: ") + recipient;
    return text;
}

QFuture<bool> openEmailDraft(QWidget* context, const QString& recipient, const std::optional<QString>& subject,
                             const std::optional<QString>& body, const std::optional<QStringList>& bcc,
                             const QString& addendum)
{
    // The widget may be destroyed before the answer comes; then the message is dropped, but the
    // future still gets its result.
    QPointer<QWidget> screen(context);
    // Continuations run on the user-interface thread whatever thread the launcher answers on.
    QObject* ui = QCoreApplication::instance();
    return UrlLauncherUtils::sendEmail(recipient, subject, body, bcc)
        .then(ui,
              [screen, recipient, addendum](bool opened) {
                  if (!opened && screen)
                      SnackBarUtils::showErrorSnackBar(screen, emailNotOpenedText(recipient) + addendum);
                  return opened;
              })
        .onFailed(ui,
              [screen, recipient, addendum](const EmailProgramFailed&) {
                  if (screen)
                      SnackBarUtils::showErrorSnackBar(screen, emailNotOpenedText(recipient, true) + addendum);
                  // Returning a value ends the failure here, so the handler below does not show a
                  // second message.
                  return false;
              })
        .onFailed(ui, [screen](const std::exception& e) {
            if (screen)
                SnackBarUtils::showErrorSnackBar(screen, QStringLiteral("Fehler: ") + errorText(e));
            return false;
        });
}

} // namespace velun
