// Opening a store of 20,000 members as a start does: the time from the first statement until
// it runs (the file opened, checked, its journal set, nothing to upgrade), and SQLite's own
// check of the file alone on a bare connection. The file is in the system's cache, as it is
// after the first start of a session. Beside the wall time, the processor time the process
// spent (the waiting thread spends none), which a busy machine does not inflate.

#include "core/utils/time_zone_lookup.h"
#include "data/database/app_database.h"
#include "bench_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace velun;

namespace {

constexpr int memberCount = 20000;
constexpr int runs = 7;

// Every column set, texts of everyday length; one import's change log and the home screen's
// history beside them.
void fill(const QString& path)
{
    AppDatabase db(path);
    db.transaction([](Connection& c) {
          QList<MembersCompanion> rows;
          rows.reserve(memberCount);
          for (int i = 0; i < memberCount; ++i) {
              MembersCompanion m;
              MembersTable::visit(m, [i](int column, auto& slot) {
                  using T = std::remove_cvref_t<decltype(slot.value())>;
                  if constexpr (std::is_same_v<T, QString>)
                      slot = QStringLiteral("Wert %1 für %2").arg(column).arg(i);
                  else if constexpr (std::is_same_v<T, QDateTime>)
                      slot = QDate(1950 + i % 55, 1 + i % 12, 1 + i % 28).startOfDay();
                  else if constexpr (std::is_same_v<T, bool>)
                      slot = true;
                  else
                      slot = qint64(i % 7);
              });
              m.id = i + 1;
              m.memberId = QStringLiteral("M%1").arg(i);
              m.dataMode = QStringLiteral("og");
              rows << m;
          }
          c.batchInsert<MembersTable>(rows);
          c.executeScript(QStringLiteral("INSERT INTO member_changes (member_id, data_mode, change_type, import_date) "
                                         "SELECT member_id, 'og', 'added', 0 FROM members;"));
          bench::writeHomeHistory(c, memberCount);
      }).waitForFinished();
    db.close();
}

double processCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZoneLookup();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("harnwick_manager.sqlite"));
    fill(path);
    std::printf("store of %d members: %.1f MB\n", memberCount, double(QFileInfo(path).size()) / 1e6);

    std::vector<double> opening, openingCpu, check, checkCpu;
    for (int run = 0; run < runs; ++run) {
        AppDatabase db(path);
        QElapsedTimer clock;
        clock.start();
        double cpu = processCpuMs();
        db.run([](Connection&) { return 0; }).waitForFinished();
        opening.push_back(double(clock.nsecsElapsed()) / 1e6);
        openingCpu.push_back(processCpuMs() - cpu);
        db.close();

        sqlite3* bare = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr);
        clock.restart();
        cpu = processCpuMs();
        sqlite3_exec(bare, "PRAGMA quick_check", nullptr, nullptr, nullptr);
        check.push_back(double(clock.nsecsElapsed()) / 1e6);
        checkCpu.push_back(processCpuMs() - cpu);
        sqlite3_close(bare);
    }
    auto report = [](const char* what, const std::vector<double>& wall, const std::vector<double>& cpu) {
        std::printf("%s: wall median %.1f ms (best %.1f), processor median %.1f ms (best %.1f), %d runs\n", what,
            median(wall), *std::min_element(wall.begin(), wall.end()), median(cpu),
            *std::min_element(cpu.begin(), cpu.end()), int(wall.size()));
    };
    report("opening until the first statement runs", opening, openingCpu);
    report("PRAGMA quick_check alone", check, checkCpu);
    return 0;
}
