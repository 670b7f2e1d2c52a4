#pragma once

#include <QFuture>
#include <QStringList>
#include <optional>

class QWidget;

namespace velun {

// A group e-mail through the mail program: every address in BCC. When that link would be
// too long for mail programs, the addresses go to the clipboard instead and a draft without
// BCC opens once the user agrees. The caller has collected and de-duplicated the addresses.
// A draft that no mail program takes is reported on the screen, on the clipboard route with
// the hint that the addresses are still there; failures as "Fehler: " and the error's text.
QFuture<void> sendBulkEmail(QWidget* context, const QStringList& addresses, const QString& subject,
                            const std::optional<QString>& body = std::nullopt);

} // namespace velun
