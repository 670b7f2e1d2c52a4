/*
 * Compares the conversions of LocalTimeOffsets with those of Qt in steps of 7 hours over 60 years,
 * once for each of three zones set through TZ.
 */
#include "data/database/local_time_offsets.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <time.h>

using namespace velun;

namespace {

// Switches the process's zone for one test.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
        : old_(qgetenv("TZ"))
        , had_(qEnvironmentVariableIsSet("TZ"))
    {
        // The C library rereads TZ at tzset, so the scope must exist before the offsets are built.
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        // An unset variable is not the same as an empty one, so had_ decides.
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray old_;
    bool had_;
};

} // namespace

TEST(LocalTimeOffsetsTest, AgreesWithQtAcrossDaylightSavingChanges)
{
    for (const char* zone : { "Europe/Berlin", "America/New_York", "UTC" }) {
        ZoneScope scope(zone);
        const LocalTimeOffsets offsets;
        int answered = 0;
        // Every 7 hours over decades hits both sides of every change and the changes' days.
        const QDateTime start(QDate(1970, 1, 1), QTime(0, 0));
        for (qint64 h = 0; h < 24 * 365 * 60; h += 7) {
            const QDateTime local = start.addSecs(h * 3600 + 1234);
            if (const auto fast = offsets.toMSecsSinceEpoch(local)) {
                ++answered;
                ASSERT_EQ(*fast, local.toMSecsSinceEpoch()) << zone << " " << local.toString().toStdString();
            }
        }
        // The loop makes 75,086 steps; a time without an answer is skipped, not failed.
        EXPECT_GT(answered, 60000) << zone << ": the table should answer almost everywhere";
    }
}
