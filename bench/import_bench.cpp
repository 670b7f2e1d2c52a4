// Times the master-data import the way the import screen runs it.
//
//   import_bench [--rounds N]
//       Generates 20,000 members (25 columns), lets the sqlite3 shell `.import` the file into
//       an empty table for comparison, then imports it twice into a fresh database (the
//       second time with 5% of the members changed, so the change log has work); then the
//       same two imports again, each as a whole process of its own (this program with
//       `stammdaten FILE` and a fresh HOME), next to the shell's whole process. Reports the
//       best of N rounds (default 3).
//   import_bench stammdaten|bewegungen FILE [--og-name NAME] [--date YYYY-MM-DD]
//       Runs the real import of FILE into the database of the documents folder (HOME) and
//       prints the import record and the time. Group name and date default to those of the
//       file name (or the file's base name and today).
//   import_bench xlsx|lf_xlsx FILE [--password PW] [--roles] [--wahlbetrieb NAME --date YYYY-MM-DD]
//       Runs the workbook import of FILE (data mode "og" or "lf") with the stored workbook
//       mapping into the database of the documents folder; --roles reads the role sheets.
//
// Peak memory of the whole process: /usr/bin/time -v import_bench

#include "core/errors/app_exception.h"
#include "core/utils/chosen_file.h"
#include "core/utils/time_zone_lookup.h"
#include "data/database/app_database.h"
#include "data/database/tables/import_records_table.h"
#include "data/database/tables/member_changes_table.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/csv_import_service.h"
#include "domain/services/xlsx_import_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <time.h>

using namespace velun;

namespace {

struct Options {
    QString kind;
    QString file;
    std::optional<QString> ogName;
    std::optional<QDate> date;
    std::optional<QString> password;
    bool roles = false;
};

double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

// CPU time (user and system) of this process, or of its finished children, in ms: steadier
// than wall time on a busy machine.
double cpuMs(bool children = false)
{
    if (!children) {
        timespec ts {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    }
    rusage u {};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

// 25 columns of the default master-data mapping; `variant` changes 5% of the members.
QByteArray generateMembers(int count, bool variant)
{
    static const char* firstNames[]
        = { "Anna", "Bernd", "Clara", "Dieter", "Elif", "Frank", "Gül", "Hanna", "Igor", "Jana" };
    static const char* lastNames[] = { "Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner",
        "Becker", "Schulz", "Hoffmann", "Özdemir", "Kowalski" };
    static const char* cities[] = { "Berlin", "Köln", "Hamburg", "München", "Leipzig", "Essen", "Bremen" };
    static const char* companies[] = { "Stadtwerke", "Klinikum Nord", "Verkehrsbetriebe", "Landesamt", "Post AG" };
    static const char* activities[] = { "Pflege", "Verwaltung", "Fahrdienst", "IT", "Erziehung", "Technik" };
    static const char* groups[] = { "B1", "B2", "B3", "R1", "S1" };

    const ColumnMapping mapping = ColumnMappingService::defaultStammdatenMapping();
    QStringList headers;
    for (const auto& [key, header] : mapping)
        headers << header;
    QString text = headers.join(u';') + u'\n';
    text.reserve(count * 260);
    for (int i = 0; i < count; ++i) {
        const bool changed = variant && i % 20 == 7;
        const QString street = QStringLiteral("Hauptstraße %1").arg(changed ? i % 97 + 200 : i % 97 + 1);
        const QStringList cells {
            QString::number(100000 + i),
            QString::fromUtf8(lastNames[i % 12]),
            QString::fromUtf8(firstNames[(i / 12) % 10]),
            street,
            QStringLiteral("%1").arg(10000 + (i * 37) % 89999, 5, 10, QChar(u'0')),
            QString::fromUtf8(cities[i % 7]),
            QStringLiteral("Deutschland"),
            QStringLiteral("%1.%2.%3")
                .arg(1 + i % 28, 2, 10, QChar(u'0'))
                .arg(1 + i % 12, 2, 10, QChar(u'0'))
                .arg(1950 + i % 50),
            i % 2 ? QStringLiteral("w") : QStringLiteral("m"),
            i % 3 ? QStringLiteral("ja") : QStringLiteral("nein"),
            QStringLiteral("APP-%1").arg(i),
            changed ? QStringLiteral("neu%1@example.org").arg(i) : QStringLiteral("mitglied%1@example.org").arg(i),
            i % 10 ? QString() : QStringLiteral("amt%1@example.org").arg(i),
            QStringLiteral("030 %1").arg(1000000 + i),
            i % 4 ? QStringLiteral("0171 %1").arg(2000000 + i)
                  : QStringLiteral("0171 %1 / 0160 %2").arg(2000000 + i).arg(3000000 + i),
            QString::fromUtf8(companies[i % 5]),
            QStringLiteral("Betrieb %1").arg(i % 40),
            QStringLiteral("Wahlbetrieb %1").arg(i % 8),
            QString::fromUtf8(cities[(i + 3) % 7]),
            QString::fromUtf8(activities[i % 6]),
            QStringLiteral("%1%2%3")
                .arg(1 + i % 28, 2, 10, QChar(u'0'))
                .arg(1 + i % 12, 2, 10, QChar(u'0'))
                .arg(1980 + i % 40),
            QStringLiteral("%1-%2-%3")
                .arg(2015 + i % 9)
                .arg(1 + i % 12, 2, 10, QChar(u'0'))
                .arg(1 + i % 28, 2, 10, QChar(u'0')),
            i % 5 ? QString() : QStringLiteral("Werber"),
            i % 5 ? QString() : QStringLiteral("Wilma"),
            QString::fromUtf8(groups[i % 5]),
        };
        text += cells.join(u';');
        text += u'\n';
    }
    return text.toUtf8();
}

// The sqlite3 shell's own CSV import into an empty table, process start included.
std::optional<Timing> sqliteShellImport(const QString& csvPath, const QString& dbPath)
{
    QProcess p;
    const double cpu = cpuMs(true);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"),
        { QStringLiteral("-cmd"), QStringLiteral(".mode csv"), QStringLiteral("-cmd"), QStringLiteral(".separator ;"),
            dbPath, QStringLiteral(".import '%1' members").arg(csvPath) });
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3: %s\n", p.readAllStandardError().constData());
        return std::nullopt;
    }
    return Timing { ms(t), cpuMs(true) - cpu };
}

// This program importing `csvPath` into the store of `home`, as a process of its own: start,
// Qt, opening (and, the first time, creating) the store, the import, the exit.
std::optional<Timing> wholeProcessImport(const QString& csvPath, const QString& home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    p.setProcessEnvironment(env);
    const double cpu = cpuMs(true);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), { QStringLiteral("stammdaten"), csvPath });
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "import process: %s%s\n", p.readAllStandardOutput().constData(),
            p.readAllStandardError().constData());
        return std::nullopt;
    }
    return Timing { ms(t), cpuMs(true) - cpu };
}

void printRecord(AppDatabase& db)
{
    const auto records
        = db.run([](Connection& c) {
                return c.select<ImportRecordsTable>({ .orderBy = QStringLiteral("\"id\" DESC"), .limit = 1 });
            }).result();
    if (records.isEmpty())
        return;
    const ImportRecordData& r = records.first();
    std::printf("import record %lld: type %s, file %s, group %s, date %s, rows %lld, status %s%s%s\n", qlonglong(r.id),
        qPrintable(r.importType), qPrintable(r.fileName), qPrintable(r.ogName.value_or(QStringLiteral("-"))),
        qPrintable(r.importDate.toString(Qt::ISODate)), qlonglong(r.recordCount), qPrintable(r.status),
        r.errorMessage ? ", " : "", qPrintable(r.errorMessage.value_or(QString())));
}

qint64 changeRows(AppDatabase& db)
{
    return db
        .run([](Connection& c) {
            return c.query(QStringLiteral("SELECT COUNT(*) FROM member_changes")).rows.at(0).at(0).toLongLong();
        })
        .result();
}

int synthetic(int rounds)
{
    constexpr int members = 20000;
    QTemporaryDir dir;
    const QByteArray first = generateMembers(members, false);
    const QByteArray second = generateMembers(members, true);
    const QString csvPath = dir.filePath(QStringLiteral("20240115_OG Bench_all.csv"));
    const QString changedPath = dir.filePath(QStringLiteral("20240116_OG Bench_all.csv"));
    for (const auto& [path, bytes] : { std::pair { csvPath, &first }, std::pair { changedPath, &second } }) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size())
            return 1;
    }
    std::printf("file: %d members, 25 columns, %.1f MB; best of %d rounds\n", members, first.size() / 1e6, rounds);

    // The machine's load varies; the best of several rounds is the fairest comparison.
    Timing best[3];
    Timing wholeBest[3]; // the shell, then the two imports, each a process of its own
    auto keep = [](Timing& b, Timing t) {
        b.wall = (b.wall == 0 || t.wall < b.wall) ? t.wall : b.wall;
        b.cpu = (b.cpu == 0 || t.cpu < b.cpu) ? t.cpu : b.cpu;
    };
    const ColumnMapping mapping = ColumnMappingService::defaultStammdatenMapping();
    for (int round = 0; round < rounds; ++round) {
        const QString tag = QString::number(round);
        if (const auto shell
            = sqliteShellImport(csvPath, dir.filePath(QStringLiteral("shell") + tag + QStringLiteral(".sqlite"))))
            keep(best[0], *shell);
        auto db
            = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("store") + tag + QStringLiteral(".sqlite")));
        db->getSettings().waitForFinished(); // open and create the file before timing
        CsvImportService service(db);
        const QByteArray* files[2] = { &first, &second };
        for (int run = 0; run < 2; ++run) {
            const double cpu = cpuMs();
            QElapsedTimer t;
            t.start();
            const ImportResult r
                = service
                      .importStammdatenWithMapping(*files[run], QFileInfo(csvPath).fileName(), QStringLiteral("og"),
                          QDateTime(QDate(2024, 1, 15 + run), QTime(0, 0)), QStringLiteral("OG Bench"), mapping)
                      .result();
            const Timing took { ms(t), cpuMs() - cpu };
            if (!r.success) {
                std::fprintf(stderr, "import failed: %s\n", qPrintable(r.errorMessage.value_or(QString())));
                return 1;
            }
            keep(best[run + 1], took);
            std::printf("round %d: import %d (%s) %lld members in %.1f ms (cpu %.1f ms), %lld change rows\n", round + 1,
                run + 1, run == 0 ? "empty database" : "5% changed", qlonglong(r.recordCount), took.wall, took.cpu,
                qlonglong(changeRows(*db)));
        }
        if (round == rounds - 1)
            printRecord(*db);
        db->close();

        const QString home = dir.filePath(QStringLiteral("home") + tag);
        if (!QDir().mkpath(home + QStringLiteral("/Documents")))
            return 1;
        const std::optional<Timing> whole[3] = {
            sqliteShellImport(csvPath, dir.filePath(QStringLiteral("whole") + tag + QStringLiteral(".sqlite"))),
            wholeProcessImport(csvPath, home),
            wholeProcessImport(changedPath, home),
        };
        for (int i = 0; i < 3; ++i) {
            if (!whole[i])
                return 1;
            keep(wholeBest[i], *whole[i]);
        }
        std::printf("round %d, whole processes: shell %.1f ms, import 1 %.1f ms, import 2 %.1f ms\n", round + 1,
            whole[0]->wall, whole[1]->wall, whole[2]->wall);
    }
    if (best[0].wall > 0) {
        std::printf("sqlite3 shell .import into an empty table: %.1f ms (cpu %.1f ms)\n", best[0].wall, best[0].cpu);
        for (int run = 1; run <= 2; ++run)
            std::printf("import %d%s: %.1f ms, ratio %.2f (cpu %.1f ms, ratio %.2f); goal: at most 2\n", run,
                run == 2 ? " with change log" : "", best[run].wall, best[run].wall / best[0].wall, best[run].cpu,
                best[run].cpu / best[0].cpu);
    }
    std::printf("whole processes: sqlite3 shell .import %.1f ms (cpu %.1f ms)\n", wholeBest[0].wall, wholeBest[0].cpu);
    for (int run = 1; run <= 2; ++run)
        std::printf("whole process, import %d%s: %.1f ms, ratio %.2f (cpu %.1f ms, ratio %.2f); goal: at most 2\n",
            run, run == 1 ? " into a new store" : " with change log", wholeBest[run].wall,
            wholeBest[run].wall / wholeBest[0].wall, wholeBest[run].cpu, wholeBest[run].cpu / wholeBest[0].cpu);
    return 0;
}

int realImport(const Options& o)
{
    auto db = std::make_shared<AppDatabase>();
    if (db->path().isEmpty())
        throw AppException(QStringLiteral("Kein Dokumente-Ordner gefunden"));
    // The store opens on its worker while the file is read, as in the program, where it is
    // open long before a file is chosen.
    QFuture<SettingsData> opened = db->getSettings();
    const QByteArray bytes = ChosenFile::readNow(o.file);
    const QString fileName = QFileInfo(o.file).fileName();
    opened.waitForFinished();
    CsvImportService service(db);
    QElapsedTimer t;
    t.start();
    ImportResult r;
    if (o.kind == u"bewegungen") {
        const ColumnMapping mapping = ColumnMappingService(db).getBewegungenMapping().result();
        t.restart();
        r = service.importBewegungenWithMapping(bytes, fileName, mapping).result();
    } else {
        const auto fromName = CsvImportService::parseFileName(fileName);
        const QString ogName = o.ogName.value_or(fromName ? fromName->ogName : QFileInfo(o.file).completeBaseName());
        const QDateTime date = o.date ? QDateTime(*o.date, QTime(0, 0))
                                      : (fromName ? fromName->date : QDateTime(QDate::currentDate(), QTime(0, 0)));
        const ColumnMapping mapping = ColumnMappingService(db).getStammdatenMapping().result();
        t.restart();
        r = service.importStammdatenWithMapping(bytes, fileName, QStringLiteral("og"), date, ogName, mapping).result();
    }
    const double elapsed = ms(t);
    std::printf("database: %s\n", qPrintable(db->path()));
    if (r.success)
        std::printf("imported %lld rows in %.1f ms\n", qlonglong(r.recordCount), elapsed);
    else
        std::printf("failed after %.1f ms: %s\n", elapsed, qPrintable(r.errorMessage.value_or(QString())));
    printRecord(*db);
    db->close();
    return r.success ? 0 : 1;
}

int workbookImport(const Options& o)
{
    const QByteArray bytes = ChosenFile::readNow(o.file);
    const QString fileName = QFileInfo(o.file).fileName();
    const bool lf = o.kind == u"lf_xlsx";
    auto db = std::make_shared<AppDatabase>();
    if (db->path().isEmpty())
        throw AppException(QStringLiteral("Kein Dokumente-Ordner gefunden"));
    db->getSettings().waitForFinished();
    const ColumnMappingService mappings(db);
    const ColumnMapping mapping = (lf ? mappings.getLfMapping() : mappings.getXlsxMapping()).result();
    const QString ogName = o.ogName.value_or(QFileInfo(o.file).completeBaseName());
    const QDateTime date(o.date.value_or(QDate::currentDate()), QTime(0, 0));
    XlsxImportService service(db);
    QElapsedTimer t;
    t.start();
    const XlsxImportResult r = service
                                   .importXlsxWithMapping(bytes, fileName, ogName, date,
                                       lf ? QStringLiteral("lf") : QStringLiteral("og"), o.roles, mapping, o.password)
                                   .result();
    const double elapsed = ms(t);
    std::printf("database: %s\n", qPrintable(db->path()));
    if (r.success)
        std::printf("imported %lld members in %.1f ms\n", qlonglong(r.memberCount), elapsed);
    else
        std::printf("failed after %.1f ms: %s\n", elapsed, qPrintable(r.errorMessage.value_or(QString())));
    printRecord(*db);
    db->close();
    return r.success ? 0 : 1;
}

int usage(const char* self)
{
    std::fprintf(
        stderr,
        "usage: %s [--rounds N | stammdaten|bewegungen FILE [--og-name NAME] [--date YYYY-MM-DD]\n"
        "       | xlsx|lf_xlsx FILE [--password PW] [--roles] [--wahlbetrieb NAME --date YYYY-MM-DD]]\n",
        self);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZoneLookup(); // as the application does at its start
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == u"--rounds")
        return synthetic(args.size() == 2 ? std::max(1, args.at(1).toInt()) : 3);

    // One entry per kind of file; further kinds add a line here.
    const std::map<QString, std::function<int(const Options&)>> kinds {
        { QStringLiteral("stammdaten"), realImport },
        { QStringLiteral("bewegungen"), realImport },
        { QStringLiteral("xlsx"), workbookImport },
        { QStringLiteral("lf_xlsx"), workbookImport },
    };
    const auto kind = kinds.find(args.first());
    if (kind == kinds.end() || args.size() < 2)
        return usage(argv[0]);
    Options o { args.at(0), args.at(1), std::nullopt, std::nullopt, std::nullopt, false };
    for (qsizetype i = 2; i < args.size(); ++i) {
        if ((args.at(i) == u"--og-name" || args.at(i) == u"--wahlbetrieb") && i + 1 < args.size()) {
            o.ogName = args.at(++i);
        } else if (args.at(i) == u"--password" && i + 1 < args.size()) {
            o.password = args.at(++i);
        } else if (args.at(i) == u"--roles") {
            o.roles = true;
        } else if (args.at(i) == u"--date" && i + 1 < args.size()) {
            o.date = QDate::fromString(args.at(++i), Qt::ISODate);
            if (!o.date->isValid())
                return usage(argv[0]);
        } else {
            return usage(argv[0]);
        }
    }
    try {
        return kind->second(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText(e)));
        return 1;
    }
}
