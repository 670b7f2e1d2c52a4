#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace velun {

// "E-Mail nicht möglich (kein E-Mail-Programm).", and for one address " Adresse: " and the
// address, so that it can be written to by hand.
QString emailNotOpenedText(const QString& recipient);

// Opens a mail draft through the mail program. When no program takes the link, `context` says
// so as an error message: `notOpened`, or emailNotOpenedText(recipient) when that is empty.
// Failures of the launcher are shown as "Fehler: " and the error's text. Answers whether the
// draft opened.
QFuture<bool> openEmailDraft(QWidget* context, const QString& recipient,
                             const std::optional<QString>& subject = std::nullopt,
                             const std::optional<QString>& body = std::nullopt,
                             const std::optional<QStringList>& bcc = std::nullopt, const QString& notOpened = {});

} // namespace velun
