#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace velun {

// What a review file holds, as read: handed to the store of received applications.
struct EhrenamtReviewImport {
    QString firstName; // trimmed
    QString lastName;  // trimmed
    std::optional<QString> ogName;
    std::optional<QString> artDesEhrenamts;
    int year = 0;
    int month = 0;
    QString daysJson = QStringLiteral("[]");
    std::optional<QString> applicantSignature;
    std::optional<QDateTime> reisekostenDate;
    std::optional<QString> exportedBy;
    std::optional<QString> checkedSignature;
    std::optional<QDateTime> checkedDate;

    bool operator==(const EhrenamtReviewImport&) const = default;
};

} // namespace velun
