// Start of the whole program over a store of 20,000 members, measured from process start: the
// bench fills a store in a home of its own, then starts itself with "--child" several times. The
// child does what the program's main() does (application, main window, application view,
// plug-ins) and reports when the home screen has painted with its counts, today's birthdays and
// this month's jubilees. Times are read on the
// monotonic clock both processes share, so the parent's clock starts before the process exists
// (library loading included). Run with QT_QPA_PLATFORM=offscreen (or under Xvfb).

#include "core/platform/plugin_registry.h"
#include "data/database/app_database.h"
#include "data/database/tables/members_table.h"
#include "main_window.h"
#include "presentation/dashboard/dashboard_screen.h"
#include "presentation/dashboard/widgets/dashboard_tile.h"
#include "bench_store.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace velun;

namespace {

// One executable plays two parts. The parent prepares a home folder with a filled store, points
// the child's environment at it and notes the time just before each start. The child builds the
// window, waits for a paint with the home screen ready and prints four clock readings as "name
// value" lines. The parent subtracts its own reading from them and prints the medians over the
// runs.
constexpr int memberCount = 20000;

// Gives an absolute reading rather than a span, so the child can print it as it is and the parent
// can subtract its start time.
double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void fill(const QString& path)
{
    AppDatabase db(path);
    db.transaction([](Connection& c) {
          const QDate today = QDate::currentDate();
          QList<MembersCompanion> members;
          for (int i = 0; i < memberCount; ++i) {
              MembersCompanion m;
              m.memberId = QStringLiteral("M%1").arg(i);
              m.firstName = QStringLiteral("Vorname %1").arg(i % 400);
              m.lastName = QStringLiteral("Nachname %1").arg(i % 997);
              // Days stop at 28 here and at 27 below, so every date is valid. For i = 30 the birth
              // date is 3 July 1980 and the entry date 4 May 2000.
              m.birthDate = QDate(1950 + i % 55, 1 + i % 12, 1 + i % 28).startOfDay();
              m.entryDate = QDate(1970 + i % 55, 1 + (i / 7) % 12, 1 + i % 27).startOfDay();
              // Counts back 0 to 799 days from the day of filling. In a home kept with "--home"
              // the dates stay put, so their age grows from one use to the next.
              m.mteSince = today.addDays(-(i % 800)).startOfDay();
              m.gender = i % 2 ? QStringLiteral("weiblich") : QStringLiteral("männlich");
              m.contributionGroup = QStringLiteral("Gruppe %1").arg(i % 9);
              m.city = QStringLiteral("Stadt");
              m.emailPrivate = QStringLiteral("m%1@example.org").arg(i);
              m.mobilePrivate = QStringLiteral("0170 %1").arg(i);
              m.company1 = QStringLiteral("Werk AG");
              m.importedAt = QDateTime::currentDateTime();
              members << m;
          }
          c.batchInsert<MembersTable>(members);
          bench::writeHomeHistory(c, memberCount);
      }).waitForFinished();
    db.close();
}

// The child: main() of the program, watched.
int child(int argc, char** argv)
{
    const double entered = nowMs();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velun Manager"));
    QApplication::setDesktopFileName(QStringLiteral("velun-manager"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/logos/velun_logo.png")));
    const double appMade = nowMs();
    MainWindow window;
    window.installApplicationView(PluginRegistry::instance());
    window.show();
    const double shown = nowMs();

    DashboardScreen* home = window.findChild<DashboardScreen*>();
    if (!home) {
        std::fprintf(stderr, "no home screen\n");
        return 1;
    }
    // The tile is tested before its text is read, as it may not exist yet. A block counts only
    // when its class is the card itself; a widget of any other class under that key means not
    // ready.
    auto ready = [&] {
        return home->stateName() == u"content" && home->tile(QStringLiteral("og_changes"))
            && !home->tile(QStringLiteral("og_changes"))->countText().isEmpty()
            && !home->tile(QStringLiteral("outdated_data"))->countText().isEmpty()
            && home->block(QStringLiteral("card_birthdays"))
            && QString::fromLatin1(home->block(QStringLiteral("card_birthdays"))->metaObject()->className())
            == u"velun::BirthdayCard"
            && QString::fromLatin1(home->block(QStringLiteral("card_jubilees"))->metaObject()->className())
            == u"velun::JubileeCard";
    };
    double painted = -1;
    // Installed on the application, it sees events for all widgets before they do, so the time is
    // that of the paint event's delivery. Passing on the base class result lets the event through.
    struct PaintWatch : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                onPaint();
            return QObject::eventFilter(o, e);
        }
    } watch;
    watch.onPaint = [&] {
        // Keeps the first paint that finds the screen ready; testing painted first also spares
        // later paints the lookups.
        if (painted < 0 && ready())
            painted = nowMs();
    };
    app.installEventFilter(&watch);
    const double wait = nowMs();
    // Gives up after 30 seconds, well within the parent's 60, so the child can still report and
    // exit with 1 by itself.
    while ((painted < 0) && nowMs() - wait < 30000)
        app.processEvents(QEventLoop::AllEvents, 5);
    app.removeEventFilter(&watch);
    // The parent looks these names up, and takes only lines of exactly two words.
    std::printf("entered %.3f\napp %.3f\nshown %.3f\npainted %.3f\n", entered, appMade, shown, painted);
    std::fflush(stdout);
    return painted < 0 ? 1 : 0;
}

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values,
// and -1 when no run succeeded.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--child")
            return child(argc, argv);
    }
    // "--home DIR" keeps the home (filled once) for a profiler to start the child in:
    // HOME=DIR XDG_CONFIG_HOME=DIR/.config valgrind --tool=callgrind process_start_bench --child
    int runs = 5;
    QString kept;
    for (int i = 1; i + 1 < argc; ++i) {
        // Zero, a negative number or text that is no number ends up as one run.
        if (QByteArray(argv[i]) == "--runs")
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());
        if (QByteArray(argv[i]) == "--home")
            kept = QString::fromLocal8Bit(argv[i + 1]);
    }
    QTemporaryDir temporary;
    const QDir home(kept.isEmpty() ? temporary.path() : kept);
    home.mkpath(QStringLiteral("Documents"));
    home.mkpath(QStringLiteral(".config"));
    // A store already in a kept home is used as it stands, so a change to fill shows only after
    // that file is deleted.
    if (!home.exists(QStringLiteral("Documents/harnwick_manager.sqlite")))
        fill(home.filePath(QStringLiteral("Documents/harnwick_manager.sqlite")));

    // Starting from the system environment passes on settings such as QT_QPA_PLATFORM. The XDG
    // folders are set along with HOME because they would take precedence if the caller had them
    // set.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    std::vector<double> toMain, toApp, toShown, toPainted;
    for (int run = 1; run <= runs; ++run) {
        QProcess p;
        p.setProcessEnvironment(env);
        // Warnings go to the terminal, which leaves standard output to the lines parsed below.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const double started = nowMs();
        p.start(QString::fromLocal8Bit(argv[0]), { QStringLiteral("--child") });
        // A failed run is reported and left out of the medians.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::printf("run %d: the child failed (%s)\n", run, p.readAllStandardOutput().constData());
            continue;
        }
        QHash<QByteArray, double> at;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                at.insert(parts[0], parts[1].toDouble());
        }
        // All four spans count from the same start and so include one another: started at 1000 and
        // entered at 1042.5 gives 42.5 ms.
        toMain.push_back(at.value("entered") - started);
        toApp.push_back(at.value("app") - started);
        toShown.push_back(at.value("shown") - started);
        toPainted.push_back(at.value("painted") - started);
        std::printf("run %d from process start: main() %.1f ms, application made %.1f ms, window shown %.1f ms, "
                    "home with counts painted %.1f ms\n",
            run, toMain.back(), toApp.back(), toShown.back(), toPainted.back());
    }
    std::printf("median of %d from process start: main() %.1f ms, application made %.1f ms, window shown %.1f ms, "
                "home with counts painted %.1f ms\n",
        runs, median(toMain), median(toApp), median(toShown), median(toPainted));
    return 0;
}
