#pragma once

#include "core/errors/app_exception.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velun {

// Process-wide separator between the addresses of a group e-mail: "comma", "semicolon" or
// "auto". The root applies the stored setting; anything but "comma"/"semicolon" means "auto".
void setEmailSeparatorPreference(std::optional<QString> value);
QString emailSeparatorPreference();
// "," or ";" (", " or "; " with a blank), from the preference.
QString bulkEmailSeparator(bool withSpace = false);

// Percent-encoding of a URI component: everything but A-Z a-z 0-9 - _ . ! ~ * ' ( ) becomes
// UTF-8 "%XX".
QString encodeUriComponent(const QString& text);

// The recipient part of a "mailto:" link. Addresses come from imported files, so everything
// that could end the address part ("?", "&", "#", ...) is encoded; "@" and the "," between
// several recipients stay readable.
QString encodeMailtoRecipient(const QString& recipient);

// "subject=...", "body=...", "bcc=..." joined by "&" (empty when there is no part).
QString buildMailtoQuery(const std::optional<QString>& subject, const std::optional<QString>& body,
                         const QStringList& bcc);
// The whole "mailto:" link.
QString buildMailtoLink(const QString& recipient, const std::optional<QString>& subject,
                        const std::optional<QString>& body, const QStringList& bcc);

// A mail program offered on the settings screen.
struct EmailAppOption {
    QString id;
    QString name;
    QString icon;
    bool operator==(const EmailAppOption&) const = default;
};

// A messenger offered on the settings screen.
struct MessengerOption {
    QString id;
    QString name;
    QString icon;
    bool operator==(const MessengerOption&) const = default;
};

// Links to the mail, phone, SMS and messenger programs, opened through the UrlLauncher
// plug-in. Without a registered launcher nothing can be opened and the answer is false.
// Errors of the launcher reach the caller through the future.
// A mail program was named for the link, but opening the draft failed (it did not start, or
// it ended with an error): something other than having none.
class EmailProgramFailed : public AppException {
public:
    EmailProgramFailed();
};

class UrlLauncherUtils {
public:
    // True when the mail program was opened; false when none takes the link; fails with
    // EmailProgramFailed when the one named could not open it.
    static QFuture<bool> sendEmail(const QString& recipient, const std::optional<QString>& subject = std::nullopt,
                                   const std::optional<QString>& body = std::nullopt,
                                   const std::optional<QStringList>& bcc = std::nullopt);

    static QFuture<QList<EmailAppOption>> getAvailableEmailApps();
    static QFuture<bool> isEmailAppAvailable(const QString& id);
    static QString getEmailAppName(const QString& id);

    static QFuture<bool> makePhoneCall(const QString& phone);
    static QFuture<bool> sendSMS(const std::optional<QString>& message, const QString& phone);
    static QFuture<bool> openWhatsApp(const std::optional<QString>& message, const QString& phone);
    static QFuture<bool> openTelegram(const std::optional<QString>& message, const QString& phone);
    static QFuture<bool> openSignal(const QString& phone);
    static QFuture<bool> sendMessage(const QString& messengerId, const QString& phone,
                                     const std::optional<QString>& message = std::nullopt);

    static QFuture<QList<MessengerOption>> getAvailableMessengers();
    static QFuture<bool> isMessengerAvailable(const QString& id);

    // The links themselves, for the routines above and their tests.
    static QString phoneLink(const QString& phone);
    static QString smsLink(const std::optional<QString>& message, const QString& phone);
    static QString whatsAppLink(const std::optional<QString>& message, const QString& phone);
    static QString whatsAppWebLink(const std::optional<QString>& message, const QString& phone);
    static QString telegramLink(const std::optional<QString>& message, const QString& phone);
    static QString telegramWebLink(const std::optional<QString>& message, const QString& phone);
    static QString signalLink(const QString& phone);
    static QString signalWebLink(const QString& phone);
};

} // namespace velun
