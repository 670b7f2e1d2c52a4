// The statistics screen over a long history: ten years of monthly member imports of a group
// of 20,000 members with 60 buckets in each of the four dimensions. Prints how long the
// screen takes from opening until the chart is drawn ("Gesamt", then a dimension with its
// six largest buckets, then the numbers at the points). With a folder as argument it also
// saves pictures of the window there, for looking at the screen (run under Xvfb).

#include "app/harnwick_manager_app.h"
#include "core/state/providers.h"
#include "core/utils/time_zone_lookup.h"
#include "core/widgets/navigator.h"
#include "data/database/app_database.h"
#include "data/database/import_support.h"
#include "data/database/tables/import_records_table.h"
#include "data/database/tables/member_stat_snapshots_table.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/statistics_providers.h"
#include "presentation/statistics/statistics_screen.h"
#include "presentation/statistics/widgets/statistics_chart.h"
#include "bench_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>

using namespace velun;

namespace {

constexpr int months = 120;
constexpr int bucketsPerDimension = 60;

void fill(const QString& path)
{
    AppDatabase db(path);
    db.transaction([](Connection& c) {
          const QDate first = QDate::currentDate().addMonths(-months);
          for (int m = 0; m < months; ++m) {
              const QDateTime date = first.addMonths(m).startOfDay();
              ImportRecordsCompanion r;
              r.importType = QStringLiteral("stammdaten");
              r.fileName = QStringLiteral("liste.csv");
              r.importDate = date;
              r.recordCount = 18000 + 15 * m + (m % 7) * 40;
              r.status = QStringLiteral("success");
              c.insert<ImportRecordsTable>(r);
              QList<MemberStatSnapshotsCompanion> rows;
              for (const QString& dimension : StatDimension::categories()) {
                  for (int b = 0; b < bucketsPerDimension; ++b) {
                      MemberStatSnapshotsCompanion s;
                      s.importDate = date;
                      s.dimension = dimension;
                      s.bucket = QStringLiteral("%1 %2").arg(dimension).arg(b, 2, 10, QLatin1Char('0'));
                      s.memberCount = 20 + (b * 37) % 900 + m * (b % 5);
                      rows.append(s);
                  }
              }
              c.batchInsert<MemberStatSnapshotsTable>(rows);
          }
      }).waitForFinished();
    db.close();
}

bool waitFor(QApplication& app, const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 20000)
        app.processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZoneLookup();
    QApplication app(argc, argv);
    const QString pictures = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("harnwick_manager.sqlite"));
    fill(path);

    auto container = std::make_unique<ProviderContainer>();
    bench::useStoreAt(*container, path);
    ProviderContainer& cells = *container;
    auto* root = new HarnwickManagerApp(std::move(container));
    root->resize(1280, 800);
    root->show();
    app.processEvents();

    auto save = [&](const char* name) {
        if (pictures.isEmpty())
            return;
        app.processEvents();
        root->grab().save(pictures + QLatin1Char('/') + QString::fromLatin1(name));
    };
    auto drawn = [](StatisticsScreen* s, int seriesCount) {
        return s->messageText().isEmpty() && s->chart()->series().size() == seriesCount
            && !s->chart()->series().first().points.isEmpty() && s->chart()->isVisible();
    };

    QElapsedTimer clock;
    clock.start();
    auto* screen = new StatisticsScreen(cells);
    root->navigator()->push(screen);
    const bool total = waitFor(app, [&] { return drawn(screen, 1); });
    std::printf("\"Gesamt\" over %d dates drawn after %lld ms%s\n", months, clock.elapsed(), total ? "" : " (timed out)");
    save("statistik_gesamt.png");

    clock.restart();
    cells.notifier(statDimensionProvider).set(QStringLiteral("activity"));
    const bool buckets = waitFor(app, [&] { return drawn(screen, 6); });
    std::printf("six of %d buckets over %d dates drawn after %lld ms%s\n", bucketsPerDimension, months,
        clock.elapsed(), buckets ? "" : " (timed out)");

    // A short period for the pictures: a year, so dots and a tooltip show.
    const QDate today = QDate::currentDate();
    cells.notifier(statDateRangeProvider).set(StatDateRange { today.addMonths(-12).startOfDay(), today.startOfDay() });
    waitFor(app, [&] { return drawn(screen, 6) && screen->chart()->dates().size() <= 13; });
    const QPointF spot = screen->chart()->pointPosition(8, 0);
    QMouseEvent press(QEvent::MouseButtonPress, spot, screen->chart()->mapToGlobal(spot), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, spot, screen->chart()->mapToGlobal(spot), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(screen->chart(), &press);
    QApplication::sendEvent(screen->chart(), &release);
    save("statistik_berufsgruppe.png");

    clock.restart();
    screen->toggleValues();
    screen->chart()->repaint();
    std::printf("numbers at %lld points painted after %lld ms\n", qint64(screen->chart()->dates().size()) * 6,
        clock.elapsed());
    save("statistik_zahlen.png");

    delete root;
    app.processEvents();
    return 0;
}
