#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace velun {

// "E-Mail nicht möglich (kein E-Mail-Programm).", or where the mail program named for the link
// could not open it "E-Mail nicht möglich (das E-Mail-Programm konnte den Entwurf nicht
// öffnen).", and for one address " Adresse: " and the address, so that it can be written to by hand.
QString emailNotOpenedText(const QString& recipient, bool programFailed = false);

// Opens a mail draft through the mail program. When no program takes the link, or the one named
// fails, `context` says so as an error message (emailNotOpenedText(recipient) and `addendum`).
// Other failures of the launcher are shown as "Fehler: " and the error's text. Answers whether
// the draft opened.
QFuture<bool> openEmailDraft(QWidget* context, const QString& recipient,
                             const std::optional<QString>& subject = std::nullopt,
                             const std::optional<QString>& body = std::nullopt,
                             const std::optional<QStringList>& bcc = std::nullopt, const QString& addendum = {});

} // namespace velun
