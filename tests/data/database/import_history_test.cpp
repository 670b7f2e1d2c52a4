/*
 * Checks which import records count as the source of a mode's current member data. Five records of
 * different type, status, date and mode are inserted, then two of them get their final status
 * through `setImportStatus`, as an import does when it ends. The queries for the latest import,
 * the series of successful ones and the full list are then compared by record id.
 */
#include "data/database/app_database.h"
#include "data/database/import_history.h"
#include "import_test_data.h"

#include <gtest/gtest.h>

using namespace velun;
using namespace Qt::Literals::StringLiterals;
using velun::test::await;
using velun::test::dataDate;

namespace {

const QString og = QStringLiteral("og");
const QString lf = QStringLiteral("lf");

} // namespace

TEST(ImportHistoryTest, CurrentDataComesFromTheNewestSuccessfulMemberImport)
{
    AppDatabase db(test::freshDatabasePath(QStringLiteral("history")));
    auto record = [](const QString& type, const QString& status, const QDateTime& date, const QString& mode) {
        ImportRecordsCompanion r;
        r.importType = type;
        r.fileName = type + u".csv"_s;
        r.ogName = u"OG "_s + date.toString(u"MM"_s);
        r.importDate = date;
        r.recordCount = 10;
        r.status = status;
        r.dataMode = mode;
        return r;
    };
    // The ids come back in insertion order, so `ids[0]` to `ids[3]` are the og records as listed
    // and `ids[4]` is the lf one. The assertions below rely on these positions.
    const auto ids = await(db.run([&](Connection& c) {
        QList<qint64> out;
        for (const auto& r : { record(ImportType::stammdaten, ImportRecordStatus::success, dataDate(2024, 1, 1), og),
                 record(ImportType::xlsx, ImportRecordStatus::inProgress, dataDate(2024, 1, 1), og),
                 record(ImportType::stammdaten, ImportRecordStatus::inProgress, dataDate(2024, 3, 1), og),
                 record(ImportType::bewegungen, ImportRecordStatus::success, dataDate(2024, 4, 1), og),
                 record(ImportType::lfXlsx, ImportRecordStatus::success, dataDate(2024, 5, 1), lf) })
            out << c.insertReturning<ImportRecordsTable>(r).id;
        return out;
    }));

    // The second record succeeds; the third fails and records why.
    await(db.run([&](Connection& c) {
        // Now `ids[0]` and `ids[1]` are both successful and carry the same date, 1 January, which
        // sets up the tie checked below.
        ImportHistory::setImportStatus(c, ids[1], ImportRecordStatus::success);
        ImportHistory::setImportStatus(c, ids[2], ImportRecordStatus::error, u"Fehler beim Importieren: kaputt"_s);
    }));
    const auto [latest, series, newest, failed] = await(db.run([&](Connection& c) {
        const auto all = c.select<ImportRecordsTable>({ .where = u"\"id\" = ?"_s, .params = { ids[2] } });
        return std::make_tuple(ImportHistory::latestSuccessfulMemberImport(c, og),
            ImportHistory::successfulMemberImports(c, og), ImportHistory::latestImportRecords(c, og), all.first());
    }));
    ASSERT_TRUE(latest.has_value());
    // On equal dates the record inserted later wins. The March record has failed and the April one
    // is a movement import, so neither displaces it although both are newer.
    EXPECT_EQ(latest->id, ids[1]) << "in_progress, error and movement records never count";
    ASSERT_EQ(series.size(), 2);
    // The series runs the other way from the full list: oldest first, with the lower id first on
    // the shared date.
    EXPECT_EQ(series[0].id, ids[0]);
    EXPECT_EQ(series[1].id, ids[1]);
    ASSERT_EQ(newest.size(), 4) << "the list shows every record of the mode";
    // The April movement record leads because this list filters by neither type nor status; only
    // the lf record is left out.
    EXPECT_EQ(newest.first().importType, ImportType::bewegungen);
    EXPECT_EQ(failed.status, u"error"_s);
    EXPECT_EQ(failed.errorMessage, u"Fehler beim Importieren: kaputt"_s);
    const auto [inLf, inNone] = await(db.run([](Connection& c) {
        return std::make_pair(ImportHistory::latestSuccessfulMemberImport(c, u"lf"_s),
            ImportHistory::latestSuccessfulMemberImport(c, u"xx"_s));
    }));
    ASSERT_TRUE(inLf.has_value());
    EXPECT_EQ(inLf->id, ids[4]);
    // A mode without records gives an empty optional.
    EXPECT_FALSE(inNone.has_value());
}
