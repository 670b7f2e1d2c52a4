/*
 * Turns one month's record of a person into a JSON review file, reads such files back, and keeps
 * the received ones in the ehrenamt_received table. The reading helpers throw on values of the
 * wrong kind, and parseReviewJson turns that into an empty result. A parsed import goes to
 * upsertReceived, which files it under last name, first name, year and month; sign later marks a
 * row by its id as "geprueft". Table access runs through db_->run and hands back a future.
 */
#include "domain/services/ehrenamt_review_service.h"

#include "core/utils/local_day.h"
#include "data/database/app_database.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace velun {

using Json = nlohmann::ordered_json;

namespace {

// Keeps the key in the file with a null value when there is no text, which optionalText reads back
// as none. An empty string stays an empty string.
Json textOrNull(const std::optional<QString>& s)
{
    return s ? Json(s->toStdString()) : Json(nullptr);
}

Json dateOrNull(const std::optional<QDateTime>& d)
{
    return d && d->isValid() ? Json(EhrenamtReviewService::isoLocal(*d).toStdString()) : Json(nullptr);
}

// The value is a string, null or missing; anything else makes the file invalid.
std::optional<QString> optionalText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // The throw is caught in parseReviewJson, so one value of the wrong kind refuses the whole
    // file.
    if (!it->is_string())
        throw std::runtime_error(key);
    return QString::fromStdString(it->get<std::string>());
}

// A number (cut toward zero) or none for null and missing.
std::optional<int> optionalWhole(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number())
        throw std::runtime_error(key);
    // 12.9 becomes 12 and -0.5 becomes 0. The range is tested before the cast because converting a
    // double that does not fit an int is undefined behaviour.
    const double v = std::trunc(it->get<double>());
    if (!std::isfinite(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw std::runtime_error(key);
    return int(v);
}

// Unlike the readers above, this does not throw on unreadable text: the date becomes none and the
// rest of the file is still used. Text that gives no date with time is tried as a plain date,
// standing for the start of that local day.
std::optional<QDateTime> readDate(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QDateTime dt = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(*text, Qt::ISODate);
        if (!d.isValid())
            return std::nullopt;
        dt = startOfLocalDay(d);
    }
    // Stored dates are whole seconds of local time.
    dt = dt.toLocalTime();
    // 14:05:09.123, as isoLocal may write it, becomes 14:05:09. The conversion to local time comes
    // first, so a text with a zone ends up with the local clock time.
    dt.setTime(QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
    return dt;
}

} // namespace

EhrenamtReviewService::EhrenamtReviewService(std::shared_ptr<AppDatabase> db, std::function<QDateTime()> now)
    : db_(std::move(db)), now_(std::move(now))
{
}

QDateTime EhrenamtReviewService::now() const
{
    return now_ ? now_() : QDateTime::currentDateTime();
}

QString EhrenamtReviewService::isoLocal(const QDateTime& dt)
{
    // No zone or offset is written, so readDate takes the text as local time of the machine that
    // reads it.
    return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QByteArray EhrenamtReviewService::buildReviewJsonBytes(const EhrenamtDocumentData& record,
    const std::optional<QString>& artDesEhrenamts, const std::optional<QString>& exportedBy, const QString& firstName,
    const QString& lastName, const std::optional<QString>& ogName, const std::optional<QString>& signature,
    const std::optional<QString>& checkedSignatureBase64, const std::optional<QDateTime>& checkedDate) const
{
    Json document = Json::object();
    document["firstName"] = firstName.toStdString();
    document["lastName"] = lastName.toStdString();
    document["ogName"] = textOrNull(ogName);
    document["artDesEhrenamts"] = textOrNull(artDesEhrenamts);
    document["year"] = record.year;
    document["month"] = record.month;
    // The days go in as one string holding JSON text, not as nested JSON, and parseReviewJson
    // expects a string in return.
    document["daysJson"] = record.daysJson.toStdString();
    document["applicantSignature"] = textOrNull(signature);
    document["reisekostenDate"] = dateOrNull(record.reisekostenDate);
    document["checkedSignature"] = textOrNull(checkedSignatureBase64);
    document["checkedDate"] = dateOrNull(checkedDate);

    Json file = Json::object();
    file["version"] = 1;
    file["type"] = "ehrenamt_review";
    file["exportDate"] = isoLocal(now()).toStdString();
    file["exportedBy"] = textOrNull(exportedBy);
    file["document"] = std::move(document);
    // Compact output with non-ASCII characters left as UTF-8. The replace handler puts U+FFFD in
    // place of invalid UTF-8, where the default handler would throw.
    return QByteArray::fromStdString(file.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<EhrenamtReviewImport> EhrenamtReviewService::parseReviewJson(const QString& text)
{
    try {
        const Json file = Json::parse(text.toStdString());
        if (!file.is_object())
            return std::nullopt;
        const auto version = file.find("version");
        // Compared as a double, so 1 and 1.0 both pass while the string "1" does not.
        if (version == file.end() || !version->is_number() || version->get<double>() != 1.0)
            return std::nullopt;
        const auto type = file.find("type");
        if (type == file.end() || !type->is_string() || type->get<std::string>() != "ehrenamt_review")
            return std::nullopt;
        const auto docIt = file.find("document");
        if (docIt == file.end() || !docIt->is_object())
            return std::nullopt;
        const Json& doc = *docIt;

        const std::optional<int> year = optionalWhole(doc, "year");
        const std::optional<int> month = optionalWhole(doc, "month");
        EhrenamtReviewImport r;
        // The names are part of the key that upsertReceived looks up, so a stray space left in
        // them would lead to a second row for the same person. One of the two may be empty, but
        // not both.
        r.firstName = optionalText(doc, "firstName").value_or(QString()).trimmed();
        r.lastName = optionalText(doc, "lastName").value_or(QString()).trimmed();
        if (!year || !month || (r.firstName.isEmpty() && r.lastName.isEmpty()))
            return std::nullopt;
        // A month that no calendar has would reach every screen and the form.
        if (*month < 1 || *month > 12)
            return std::nullopt;
        r.year = *year;
        r.month = *month;
        r.reisekostenDate = readDate(optionalText(doc, "reisekostenDate"));
        r.checkedDate = readDate(optionalText(doc, "checkedDate"));
        r.ogName = optionalText(doc, "ogName");
        r.artDesEhrenamts = optionalText(doc, "artDesEhrenamts");
        // Missing days count as an empty list. The text is passed on as it is, without being
        // parsed here.
        r.daysJson = optionalText(doc, "daysJson").value_or(QStringLiteral("[]"));
        r.applicantSignature = optionalText(doc, "applicantSignature");
        r.checkedSignature = optionalText(doc, "checkedSignature");
        r.exportedBy = optionalText(file, "exportedBy");
        return r;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// No ordering is set, so if several rows match, which one comes back is up to the database.
std::optional<EhrenamtReceivedData> readOne(Connection& c, const QString& where, const QVariantList& params)
{
    SelectQuery q;
    q.where = where;
    q.params = params;
    q.limit = 1;
    const auto rows = c.select<EhrenamtReceivedTable>(q);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<EhrenamtReceivedData> readPerson(
    Connection& c, const QString& lastName, const QString& firstName, int year, int month)
{
    return readOne(c, QStringLiteral("last_name = ? AND first_name = ? AND year = ? AND month = ?"),
        {lastName, firstName, year, month});
}

QList<EhrenamtReceivedData> readAll(Connection& c)
{
    SelectQuery q;
    // Names come first, so a person's rows follow each other, then the latest month;
    // groupedByPerson takes over this order within its groups.
    q.orderBy = QStringLiteral("last_name ASC, first_name ASC, year DESC, month DESC");
    return c.select<EhrenamtReceivedTable>(q);
}

} // namespace

QFuture<std::optional<EhrenamtReceivedData>> EhrenamtReviewService::findReceived(
    const QString& lastName, const QString& firstName, int year, int month) const
{
    return db_->run([=](Connection& c) { return readPerson(c, lastName, firstName, year, month); });
}

QFuture<bool> EhrenamtReviewService::existsReceived(
    const QString& lastName, const QString& firstName, int year, int month) const
{
    return db_->run([=](Connection& c) { return readPerson(c, lastName, firstName, year, month).has_value(); });
}

QFuture<void> EhrenamtReviewService::upsertReceived(
    const EhrenamtReviewImport& a, const std::optional<QString>& sourceFileName) const
{
    // Taken before the job is handed over: the job captures copies and does not touch the service.
    const QDateTime stamp = now();
    return db_->run([a, sourceFileName, stamp](Connection& c) {
        // This lookup decides between update and insert, so a second import for the same person
        // and month overwrites the first row and keeps its id.
        const auto existing = readPerson(c, a.lastName, a.firstName, a.year, a.month);
        // The status follows from the imported file alone, not from the stored row; an empty
        // signature text counts as unsigned.
        const bool checked = a.checkedSignature && !a.checkedSignature->isEmpty();
        EhrenamtReceivedCompanion v;
        v.lastName = a.lastName;
        v.firstName = a.firstName;
        v.ogName = a.ogName;
        v.artDesEhrenamts = a.artDesEhrenamts;
        v.year = qint64(a.year);
        v.month = qint64(a.month);
        v.daysJson = a.daysJson;
        v.applicantSignature = a.applicantSignature;
        v.reisekostenDate = a.reisekostenDate;
        v.status = checked ? QStringLiteral("geprueft") : QStringLiteral("eingegangen");
        v.checkedSignature = a.checkedSignature;
        v.checkedDate = a.checkedDate;
        v.exportedBy = a.exportedBy;
        v.sourceFileName = sourceFileName;
        v.updatedAt = stamp;
        if (existing)
            c.update<EhrenamtReceivedTable>(v, QStringLiteral("id = ?"), {existing->id});
        else
            c.insert<EhrenamtReceivedTable>(v);
    });
}

QFuture<void> EhrenamtReviewService::sign(qint64 id, const QString& signature, const QDateTime& date) const
{
    const QDateTime stamp = now();
    return db_->run([id, signature, date, stamp](Connection& c) {
        EhrenamtReceivedCompanion v;
        v.status = QStringLiteral("geprueft");
        v.checkedSignature = signature;
        v.checkedDate = date;
        v.updatedAt = stamp;
        c.update<EhrenamtReceivedTable>(v, QStringLiteral("id = ?"), {id});
    });
}

QFuture<std::optional<EhrenamtReceivedData>> EhrenamtReviewService::getById(qint64 id) const
{
    return db_->run([id](Connection& c) { return readOne(c, QStringLiteral("id = ?"), {id}); });
}

QFuture<void> EhrenamtReviewService::deleteReceived(qint64 id) const
{
    return db_->run([id](Connection& c) { c.remove<EhrenamtReceivedTable>(QStringLiteral("id = ?"), {id}); });
}

QFuture<QList<EhrenamtReceivedData>> EhrenamtReviewService::getAllReceived() const
{
    return db_->run([](Connection& c) { return readAll(c); });
}

QFuture<QList<QPair<QString, QList<EhrenamtReceivedData>>>> EhrenamtReviewService::groupedByPerson() const
{
    return db_->run([](Connection& c) {
        QList<QPair<QString, QList<EhrenamtReceivedData>>> groups;
        for (const EhrenamtReceivedData& row : readAll(c)) {
            const QString key = row.lastName + QStringLiteral(", ") + row.firstName;
            // The last group is tried first. The search through the earlier ones runs only when
            // the key changes, and finds a group already begun further up the list.
            if (groups.isEmpty() || groups.last().first != key) {
                // Rows come sorted by name, so a person's rows are together.
                auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
                if (it == groups.end()) {
                    groups.append({key, {}});
                    // Appending may move the list's storage, so the iterator is fetched anew
                    // instead of reusing the old one.
                    it = groups.end() - 1;
                }
                it->second.append(row);
            } else {
                groups.last().second.append(row);
            }
        }
        return groups;
    });
}

QFuture<int> EhrenamtReviewService::unverifiedCount() const
{
    return db_->run([](Connection& c) {
        // COUNT(*) without grouping returns one row even for an empty table, so row 0 exists. The
        // status counted is the one upsertReceived gives to files without a checked signature.
        return c.query(QStringLiteral("SELECT COUNT(*) FROM ehrenamt_received WHERE status = ?"),
                    {QStringLiteral("eingegangen")})
            .rows.at(0)
            .at(0)
            .toInt();
    });
}

} // namespace velun
