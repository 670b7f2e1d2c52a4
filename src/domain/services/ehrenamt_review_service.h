#pragma once

#include "data/database/tables/ehrenamt_documents_table.h"
#include "data/database/tables/ehrenamt_received_table.h"
#include "domain/models/ehrenamt_review_import.h"

#include <QByteArray>
#include <QFuture>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace velun {

class AppDatabase;

// The review file ("Zur Prüfung senden") and the applications received through it, one row
// per person and month in ehrenamt_received.
class EhrenamtReviewService {
public:
    // `now` stands in for the clock (tests); empty means the current local time.
    explicit EhrenamtReviewService(std::shared_ptr<AppDatabase> db, std::function<QDateTime()> now = {});

    // Compact UTF-8 JSON; of the record only year, month, day list and travel-cost date are read.
    QByteArray buildReviewJsonBytes(const EhrenamtDocumentData& record, const std::optional<QString>& artDesEhrenamts,
        const std::optional<QString>& exportedBy, const QString& firstName, const QString& lastName,
        const std::optional<QString>& ogName, const std::optional<QString>& signature,
        const std::optional<QString>& checkedSignatureBase64 = std::nullopt,
        const std::optional<QDateTime>& checkedDate = std::nullopt) const;
    // None when the text is no valid review file (also for a month outside 1..12); never throws.
    static std::optional<EhrenamtReviewImport> parseReviewJson(const QString& text);

    // "2025-03-31T00:00:00.000": local time, no zone.
    static QString isoLocal(const QDateTime& dt);

    QFuture<std::optional<EhrenamtReceivedData>> findReceived(
        const QString& lastName, const QString& firstName, int year, int month) const;
    QFuture<bool> existsReceived(const QString& lastName, const QString& firstName, int year, int month) const;
    // Inserts, or rewrites the person's month whole (a missing value clears the stored one).
    QFuture<void> upsertReceived(const EhrenamtReviewImport& application, const std::optional<QString>& sourceFileName) const;
    QFuture<void> sign(qint64 id, const QString& signature, const QDateTime& date) const;
    QFuture<std::optional<EhrenamtReceivedData>> getById(qint64 id) const;
    QFuture<void> deleteReceived(qint64 id) const;
    // By last name, first name (byte order), then newest month first.
    QFuture<QList<EhrenamtReceivedData>> getAllReceived() const;
    // "Nachname, Vorname" -> that person's rows, persons in name order.
    QFuture<QList<QPair<QString, QList<EhrenamtReceivedData>>>> groupedByPerson() const;
    QFuture<int> unverifiedCount() const;

private:
    QDateTime now() const;

    std::shared_ptr<AppDatabase> db_;
    std::function<QDateTime()> now_;
};

} // namespace velun
