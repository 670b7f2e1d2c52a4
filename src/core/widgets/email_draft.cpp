#include "core/widgets/email_draft.h"

#include "core/errors/app_exception.h"
#include "core/utils/url_launcher_utils.h"
#include "core/widgets/snack_bar_utils.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace velun {

QString emailNotOpenedText(const QString& recipient)
{
    QString text = QStringLiteral("E-Mail nicht möglich (kein E-Mail-Programm).");
    if (!recipient.isEmpty() && !recipient.contains(u','))
        text += QStringLiteral(" Adresse: ") + recipient;
    return text;
}

QFuture<bool> openEmailDraft(QWidget* context, const QString& recipient, const std::optional<QString>& subject,
                             const std::optional<QString>& body, const std::optional<QStringList>& bcc,
                             const QString& notOpened)
{
    QPointer<QWidget> screen(context);
    const QString message = notOpened.isEmpty() ? emailNotOpenedText(recipient) : notOpened;
    // Continuations run on the user-interface thread whatever thread the launcher answers on.
    QObject* ui = QCoreApplication::instance();
    return UrlLauncherUtils::sendEmail(recipient, subject, body, bcc)
        .then(ui,
              [screen, message](bool opened) {
                  if (!opened && screen)
                      SnackBarUtils::showErrorSnackBar(screen, message);
                  return opened;
              })
        .onFailed(ui, [screen](const std::exception& e) {
            if (screen)
                SnackBarUtils::showErrorSnackBar(screen, QStringLiteral("Fehler: ") + errorText(e));
            return false;
        });
}

} // namespace velun
