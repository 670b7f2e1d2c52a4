/*
 * Reads and writes the volunteer months in jobs handed to AppDatabase::run. The static helpers
 * take the Connection that a job receives, so looking up, creating, checking and writing a month
 * can share one job. Both ways of changing a day list end in writeDocument, which refuses to
 * replace a stored list it cannot decode. The two warning checks are plain functions over rows,
 * and their asynchronous overloads feed them from readAll. Clock values are taken before the job
 * is handed over and travel into it by value.
 */
#include "domain/services/ehrenamt_service.h"

#include "core/errors/app_exception.h"
#include "data/database/app_database.h"
#include "data/database/settings_access.h"

#include <algorithm>

namespace velun {

namespace {

const QString kUnreadableDays = QStringLiteral(
    "Die gespeicherten Tage dieses Monats sind nicht lesbar und werden nicht überschrieben.");

// Numbers months consecutively, so that neighbours differ by one even across a year's end:
// December 2024 is 2024 * 12 + 11 = 24299 and January 2025 is 2025 * 12 + 0 = 24300.
int monthIndex(qint64 year, qint64 month)
{
    return int(year * 12 + (month - 1));
}

} // namespace

EhrenamtService::EhrenamtService(std::shared_ptr<AppDatabase> db, std::function<QDateTime()> now)
    : db_(std::move(db)), now_(std::move(now))
{
}

QDateTime EhrenamtService::now() const
{
    return now_ ? now_() : QDateTime::currentDateTime();
}

QList<EhrenamtDocumentData> EhrenamtService::readAll(Connection& c)
{
    SelectQuery q;
    q.orderBy = QStringLiteral("year DESC, month DESC");
    return c.select<EhrenamtDocumentsTable>(q);
}

std::optional<EhrenamtDocumentData> EhrenamtService::readById(Connection& c, qint64 id)
{
    SelectQuery q;
    q.where = QStringLiteral("id = ?");
    q.params = {id};
    const auto rows = c.select<EhrenamtDocumentsTable>(q);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

namespace {

std::optional<EhrenamtDocumentData> readForMonth(Connection& c, int year, int month)
{
    SelectQuery q;
    q.where = QStringLiteral("year = ? AND month = ?");
    q.params = {year, month};
    q.limit = 1;
    const auto rows = c.select<EhrenamtDocumentsTable>(q);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

} // namespace

// Inserts only when the lookup finds no row, so an existing month keeps its own office even if the
// settings have changed since. The new row is read back by its id, which also gives the caller the
// columns not set here.
EhrenamtDocumentData EhrenamtService::readOrCreate(Connection& c, int year, int month)
{
    if (auto existing = readForMonth(c, year, month))
        return *existing;
    const SettingsData settings = SettingsAccess::getSettings(c);
    EhrenamtDocumentsCompanion row;
    row.year = qint64(year);
    row.month = qint64(month);
    row.artDesEhrenamts = settings.ogPosition;
    const qint64 id = c.insert<EhrenamtDocumentsTable>(row);
    auto created = readById(c, id);
    if (!created)
        throw AppException(QStringLiteral("Der neue Monat wurde nicht gefunden."));
    return *created;
}

QFuture<QList<EhrenamtDocumentData>> EhrenamtService::getAllDocuments() const
{
    return db_->run([](Connection& c) { return readAll(c); });
}

QFuture<std::optional<EhrenamtDocumentData>> EhrenamtService::getDocumentById(qint64 id) const
{
    return db_->run([id](Connection& c) { return readById(c, id); });
}

QFuture<std::optional<EhrenamtDocumentData>> EhrenamtService::getDocumentForMonth(int year, int month) const
{
    return db_->run([year, month](Connection& c) { return readForMonth(c, year, month); });
}

QFuture<bool> EhrenamtService::existsForMonth(int year, int month) const
{
    return db_->run([year, month](Connection& c) { return readForMonth(c, year, month).has_value(); });
}

QFuture<EhrenamtDocumentData> EhrenamtService::getOrCreateForMonth(int year, int month) const
{
    return db_->run([year, month](Connection& c) { return readOrCreate(c, year, month); });
}

namespace {

// Must run inside a database job. The stored list is decoded only as a test: nothing of it is
// merged, `days` takes its place whole. The check comes before the update, so a refusal leaves the
// other columns untouched too.
void writeDocument(Connection& c, qint64 id, const QList<EhrenamtDay>& days, const EhrenamtService::Update& u,
                   const QDateTime& now)
{
    // Replacing a list that cannot be read would lose the days it holds.
    SelectQuery q;
    q.where = QStringLiteral("id = ?");
    q.params = {id};
    const auto rows = c.select<EhrenamtDocumentsTable>(q);
    if (!rows.isEmpty() && !EhrenamtDay::tryDecodeList(rows.first().daysJson))
        throw AppException(kUnreadableDays);

    EhrenamtDocumentsCompanion values;
    values.daysJson = EhrenamtDay::encodeList(days);
    if (u.reisekostenDate)
        values.reisekostenDate = *u.reisekostenDate;
    if (u.completed)
        values.completed = *u.completed;
    if (u.clearSignature)
        values.signatureImage = std::nullopt;
    else if (u.signatureImage)
        values.signatureImage = *u.signatureImage;
    values.updatedAt = now;
    c.update<EhrenamtDocumentsTable>(values, QStringLiteral("id = ?"), {id});
}

} // namespace

QFuture<void> EhrenamtService::updateDocument(qint64 id, const QList<EhrenamtDay>& days, const Update& update) const
{
    // Taken here and copied, so the job needs neither `this` nor the clock function, and waiting
    // for its turn does not shift updatedAt.
    const QDateTime stamp = now();
    return db_->run([id, days, update, stamp](Connection& c) { writeDocument(c, id, days, update, stamp); });
}

// Dropping all entries of the number first also removes duplicates already stored: days 3, 12, 12,
// 20 plus a new 12 become 3, 20, 12 and, once sorted, 3, 12, 20. The input list is not changed.
QList<EhrenamtDay> EhrenamtService::upsertDay(const QList<EhrenamtDay>& days, const EhrenamtDay& day)
{
    QList<EhrenamtDay> out;
    for (const EhrenamtDay& d : days) {
        if (d.day != day.day)
            out.append(d);
    }
    out.append(day);
    std::stable_sort(out.begin(), out.end(), [](const EhrenamtDay& a, const EhrenamtDay& b) { return a.day < b.day; });
    return out;
}

// One stamp supplies the month, the day number and updatedAt, so they agree around midnight: a
// call just before the end of 31 March writes day 31 of March even if the job runs in April.
QFuture<EhrenamtDocumentData> EhrenamtService::recordToday(std::optional<EhrenamtCategory> category, bool marker,
                                                           const QString& reason) const
{
    const QDateTime stamp = now();
    return db_->run([category, marker, reason, stamp](Connection& c) {
        const QDate today = stamp.date();
        const EhrenamtDocumentData row = readOrCreate(c, today.year(), today.month());
        // writeDocument makes the same check, but the merge needs the decoded days before that.
        const auto stored = EhrenamtDay::tryDecodeList(row.daysJson);
        if (!stored)
            throw AppException(kUnreadableDays);
        const EhrenamtDay day { today.day(), category, reason, marker };
        // The empty Update leaves the completed flag, travel-cost date and signature of the month
        // as they are.
        writeDocument(c, row.id, upsertDay(*stored, day), {}, stamp);
        auto written = readById(c, row.id);
        if (!written)
            throw AppException(QStringLiteral("Der Monat wurde nicht gefunden."));
        return *written;
    });
}

// Counts months, not days: a month with three marked days adds one.
int EhrenamtService::markerCount(const QList<EhrenamtDocumentData>& rows)
{
    int count = 0;
    for (const EhrenamtDocumentData& row : rows) {
        const auto days = EhrenamtDay::decodeList(row.daysJson);
        if (std::any_of(days.begin(), days.end(), [](const EhrenamtDay& d) { return d.marker; }))
            ++count;
    }
    return count;
}

// The rows may come in any order, since a row for last month decides alone as soon as it is met.
// For 10 January 2025, December 2024 (24299) is that row. If it is missing, a November row (24298)
// makes the answer true, while no rows, or only rows from January on, give false.
bool EhrenamtService::previousMonthIncomplete(const QList<EhrenamtDocumentData>& rows, const QDate& today)
{
    const int current = monthIndex(today.year(), today.month());
    const int previous = current - 1;
    bool earlierExists = false;
    for (const EhrenamtDocumentData& row : rows) {
        const int index = monthIndex(row.year, row.month);
        if (index == previous)
            return !row.completed;
        if (index < current)
            earlierExists = true;
    }
    return earlierExists;
}

QFuture<int> EhrenamtService::markerCount() const
{
    return db_->run([](Connection& c) { return markerCount(readAll(c)); });
}

QFuture<bool> EhrenamtService::previousMonthIncomplete() const
{
    const QDate today = now().date();
    return db_->run([today](Connection& c) { return previousMonthIncomplete(readAll(c), today); });
}

QFuture<void> EhrenamtService::deleteDocument(qint64 id) const
{
    return db_->run([id](Connection& c) { c.remove<EhrenamtDocumentsTable>(QStringLiteral("id = ?"), {id}); });
}

} // namespace velun
