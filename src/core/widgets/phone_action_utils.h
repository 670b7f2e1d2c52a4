#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace velun {

// Calling and messaging a person who may have several numbers in several fields: one
// number is taken as it is, several are offered in a choice. `phoneFields` are one
// person's phone fields in the order their numbers are offered. A link that no program took
// is said on the screen with the number; failures are shown as "Fehler: " and the error's
// text; the futures only tell when the action ended.
class PhoneActionUtils {
public:
    static QFuture<void> call(QWidget* context, const QList<std::optional<QString>>& phoneFields);
    // When no program takes a message link: "Nachricht nicht möglich (kein Nachrichten-Programm).
    // Nummer: " and the number as written.
    static QString messageNotOpenedText(const QString& number);

    static QFuture<void> message(QWidget* context, const QList<std::optional<QString>>& phoneFields,
                                 const QString& messengerId,
                                 const std::optional<QString>& messageText = std::nullopt);
    static QFuture<void> whatsApp(QWidget* context, const QList<std::optional<QString>>& phoneFields,
                                  const std::optional<QString>& text);

    // Nothing without a number; the one number without asking; else the user's choice
    // (nothing when dismissed or when the screen is gone).
    static QFuture<std::optional<QString>> pickNumber(QWidget* context,
                                                      const QList<std::optional<QString>>& phoneFields,
                                                      const QString& title);
};

} // namespace velun
