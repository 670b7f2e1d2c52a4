/*
 * Checks the review file of a monthly document and the table of received files. The service writes
 * a document as JSON, parses such text strictly into an import value, and stores that value as a
 * row found by last name, first name, year and month. Whether a row counts as checked follows from
 * the counter-signature, either in the file or added later through sign. Tests of the parser need
 * no database; the others use a Store, whose settable clock supplies the service's time.
 */
#include "data/database/app_database.h"
#include "domain/services/ehrenamt_review_service.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace velun;
using velun::test::await;

namespace {

// The service asks for the time through a lambda that reads now on each call, so a test moves the
// clock by assigning to it. The lambda holds this, so a Store must stay where it was constructed.
struct Store {
    explicit Store(const QString& name)
        : db(std::make_shared<AppDatabase>(test::freshDir(name) + QStringLiteral("/m.sqlite")))
        , service(db, [this] { return now; })
    {
    }
    ~Store() { db->close(); }

    // The milliseconds are not zero so that the export date shows whether they are written.
    QDateTime now {QDate(2025, 4, 2), QTime(18, 7, 41, 503)};
    std::shared_ptr<AppDatabase> db;
    EhrenamtReviewService service;
};

// A valid file with one value of "document" replaced (raw JSON text), or one added.
QString fileWith(const char* key, const char* rawValue, const char* top = R"("version":1,"type":"ehrenamt_review")")
{
    QString doc = QStringLiteral(R"({"firstName":" Vada ","lastName":"Radozo","year":2025,"month":3,"daysJson":"[]")");
    // The new pair is appended, not swapped in, so a key such as "year" then occurs twice in the
    // object. The cases rely on the parser taking the last value: a text year makes the file
    // invalid although a valid number comes before it.
    if (key)
        doc += QStringLiteral(",\"%1\":%2").arg(QLatin1String(key), QString::fromUtf8(rawValue));
    doc += QLatin1Char('}');
    // Both values go into a single arg call, which fills the places in one pass; a percent sign
    // inside the first text is therefore not taken for a placeholder.
    return QStringLiteral("{%1,\"document\":%2}").arg(QString::fromUtf8(top), doc);
}

EhrenamtDocumentData month(int year, int month, const QString& days, std::optional<QDateTime> travel = {})
{
    EhrenamtDocumentData d;
    d.year = year;
    d.month = month;
    d.daysJson = days;
    d.reisekostenDate = travel;
    // The office written to the file is the one passed to buildReviewJsonBytes; if this text
    // turned up in the output, the row's own value would have been used.
    d.artDesEhrenamts = QStringLiteral("ignored");
    return d;
}

} // namespace

TEST(EhrenamtReviewService, WritesTheFileCompactlyInKeyOrder)
{
    Store s("review-write");
    const QString days = QStringLiteral(R"([{"day":3,"category":"le4","reason":"Sitzung „Tarif“","marker":false}])");
    // The counter-signature and its date are left out here, and the file then holds both keys with
    // null instead of dropping them.
    const QByteArray bytes = s.service.buildReviewJsonBytes(month(2025, 3, days, QDateTime(QDate(2025, 3, 31), QTime(0, 0))),
        QStringLiteral("Kassierer"), QStringLiteral("OG Süd"), QStringLiteral("Jürgen"), QStringLiteral("Rerad"),
        QStringLiteral("OG Süd"), QStringLiteral("iVBOR"));
    // The comparison covers the exact bytes, so key order and spacing count. The day list goes in
    // as a string, not as nested JSON, which is why its quotes are escaped, while umlauts and
    // typographic quotes stay plain UTF-8.
    EXPECT_EQ(QString::fromUtf8(bytes),
        QStringLiteral(R"({"version":1,"type":"ehrenamt_review","exportDate":"2025-04-02T18:07:41.503","exportedBy":"OG Süd",)"
                       R"("document":{"firstName":"Jürgen","lastName":"Rerad","ogName":"OG Süd","artDesEhrenamts":"Kassierer",)"
                       R"("year":2025,"month":3,"daysJson":"[{\"day\":3,\"category\":\"le4\",\"reason\":\"Sitzung „Tarif“\",\"marker\":false}]",)"
                       R"("applicantSignature":"iVBOR","reisekostenDate":"2025-03-31T00:00:00.000","checkedSignature":null,"checkedDate":null}})"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(QJsonDocument::fromJson(bytes).isNull()); // another reader agrees it is JSON
}

TEST(EhrenamtReviewService, ReadsOnlyValidReviewFiles)
{
    struct Case {
        const char* what;
        QString text;
        bool valid;
    };
    // The version is compared as a number: 1.0 passes, the text "1" does not. Wrong types are
    // refused even for optional fields, but a travel date that is text in another notation does
    // not spoil the file. Months 0 and 13 mark the limits of the range.
    const Case cases[] = {
        {"plain", fileWith(nullptr, nullptr), true},
        {"version 1.0", fileWith(nullptr, nullptr, R"("version":1.0,"type":"ehrenamt_review")"), true},
        {"version as text", fileWith(nullptr, nullptr, R"("version":"1","type":"ehrenamt_review")"), false},
        {"version 2", fileWith(nullptr, nullptr, R"("version":2,"type":"ehrenamt_review")"), false},
        {"other type", fileWith(nullptr, nullptr, R"("version":1,"type":"ehrenamt")"), false},
        {"no document", R"({"version":1,"type":"ehrenamt_review"})", false},
        {"document as text", R"({"version":1,"type":"ehrenamt_review","document":"x"})", false},
        {"not JSON", "{\"version\":1,", false},
        {"an array", "[1]", false},
        {"empty", "", false},
        {"year as text", fileWith("year", R"("2025")"), false},
        {"month 13", fileWith("month", "13"), false},
        {"month 0", fileWith("month", "0"), false},
        {"month null", fileWith("month", "null"), false},
        {"days as array", fileWith("daysJson", "[]"), false},
        {"travel date as number", fileWith("reisekostenDate", "20250331"), false},
        {"travel date in German notation", fileWith("reisekostenDate", R"("31.03.2025")"), true},
        {"signature as number", fileWith("applicantSignature", "5"), false},
        {"names as numbers", fileWith("firstName", "5"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EhrenamtReviewService::parseReviewJson(c.text).has_value(), c.valid) << c.what;

    // A blank first name and no last name leave nobody to file the document under, so the file is
    // refused. One of the two names is enough, as the null first name in the next test shows.
    const QString noNames = QStringLiteral(R"({"version":1,"type":"ehrenamt_review","document":{"firstName":"  ","year":2025,"month":3}})");
    EXPECT_EQ(EhrenamtReviewService::parseReviewJson(noNames), std::nullopt);
}

TEST(EhrenamtReviewService, ReadsValuesAsTheFileHasThem)
{
    // Fractions are cut off, not rounded: 2025.7 gives 2025 and 3.2 gives 3. The fraction of the
    // checked date's seconds is dropped as well, so 18:07:41.503216 becomes 18:07:41. The inner
    // exportedBy and the unknown key are there to be ignored.
    const QString text = QStringLiteral(
        R"({"version":1,"type":"ehrenamt_review","exportDate":"x","exportedBy":"OG Nord","document":{)"
        R"("firstName":"  Vada ","lastName":"Radozo","year":2025.7,"month":3.2,"ogName":" OG Nord ",)"
        R"("reisekostenDate":"2025-03-31T00:00:00.000","checkedDate":"2025-04-02T18:07:41.503216",)"
        R"("checkedSignature":"","exportedBy":"inner","unknown":[1,2]}})");
    const auto r = EhrenamtReviewService::parseReviewJson(text);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->firstName, "Vada");
    EXPECT_EQ(r->lastName, "Radozo");
    EXPECT_EQ(r->year, 2025);
    EXPECT_EQ(r->month, 3);
    EXPECT_EQ(r->ogName, QStringLiteral(" OG Nord ")); // untrimmed
    EXPECT_EQ(r->daysJson, "[]");                        // missing
    EXPECT_EQ(r->artDesEhrenamts, std::nullopt);
    EXPECT_EQ(r->reisekostenDate, QDateTime(QDate(2025, 3, 31), QTime(0, 0)));
    EXPECT_EQ(r->checkedDate, QDateTime(QDate(2025, 4, 2), QTime(18, 7, 41)));
    EXPECT_EQ(r->checkedSignature, QString());
    EXPECT_EQ(r->exportedBy, QStringLiteral("OG Nord")); // the top level only

    // A date that cannot be read ends up as no date, although the file itself is accepted.
    const auto german = EhrenamtReviewService::parseReviewJson(fileWith("reisekostenDate", R"("31.03.2025")"));
    EXPECT_EQ(german->reisekostenDate, std::nullopt);
    const auto noFirst = EhrenamtReviewService::parseReviewJson(fileWith("firstName", "null"));
    EXPECT_EQ(noFirst->firstName, "");
}

TEST(EhrenamtReviewService, RoundTripThroughTheStore)
{
    Store s("review-store");
    const QString days = QStringLiteral(R"([{"day":1,"category":"gt4","reason":"x","marker":false}])");
    const QDateTime travel(QDate(2025, 3, 31), QTime(0, 0));
    const QDateTime checked(QDate(2025, 4, 1), QTime(9, 30));
    // The first name goes in with blanks around it and has to come back trimmed, because the
    // stored row is looked up by it.
    auto parsed = EhrenamtReviewService::parseReviewJson(QString::fromUtf8(s.service.buildReviewJsonBytes(
        month(2025, 3, days, travel), QStringLiteral("Beisitzer"), QStringLiteral("OG"), QStringLiteral(" Vada "),
        QStringLiteral("Radozo"), QStringLiteral("OG"), QStringLiteral("c2ln"), QStringLiteral("Y2hr"), checked)));
    ASSERT_TRUE(parsed);
    // The fields are filled by position. The two "OG" values are the local group near the front
    // and the exporter after the travel date.
    const EhrenamtReviewImport expected {"Vada", "Radozo", QStringLiteral("OG"), QStringLiteral("Beisitzer"), 2025, 3, days,
        QStringLiteral("c2ln"), travel, QStringLiteral("OG"), QStringLiteral("Y2hr"), checked};
    EXPECT_EQ(*parsed, expected);

    await(s.service.upsertReceived(*parsed, QStringLiteral("a.ehrenamt.json")));
    auto row = await(s.service.findReceived("Radozo", "Vada", 2025, 3));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, "geprueft"); // carries a counter-signature
    EXPECT_EQ(row->checkedDate, checked);
    EXPECT_EQ(row->sourceFileName, QStringLiteral("a.ehrenamt.json"));
    // The lookup does not trim, so callers have to pass names in the form parseReviewJson returns
    // them.
    EXPECT_FALSE(await(s.service.existsReceived("Radozo", " Vada ", 2025, 3)));
    EXPECT_EQ(await(s.service.unverifiedCount()), 0);

    // The volunteer's own file again: the row is rewritten and loses the counter-signature.
    EhrenamtReviewImport again = expected;
    again.checkedSignature.reset();
    again.checkedDate.reset();
    again.ogName.reset();
    await(s.service.upsertReceived(again, std::nullopt));
    row = await(s.service.findReceived("Radozo", "Vada", 2025, 3));
    EXPECT_EQ(row->status, "eingegangen");
    EXPECT_EQ(row->checkedSignature, std::nullopt);
    EXPECT_EQ(row->ogName, std::nullopt);
    EXPECT_EQ(await(s.service.unverifiedCount()), 1);
    EXPECT_EQ(await(s.service.getAllReceived()).size(), 1);

    // An empty counter-signature is no counter-signature.
    EhrenamtReviewImport empty = again;
    // Another month means another row, so from here on two rows are waiting to be checked.
    empty.month = 4;
    empty.checkedSignature = QString();
    await(s.service.upsertReceived(empty, std::nullopt));
    EXPECT_EQ(await(s.service.findReceived("Radozo", "Vada", 2025, 4))->status, "eingegangen");

    s.now = QDateTime(QDate(2025, 5, 1), QTime(8, 0));
    // The date of the check comes from the argument, the update time from the clock; the clock is
    // moved first so that a stale update time would be noticed.
    await(s.service.sign(row->id, QStringLiteral("c2ln"), s.now));
    row = await(s.service.getById(row->id));
    EXPECT_EQ(row->status, "geprueft");
    EXPECT_EQ(row->checkedDate, s.now);
    EXPECT_EQ(row->updatedAt, s.now);
    // March is now checked, which leaves April as the one open row.
    EXPECT_EQ(await(s.service.unverifiedCount()), 1);
    await(s.service.deleteReceived(row->id));
    EXPECT_EQ(await(s.service.getById(row->id)), std::nullopt);
}

TEST(EhrenamtReviewService, GroupsByPersonInByteOrder)
{
    Store s("review-groups");
    const auto add = [&](const char* last, const char* first, int year, int month) {
        EhrenamtReviewImport a;
        a.lastName = QString::fromUtf8(last);
        a.firstName = QString::fromUtf8(first);
        a.year = year;
        a.month = month;
        await(s.service.upsertReceived(a, std::nullopt));
    };
    // The rows go in unsorted, and "radozo" differs from "Radozo" just in case, which makes it a
    // separate person.
    add("radozo", "Vada", 2025, 1);
    add("Radozo", "Vada", 2024, 12);
    add("Radozo", "Vada", 2025, 2);
    add("Radozo", "", 2025, 2);
    add("Ärger", "Anna", 2025, 2);
    add("Zeta", "Anna", 2025, 2);
    QStringList keys;
    QList<int> months;
    for (const auto& [key, rows] : await(s.service.groupedByPerson())) {
        keys << key;
        if (key == "Radozo, Vada")
            for (const auto& r : rows)
                months << int(r.month);
    }
    // Keys are "last, first" and compare by bytes: capitals come before small letters, and Ä,
    // whose UTF-8 form starts with 0xC3, comes after all ASCII letters. An empty first name still
    // leaves the comma and the blank.
    EXPECT_EQ(keys, (QStringList {"Radozo, ", "Radozo, Vada", "Zeta, Anna", "radozo, Vada", "Ärger, Anna"}));
    // Within a person the newest month comes first, so February 2025 stands before December 2024.
    EXPECT_EQ(months, (QList<int> {2, 12}));
}
