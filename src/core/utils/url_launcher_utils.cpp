/*
 * Turns recipients, texts and phone numbers into link strings and hands them to the UrlLauncher
 * registered with PluginRegistry. Opening runs as a chain of futures: look up the launcher, ask
 * whether it can take the link, launch, and for messengers fall back to a web address. The same
 * question, put to fixed sample links, finds out which mail programs and messengers to offer. Link
 * building is kept apart from launching and depends only on its arguments, except that the bcc
 * list is joined with the process-wide separator preference, so that must be set before a group
 * mail is built.
 */
#include "core/utils/url_launcher_utils.h"

#include "core/platform/plugin_registry.h"
#include "core/platform/url_launcher.h"
#include "core/utils/phone_number_utils.h"

#include <QUrl>
#include <cstring>
#include <memory>

namespace velun {

namespace {

// Hands out a writable reference to the one stored preference, which the setter and both readers
// share. No lock guards it, so it must not be set while another thread reads it.
QString& separatorPreference()
{
    static QString preference = QStringLiteral("auto");
    return preference;
}

// Pairs what the settings screen shows with the link used to ask the launcher whether the program
// is there. The probe is only passed to canLaunch, never opened.
struct EmailApp {
    EmailAppOption option;
    const char* probe;
};

// Probe order is list order.
const QList<EmailApp>& emailApps()
{
    // The "default" entry must stay first: getAvailableEmailApps offers first() without probing
    // it, and getEmailAppName falls back to its name.
    static const QList<EmailApp> apps{
        {{"default", "System-Standard", "email"}, "mailto:test@example.com"},
        {{"apple_mail", "Apple Mail", "apple"}, "message://"},
        {{"spark", "Spark", "bolt"}, "readdle-spark://"},
        {{"gmail", "Gmail", "mail"}, "googlegmail://"},
        {{"outlook", "Outlook", "mail_outline"}, "ms-outlook://"},
        {{"protonmail", "Proton Mail", "lock"}, "protonmail://"},
        {{"yahoo", "Yahoo Mail", "mail"}, "ymail://"},
        {{"fastmail", "Fastmail", "speed"}, "fastmail://"},
        {{"airmail", "Airmail", "flight"}, "airmail://"},
    };
    return apps;
}

struct Messenger {
    MessengerOption option;
    const char* probe;
};

const QList<Messenger>& messengers()
{
    // getAvailableMessengers picks from this list by position (0 SMS, 1 WhatsApp, 2 Telegram, 3
    // Signal) when nothing is detected, so reordering or extending it means changing those indices
    // too.
    static const QList<Messenger> list{
        {{"sms", "SMS", "sms"}, "sms:0"},
        {{"whatsapp", "WhatsApp", "chat"}, "whatsapp://send?phone=0"},
        {{"telegram", "Telegram", "send"}, "tg://msg?to=0"},
        {{"signal", "Signal", "security"}, "sgnl://signal.me/#p/0"},
    };
    return list;
}

// Every link built here is already percent-encoded ASCII; strict parsing keeps it as it is.
QUrl toUrl(const QString& link)
{
    return QUrl(link, QUrl::StrictMode);
}

// Asks the registry anew at each call, so a launcher registered later is found. The result may be
// null, and each caller turns that into a finished future holding false.
std::shared_ptr<UrlLauncher> launcher()
{
    return PluginRegistry::instance().get<UrlLauncher>();
}

QFuture<bool> canOpen(const QString& link)
{
    auto l = launcher();
    if (!l)
        return QtFuture::makeReadyFuture(false);
    return l->canLaunch(toUrl(link));
}

QFuture<bool> openIfPossible(const QString& link)
{
    auto l = launcher();
    if (!l)
        return QtFuture::makeReadyFuture(false);
    const QUrl url = toUrl(link);
    // The continuation captures the launcher's shared pointer, which keeps the object alive until
    // the answer has arrived, even if the registry lets go of it meanwhile.
    return l->canLaunch(url)
        .then(QtFuture::Launch::Sync, [l, url](bool ok) {
            // Both branches yield a future, so then() gives a future of a future and unwrap()
            // flattens it. If canLaunch fails with an exception, this step is skipped and the
            // error travels on to the caller.
            return ok ? l->launch(url, LaunchMode::PlatformDefault) : QtFuture::makeReadyFuture(false);
        })
        .unwrap();
}

// The app link when its program is installed, else the web link in the browser. The web link
// is also tried when the app link was refused after all: that a program is registered for a
// scheme is only the desktop's word.
QFuture<bool> openWithFallback(const QString& appLink, const QString& webLink)
{
    auto l = launcher();
    if (!l)
        return QtFuture::makeReadyFuture(false);
    const QUrl app = toUrl(appLink);
    const QUrl web = toUrl(webLink);
    return l->canLaunch(app)
        .then(QtFuture::Launch::Sync, [l, app, web](bool ok) {
            // The web link is launched without asking canLaunch first, so its own result is the
            // final answer.
            if (!ok)
                return l->launch(web, LaunchMode::ExternalApplication);
            // Only a false result leads on to the web link. An exception from this launch bypasses
            // the inner step and reaches the caller instead.
            return l->launch(app, LaunchMode::PlatformDefault)
                .then(QtFuture::Launch::Sync, [l, web](bool opened) {
                    return opened ? QtFuture::makeReadyFuture(true) : l->launch(web, LaunchMode::ExternalApplication);
                })
                .unwrap();
        })
        .unwrap();
}

// Probes one after another, in list order, collecting what can be opened.
template <class Option, class Probe>
QFuture<QList<Option>> probeInOrder(QList<Option> candidates, QList<Option> found, Probe probe)
{
    // End of the recursion: with no candidates left, what has been found so far is the answer, and
    // an empty start list returns `found` unchanged.
    if (candidates.isEmpty())
        return QtFuture::makeReadyFuture(found);
    const Option next = candidates.takeFirst();
    return probe(next)
        .then(QtFuture::Launch::Sync,
              [candidates, found, probe, next](bool available) mutable {
                  // The lambda is mutable because it appends to its own copy of `found` and then
                  // moves both lists into the next round. The next probe starts only after this
                  // answer, which keeps the result in list order.
                  if (available)
                      found.append(next);
                  return probeInOrder(std::move(candidates), std::move(found), probe);
              })
        .unwrap();
}

bool isUnreservedInComponent(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-': case '_': case '.': case '!': case '~': case '*': case '\'': case '(': case ')':
        return true;
    default:
        return false;
    }
}

// Encodes byte by byte over the UTF-8 form, so one character can become several groups: "ü" is the
// bytes C3 BC and gives "%C3%BC". Characters in `alsoKept` stay readable in addition to the
// unreserved ones; only ASCII can be kept that way.
QString percentEncode(const QString& text, const char* alsoKept)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    // Three characters per byte is the upper bound, reached when every byte is encoded, so the
    // string never has to grow.
    out.reserve(utf8.size() * 3);
    for (char c : utf8) {
        // Plain char may be signed; without the cast a byte such as 0xC3 could be negative and
        // index outside `hex`.
        const auto b = static_cast<unsigned char>(c);
        // strchr also matches the terminating zero of `alsoKept`, so a NUL byte is excluded first
        // and comes out as "%00".
        if (isUnreservedInComponent(c) || (b < 0x80 && c != 0 && std::strchr(alsoKept, c))) {
            out.append(QLatin1Char(c));
        } else {
            out.append(u'%');
            out.append(QLatin1Char(hex[b >> 4]));
            out.append(QLatin1Char(hex[b & 0xF]));
        }
    }
    return out;
}

} // namespace

void setEmailSeparatorPreference(std::optional<QString> value)
{
    if (value && (*value == u"comma" || *value == u"semicolon"))
        separatorPreference() = *value;
    else
        separatorPreference() = QStringLiteral("auto");
}

QString emailSeparatorPreference()
{
    return separatorPreference();
}

QString bulkEmailSeparator(bool withSpace)
{
    // "auto" yields a comma just as "comma" does; only "semicolon" changes the result.
    const QString separator = separatorPreference() == u"semicolon" ? QStringLiteral(";") : QStringLiteral(",");
    return withSpace ? separator + u' ' : separator;
}

QString encodeUriComponent(const QString& text)
{
    return percentEncode(text, "");
}

QString encodeMailtoRecipient(const QString& recipient)
{
    return percentEncode(recipient, "@,");
}

QString buildMailtoQuery(const std::optional<QString>& subject, const std::optional<QString>& body,
                         const QStringList& bcc)
{
    QStringList parts;
    // Presence decides, not content: a subject that is set but empty still adds "subject=".
    if (subject)
        parts.append(QStringLiteral("subject=") + encodeUriComponent(*subject));
    if (body)
        parts.append(QStringLiteral("body=") + encodeUriComponent(*body));
    if (!bcc.isEmpty())
        parts.append(QStringLiteral("bcc=") + encodeUriComponent(bcc.join(bulkEmailSeparator())));
    return parts.join(u'&');
}

QString buildMailtoLink(const QString& recipient, const std::optional<QString>& subject,
                        const std::optional<QString>& body, const QStringList& bcc)
{
    QString link = QStringLiteral("mailto:") + encodeMailtoRecipient(recipient);
    const QString query = buildMailtoQuery(subject, body, bcc);
    if (!query.isEmpty())
        link += QLatin1Char('?') + query;
    return link;
}

QFuture<bool> UrlLauncherUtils::sendEmail(const QString& recipient, const std::optional<QString>& subject,
                                          const std::optional<QString>& body, const std::optional<QStringList>& bcc)
{
    auto l = launcher();
    if (!l)
        return QtFuture::makeReadyFuture(false);
    // An absent bcc list counts as an empty one, and then the link has no "bcc=" part.
    const QUrl url = toUrl(buildMailtoLink(recipient, subject, body, bcc.value_or(QStringList{})));
    return l->canLaunch(url)
        .then(QtFuture::Launch::Sync,
            [l, url](bool named) {
                if (!named)
                    return QtFuture::makeReadyFuture(false);
                return l->launch(url, LaunchMode::PlatformDefault).then(QtFuture::Launch::Sync, [](bool opened) {
                    // The exception is thrown inside the continuation, so it is stored in the
                    // returned future and surfaces when the caller reads the result, not at the
                    // call to sendEmail.
                    if (!opened)
                        throw EmailProgramFailed();
                    return true;
                });
            })
        .unwrap();
}

EmailProgramFailed::EmailProgramFailed()
    : AppException(QStringLiteral("Das E-Mail-Programm konnte den Entwurf nicht öffnen."))
{
}

QFuture<QList<EmailAppOption>> UrlLauncherUtils::getAvailableEmailApps()
{
    QList<EmailAppOption> probed;
    // Leaves "default" out of the candidates because it already heads the list of results; probing
    // it as well could list it twice.
    for (const EmailApp& app : emailApps()) {
        if (app.option.id != u"default")
            probed.append(app.option);
    }
    // The system's handler is always offered and not probed.
    return probeInOrder(probed, QList<EmailAppOption>{emailApps().first().option},
                        [](const EmailAppOption& o) { return isEmailAppAvailable(o.id); });
}

QFuture<bool> UrlLauncherUtils::isEmailAppAvailable(const QString& id)
{
    // Accepts "default" too, which is then probed with its mailto link. An unknown id is reported
    // as not available without asking the launcher.
    for (const EmailApp& app : emailApps()) {
        if (app.option.id == id)
            return canOpen(QString::fromLatin1(app.probe));
    }
    return QtFuture::makeReadyFuture(false);
}

QString UrlLauncherUtils::getEmailAppName(const QString& id)
{
    for (const EmailApp& app : emailApps()) {
        if (app.option.id == id)
            return app.option.name;
    }
    // An unknown id, such as one stored for an entry no longer in the list, shows the name of the
    // system default.
    return emailApps().first().option.name;
}

QString UrlLauncherUtils::phoneLink(const QString& phone)
{
    // numberForLink reduces the text to one dialable number: "0231 1234567 / 0171 9876543" gives
    // "tel:02311234567".
    return QStringLiteral("tel:") + numberForLink(phone);
}

QString UrlLauncherUtils::smsLink(const std::optional<QString>& message, const QString& phone)
{
    QString link = QStringLiteral("sms:") + numberForLink(phone);
    // An empty message is left out here, whereas the WhatsApp and Telegram links below still add
    // an empty text parameter for one.
    if (message && !message->isEmpty())
        link += QStringLiteral("?body=") + encodeUriComponent(*message);
    return link;
}

QString UrlLauncherUtils::whatsAppLink(const std::optional<QString>& message, const QString& phone)
{
    QString link = QStringLiteral("whatsapp://send?phone=") + numberForLink(phone);
    // The number already opened the query with "?", so the text is joined with "&". In the web
    // form the number is part of the path, and the text starts the query with "?".
    if (message)
        link += QStringLiteral("&text=") + encodeUriComponent(*message);
    return link;
}

QString UrlLauncherUtils::whatsAppWebLink(const std::optional<QString>& message, const QString& phone)
{
    QString link = QStringLiteral("https://wa.me/") + numberForLink(phone);
    if (message)
        link += QStringLiteral("?text=") + encodeUriComponent(*message);
    return link;
}

QString UrlLauncherUtils::telegramLink(const std::optional<QString>& message, const QString& phone)
{
    QString link = QStringLiteral("tg://msg?to=") + numberForLink(phone);
    if (message)
        link += QStringLiteral("&text=") + encodeUriComponent(*message);
    return link;
}

QString UrlLauncherUtils::telegramWebLink(const std::optional<QString>& message, const QString& phone)
{
    QString link = QStringLiteral("https://t.me/") + numberForLink(phone);
    if (message)
        link += QStringLiteral("?text=") + encodeUriComponent(*message);
    return link;
}

QString UrlLauncherUtils::signalLink(const QString& phone)
{
    return QStringLiteral("sgnl://signal.me/#p/") + numberForLink(phone);
}

QString UrlLauncherUtils::signalWebLink(const QString& phone)
{
    // The number stands after "#", in the fragment, which a browser keeps to itself and does not
    // send with the page request.
    return QStringLiteral("https://signal.me/#p/") + numberForLink(phone);
}

QFuture<bool> UrlLauncherUtils::makePhoneCall(const QString& phone)
{
    return openIfPossible(phoneLink(phone));
}

QFuture<bool> UrlLauncherUtils::sendSMS(const std::optional<QString>& message, const QString& phone)
{
    return openIfPossible(smsLink(message, phone));
}

QFuture<bool> UrlLauncherUtils::openWhatsApp(const std::optional<QString>& message, const QString& phone)
{
    return openWithFallback(whatsAppLink(message, phone), whatsAppWebLink(message, phone));
}

QFuture<bool> UrlLauncherUtils::openTelegram(const std::optional<QString>& message, const QString& phone)
{
    return openWithFallback(telegramLink(message, phone), telegramWebLink(message, phone));
}

QFuture<bool> UrlLauncherUtils::openSignal(const QString& phone)
{
    return openWithFallback(signalLink(phone), signalWebLink(phone));
}

QFuture<bool> UrlLauncherUtils::sendMessage(const QString& messengerId, const QString& phone,
                                            const std::optional<QString>& message)
{
    if (messengerId == u"telegram")
        return openTelegram(message, phone);
    if (messengerId == u"signal")
        return openSignal(phone); // Signal links carry no text.
    if (messengerId == u"sms")
        return sendSMS(message, phone);
    // WhatsApp is the fallback for every id not matched above, including an empty or unknown one,
    // so a message is never dropped for lack of a known messenger.
    return openWhatsApp(message, phone);
}

QFuture<QList<MessengerOption>> UrlLauncherUtils::getAvailableMessengers()
{
    QList<MessengerOption> all;
    for (const Messenger& m : messengers())
        all.append(m.option);
    // Starts from an empty result, so unlike the mail programs no messenger is offered unprobed,
    // SMS included.
    return probeInOrder(all, QList<MessengerOption>{},
                        [](const MessengerOption& o) { return isMessengerAvailable(o.id); })
        .then(QtFuture::Launch::Sync, [all](QList<MessengerOption> found) {
            if (!found.isEmpty())
                return found;
            // Nothing detected (detection can fail): offer all four, WhatsApp first.
            return QList<MessengerOption>{all[1], all[2], all[3], all[0]};
        });
}

QFuture<bool> UrlLauncherUtils::isMessengerAvailable(const QString& id)
{
    for (const Messenger& m : messengers()) {
        if (m.option.id == id)
            return canOpen(QString::fromLatin1(m.probe));
    }
    return QtFuture::makeReadyFuture(false);
}

} // namespace velun
