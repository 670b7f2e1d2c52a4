// Fuzzes the reading of configuration backups: the preview must never crash, and an import
// must either succeed or fail with its message and leave every table as it was.
#include "data/database/app_database.h"
#include "domain/services/config_service.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace velun;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Adds the rows of the listed tables into one total, so a table missing from the list does not
// count in the comparison around an import. Blocks until the query has run.
qint64 rowCount(AppDatabase& db)
{
    return db
        .run([](Connection& c) {
            qint64 n = 0;
            for (const char* table : { "settings", "board_members", "auditors", "audit_records", "strike_leaders",
                     "phone_list_entries", "phone_call_records", "delegates", "custom_field_definitions",
                     "position_history", "import_records", "member_stat_snapshots", "member_changes" })
                n += c.query(QStringLiteral("SELECT count(*) AS n FROM ") + QString::fromLatin1(table))
                         .value(0, u"n")
                         .toLongLong();
            return n;
        })
        .result();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so the database is opened once and rows from a successful import stay for later
    // inputs. The directory is declared first and so destroyed last, after the database file in
    // it.
    static QTemporaryDir dir;
    static auto db = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("fuzz.sqlite")));
    static ConfigService service(db);

    // The size is passed because the input has no terminating zero; malformed UTF-8 becomes
    // replacement characters.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto [preview, error] = ConfigService::parseConfigPreview(text);
    // Exactly one of the two must be set; both or neither aborts.
    check(preview.has_value() != error.has_value());
    if (preview) {
        check(preview->boardMemberCount >= 0 && preview->statisticsCount >= 0);
    }

    // With every option on, no section is left out by choice.
    ConfigImportOptions all;
    for (ConfigOption option : allConfigOptions())
        all.flag(option) = true;
    // Counted afresh for each input, since earlier imports may have added rows.
    const qint64 before = rowCount(*db);
    const ConfigImportResult result = service.importConfig(text, all).result();
    if (!result.success) {
        check(result.errorMessage.has_value());
        check(result.settingsImported == 0 && result.boardMembersImported == 0);
        check(rowCount(*db) == before);
    }
    (void)service.detectSyncConflicts(text).result();
    return 0;
}
