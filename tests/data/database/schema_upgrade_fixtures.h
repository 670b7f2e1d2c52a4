#pragma once

// Files of older schema versions, made by the tests themselves: the five tables a file of
// version 1 holds, with their columns of that version, a few rows in each, and helpers to
// bring such a file to any later version and to compare files.

#include "data/database/connection.h"
#include "data/database/schema_upgrade.h"
#include "database_test_helpers.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace velun::test {

inline constexpr auto oldNow = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";

// The version-1 tables. The member number was unique on its own then, so the file cannot
// take one member in two data modes until the members table is rebuilt.
inline QString versionOneSchema()
{
    return QStringLiteral(
        "CREATE TABLE members (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
        "member_id TEXT NOT NULL UNIQUE, last_name TEXT NOT NULL, first_name TEXT NOT NULL, street TEXT, "
        "postal_code TEXT, city TEXT, state TEXT, birth_date INTEGER, gender TEXT, fam_rs TEXT, "
        "velun_app_id TEXT, email_private TEXT, email_aih TEXT, phone_private TEXT, mobile_private TEXT, "
        "company1 TEXT, location1 TEXT, preferred_location TEXT, work_location TEXT, activity TEXT, "
        "entry_date INTEGER, mte_since INTEGER, recruiter_last_name TEXT, "
        "is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)), "
        "is_in_exit_process INTEGER NOT NULL DEFAULT 0 CHECK (is_in_exit_process IN (0, 1)), "
        "imported_at INTEGER NOT NULL, import_record_id INTEGER, "
        "created_at INTEGER NOT NULL DEFAULT %1, updated_at INTEGER NOT NULL DEFAULT %1);"
        "CREATE TABLE movements (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, member_id TEXT NOT NULL, "
        "member_table_id INTEGER, last_name TEXT NOT NULL, first_name TEXT NOT NULL, street TEXT, "
        "postal_code TEXT, city TEXT, birth_date INTEGER, email_private TEXT, phone_private TEXT, "
        "mobile_private TEXT, movement_type TEXT NOT NULL, entry_date INTEGER, exit_date INTEGER, "
        "death_date INTEGER, exit_reason TEXT, is_active INTEGER CHECK (is_active IN (0, 1)), from_og TEXT, "
        "to_og TEXT, company1 TEXT, location1 TEXT, recruiter_last_name TEXT, recruiter_first_name TEXT, "
        "velun_app_registration_nr TEXT, import_record_id INTEGER, "
        "created_at INTEGER NOT NULL DEFAULT %1, updated_at INTEGER NOT NULL DEFAULT %1);"
        "CREATE TABLE board_members (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, member_id TEXT NOT NULL, "
        "position TEXT NOT NULL, start_date INTEGER NOT NULL, end_date INTEGER, "
        "is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)), "
        "created_at INTEGER NOT NULL DEFAULT %1, updated_at INTEGER NOT NULL DEFAULT %1);"
        "CREATE TABLE import_records (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
        "import_type TEXT NOT NULL, file_name TEXT NOT NULL, og_name TEXT, import_date INTEGER NOT NULL, "
        "record_count INTEGER NOT NULL, status TEXT NOT NULL, error_message TEXT, "
        "created_at INTEGER NOT NULL DEFAULT %1);"
        "CREATE TABLE settings (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, og_name TEXT, "
        "og_position TEXT, og_mobile TEXT, og_website TEXT, reply_email TEXT, "
        "whatsapp_birthday_template TEXT, outdated_data_email_template TEXT, data_verification_template TEXT, "
        "email_signature TEXT, outdated_data_threshold_days INTEGER NOT NULL DEFAULT 365, "
        "updated_at INTEGER NOT NULL DEFAULT %1);"
        // The indexes of that time; the last six are made by no upgrade step.
        "CREATE INDEX idx_members_member_id ON members(member_id);"
        "CREATE INDEX idx_members_last_name ON members(last_name);"
        "CREATE INDEX idx_movements_movement_type ON movements(movement_type);"
        "CREATE INDEX idx_movements_entry_date ON movements(entry_date);"
        "CREATE INDEX idx_movements_exit_date ON movements(exit_date);"
        "CREATE INDEX idx_movements_member_id ON movements(member_id);"
        "CREATE INDEX idx_board_members_member_id ON board_members(member_id);"
        "CREATE INDEX idx_board_members_is_active ON board_members(is_active);")
        .arg(QLatin1String(oldNow));
}

inline QString versionOneRows()
{
    return QStringLiteral(
        "INSERT INTO members VALUES (3, '1001', 'Müller', 'Anna', 'Hauptstr. 1', '12345', 'Berlin', 'Berlin', "
        "315529200, 'weiblich', '1', 'app-1', 'anna@example.org', 'anna@velun.example', '030 123', "
        "'0170 111 / 0171 222', 'Firma A', 'Werk 1', 'Werk 2', 'Berlin', 'Schlosserin', 946681200, 1577833200, "
        "'Schmidt', 1, 0, 1700000000, 2, 1690000000, 1690000001);"
        "INSERT INTO members VALUES (7, '1002', 'O''Brien', 'Seán', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, 1, 1700000000, NULL, "
        "1690000000, 1690000002);"
        "INSERT INTO members VALUES (8, '1003', 'Zhang', '伟', 'Weg 2', '0815', 'Köln', 'NRW', -86400, 'm', "
        "'nein', NULL, NULL, NULL, NULL, '+49 171 333', 'Firma B', NULL, NULL, NULL, 'Elektriker', 0, NULL, NULL, "
        "1, 0, 1700000000, 2, 1690000000, 1690000003);"
        "INSERT INTO movements VALUES (1, '1004', NULL, 'Neu', 'Nina', 'Gasse 3', '20000', 'Hamburg', 631148400, "
        "'nina@example.org', NULL, '0160 1', 'eintritt', 1672527600, NULL, NULL, NULL, 1, NULL, NULL, 'Firma C', "
        "'Werk 3', 'Werber', 'Wanda', 'REG-7', 1, 1680000000, 1680000000);"
        "INSERT INTO movements VALUES (2, '1005', 42, 'Alt', 'Otto', NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "'austritt', NULL, 1675206000, 1675000000, 'Tod', NULL, 'OG Süd', 'OG Nord', NULL, NULL, NULL, NULL, NULL, "
        "NULL, 1680000000, 1680000001);"
        "INSERT INTO board_members VALUES (1, '1001', 'Vorsitzende', 1600000000, NULL, 1, 1600000000, 1600000000);"
        "INSERT INTO board_members VALUES (2, '1002', 'Kassenwart', 1500000000, 1600000000, 1, 1500000000, 1600000000);"
        "INSERT INTO board_members VALUES (4, '1003', '', 1610000000, NULL, 1, 1610000000, 1610000000);"
        "INSERT INTO import_records VALUES (1, 'bewegungen', 'bewegungen.csv', NULL, 1680000000, 2, 'success', NULL, "
        "1680000000);"
        "INSERT INTO import_records VALUES (2, 'stammdaten', '20231114_OG Nord_all.csv', 'OG Nord', 1699916400, 3, "
        "'in_progress', 'Abbruch', 1700000000);"
        "INSERT INTO settings VALUES (4, 'OG Nord', 'Vorsitzende', '0170 999', 'https://og-nord.example', "
        "'og@example.org', 'Alles Gute, {{vorname}}!', 'Bitte prüfen', 'Stimmen deine Daten?', 'Viele Grüße', "
        "200, 1650000000);");
}

// The columns of each version-1 table, for comparing its rows before and after an upgrade.
inline const QMap<QString, QString>& versionOneColumns()
{
    static const QMap<QString, QString> columns = {
        { QStringLiteral("members"),
            QStringLiteral(
                "id, member_id, last_name, first_name, street, postal_code, city, state, birth_date, gender, "
                "fam_rs, velun_app_id, email_private, email_aih, phone_private, mobile_private, company1, "
                "location1, preferred_location, work_location, activity, entry_date, mte_since, "
                "recruiter_last_name, is_active, is_in_exit_process, imported_at, import_record_id, "
                "created_at, updated_at") },
        { QStringLiteral("movements"),
            QStringLiteral(
                "id, member_id, member_table_id, last_name, first_name, street, postal_code, city, birth_date, "
                "email_private, phone_private, mobile_private, movement_type, entry_date, exit_date, "
                "death_date, exit_reason, is_active, from_og, to_og, company1, location1, "
                "recruiter_last_name, recruiter_first_name, velun_app_registration_nr, import_record_id, "
                "created_at, updated_at") },
        { QStringLiteral("board_members"),
            QStringLiteral("id, member_id, position, start_date, end_date, is_active, created_at, updated_at") },
        { QStringLiteral("import_records"),
            QStringLiteral("id, import_type, file_name, og_name, import_date, record_count, status, error_message, "
                           "created_at") },
        { QStringLiteral("settings"),
            QStringLiteral("id, og_name, og_position, og_mobile, og_website, reply_email, whatsapp_birthday_template, "
                           "outdated_data_email_template, data_verification_template, email_signature, "
                           "outdated_data_threshold_days, updated_at") },
    };
    return columns;
}

// Readable forms for the test messages, each value with its kind.
inline QString valueText(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("NULL") : QString::fromLatin1(v.typeName()) + u':' + v.toString();
}

inline std::string str(const QList<QVariantList>& rows)
{
    QStringList lines;
    for (const QVariantList& row : rows) {
        QStringList parts;
        for (const QVariant& v : row)
            parts << valueText(v);
        lines << u'(' + parts.join(QStringLiteral(", ")) + u')';
    }
    return lines.join(u'\n').toStdString();
}

inline std::string str(const QStringList& list)
{
    return list.join(QStringLiteral(", ")).toStdString();
}

// A connection of the store's kind on a file of the test's own making.
inline std::unique_ptr<Connection> openConnection(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    return std::make_unique<Connection>(db);
}

// A version-1 file with its rows, brought by the upgrade steps to `version` and marked so;
// `prepare` may change the version-1 file first.
inline void writeFileAt(const QString& path, int version, const std::function<void(Connection&)>& prepare = {},
    const QString& schema = versionOneSchema())
{
    auto c = openConnection(path);
    // Only the test's own preparation goes without waiting for the disk; the upgrade under
    // test runs on the store's connection with SQLite's defaults.
    c->executeScript(QStringLiteral("PRAGMA synchronous = OFF;"));
    c->executeScript(schema);
    c->executeScript(versionOneRows());
    if (prepare)
        prepare(*c);
    upgradeSchema(*c, 1, version);
    c->setUserVersion(version);
}

// Everything a file holds: its schema entries and every row of every table with the kind of
// each value. The sequence counters are left out: they only ever grow, and a repeated step
// may advance them.
inline QString dumpOf(Connection& c)
{
    QString out;
    const SqlRows schema = c.query(QStringLiteral(
        "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name <> 'sqlite_sequence' ORDER BY type, name"));
    QStringList tables;
    for (const QVariantList& row : schema.rows) {
        QStringList parts;
        for (const QVariant& v : row)
            parts << v.toString();
        out += parts.join(u" | ") + u'\n';
        if (row.at(0).toString() == u"table")
            tables << row.at(1).toString();
    }
    for (const QString& table : tables) {
        const SqlRows rows = c.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        out += table + u'\n';
        for (const QVariantList& row : rows.rows) {
            QStringList parts;
            for (const QVariant& v : row)
                parts << valueText(v);
            out += QStringLiteral("  ") + parts.join(u", ") + u'\n';
        }
    }
    return out;
}

inline QString dumpOf(const QString& path)
{
    return dumpOf(*openConnection(path));
}

// Interrupts the statement that `when` picks (by its running number from 1 and its text):
// SQLite stops it as it would on a failure, before it changed anything. Statements that run
// too briefly to notice (BEGIN, COMMIT) complete all the same.
class StatementInterrupter {
public:
    using Picker = std::function<bool(int number, const QString& sql)>;

    StatementInterrupter(Connection& c, Picker when)
        : db_(c.handle())
        , when_(std::move(when))
    {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementInterrupter::onStatement, this);
    }
    ~StatementInterrupter() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    StatementInterrupter(const StatementInterrupter&) = delete;
    StatementInterrupter& operator=(const StatementInterrupter&) = delete;

    int statements() const { return count_; }
    bool fired() const { return fired_; }

private:
    static int onStatement(unsigned, void* self, void*, void* sql)
    {
        auto* me = static_cast<StatementInterrupter*>(self);
        ++me->count_;
        if (!me->fired_ && me->when_(me->count_, QString::fromUtf8(static_cast<const char*>(sql)))) {
            me->fired_ = true;
            sqlite3_interrupt(me->db_);
        }
        return 0;
    }

    sqlite3* db_;
    Picker when_;
    int count_ = 0;
    bool fired_ = false;
};

} // namespace velun::test
