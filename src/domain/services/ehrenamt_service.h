#pragma once

#include "data/database/tables/ehrenamt_documents_table.h"
#include "domain/models/ehrenamt_day.h"

#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velun {

class AppDatabase;
class Connection;

// What an update of a month writes besides its day list.
struct EhrenamtDocumentUpdate {
    std::optional<QDateTime> reisekostenDate; // none: the stored date stays
    std::optional<bool> completed;            // none: the stored flag stays
    std::optional<QString> signatureImage;    // none: the stored signature stays
    bool clearSignature = false;              // wins over signatureImage
};

// The officer's own volunteer-allowance months (one row per calendar month) and the two
// checks the overview shows as warnings. Records carry no data mode.
class EhrenamtService {
public:
    // `now` stands in for the clock (tests); empty means the current local time.
    explicit EhrenamtService(std::shared_ptr<AppDatabase> db, std::function<QDateTime()> now = {});

    // Newest year first, within a year the newest month first.
    QFuture<QList<EhrenamtDocumentData>> getAllDocuments() const;
    QFuture<std::optional<EhrenamtDocumentData>> getDocumentById(qint64 id) const;
    QFuture<std::optional<EhrenamtDocumentData>> getDocumentForMonth(int year, int month) const;
    QFuture<bool> existsForMonth(int year, int month) const;
    // The month's row; a new one takes the office ("og_position") the settings hold now.
    QFuture<EhrenamtDocumentData> getOrCreateForMonth(int year, int month) const;

    using Update = EhrenamtDocumentUpdate;
    // Rewrites the day list (as given: the caller sorts and filters) and the given columns.
    // A stored day list that cannot be read is never replaced: the update fails instead.
    QFuture<void> updateDocument(qint64 id, const QList<EhrenamtDay>& days, const Update& update = {}) const;

    // `days` without every entry of `day`'s number, plus `day`, sorted by day number.
    static QList<EhrenamtDay> upsertDay(const QList<EhrenamtDay>& days, const EhrenamtDay& day);

    // Stores one day as today's entry of the current month (creating the month) and returns
    // the row as stored. The date is taken when it stores.
    QFuture<EhrenamtDocumentData> recordToday(std::optional<EhrenamtCategory> category, bool marker,
                                              const QString& reason) const;

    // Months with at least one day marked for later completion.
    QFuture<int> markerCount() const;
    // Whether last month is unfinished, or missing although earlier months exist.
    QFuture<bool> previousMonthIncomplete() const;
    QFuture<void> deleteDocument(qint64 id) const;

    // The two checks over given rows, for a given day.
    static int markerCount(const QList<EhrenamtDocumentData>& rows);
    static bool previousMonthIncomplete(const QList<EhrenamtDocumentData>& rows, const QDate& today);

    // Inside a database job.
    static QList<EhrenamtDocumentData> readAll(Connection& c);
    static std::optional<EhrenamtDocumentData> readById(Connection& c, qint64 id);
    static EhrenamtDocumentData readOrCreate(Connection& c, int year, int month);

private:
    QDateTime now() const;

    std::shared_ptr<AppDatabase> db_;
    std::function<QDateTime()> now_;
};

} // namespace velun
