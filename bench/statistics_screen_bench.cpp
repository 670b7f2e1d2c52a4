// The statistics screen over a long history: ten years of monthly member imports of a group
// of 20,000 members with 60 buckets in each of the four dimensions. Prints how long the
// screen takes from opening until the chart is drawn ("Gesamt", then a dimension with its
// six largest buckets, then the numbers at the points), and what changing the period through
// the screen's own controls costs (the calendar button, the picker's "Übernehmen", the reset
// button): until the chart is drawn again, and the longest time the window could not react.
// With a folder as argument it also saves pictures of the window there, for looking at the
// screen (run under Xvfb).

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
#include "presentation/statistics/widgets/date_range_picker_dialog.h"
#include "presentation/statistics/widgets/statistics_chart.h"
#include "bench_store.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <vector>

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

// How long one change took until the chart was drawn again, and the longest single turn of the
// event loop meanwhile (the click itself included): the longest the window stood still.
struct Change {
    double ms = 0;
    double longestStall = 0;
    bool done = false;
};

Change settleChange(QApplication& app, const std::function<void()>& act, const std::function<bool()>& done)
{
    Change c;
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer turn;
    turn.start();
    act();
    c.longestStall = turn.nsecsElapsed() / 1e6;
    while (!done() && clock.elapsed() < 20000) {
        turn.restart();
        app.processEvents(QEventLoop::AllEvents, 5);
        c.longestStall = std::max(c.longestStall, turn.nsecsElapsed() / 1e6);
    }
    c.done = done();
    // The paint the new series asked for.
    turn.restart();
    app.processEvents();
    c.longestStall = std::max(c.longestStall, turn.nsecsElapsed() / 1e6);
    c.ms = clock.nsecsElapsed() / 1e6;
    return c;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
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

    // Changing the period as a user does: the calendar button opens the picker, two days are
    // chosen, "Übernehmen" closes it; the reset button brings back every date. Each change is
    // done three times in both the total and the bucket view.
    const QDate today = QDate::currentDate();
    // Drawn again: the period is the one chosen and the series over it have come.
    const auto settledAt = [&](std::optional<StatDateRange> range) {
        return [&cells, range] {
            if (cells.read(statDateRangeProvider) != range)
                return false;
            const AsyncValue<QList<StatSeries>> s = cells.read(statSeriesProvider);
            return !s.isLoading() && s.hasData();
        };
    };
    const auto pick = [&](QDate from, QDate to) {
        return settleChange(app, [&] {
            screen->rangeButton()->click();
            // The open one: a picker closed before may still wait for its deletion.
            DateRangePickerDialog* picker = nullptr;
            for (auto* d : screen->findChildren<DateRangePickerDialog*>())
                picker = d->isVisible() ? d : picker;
            picker->startCalendar()->setSelectedDate(from);
            picker->endCalendar()->setSelectedDate(to);
            picker->okButton()->click();
        }, settledAt(StatDateRange { from.startOfDay(), to.startOfDay() }));
    };
    const auto reset = [&] {
        return settleChange(app, [&] { screen->clearRangeButton()->click(); }, settledAt(std::nullopt));
    };
    struct PeriodCase {
        const char* name;
        std::function<Change()> run;
        bool isReset = false;
    };
    const QList<PeriodCase> periods {
        { "last 12 months", [&] { return pick(today.addMonths(-12), today); } },
        { "last 5 years", [&] { return pick(today.addYears(-5), today); } },
        { "2000 until today", [&] { return pick(QDate(2000, 1, 1), today); } },
        { "reset to every date", reset, true },
    };
    std::printf("changing the period through the screen's controls (median of 3, longest stall of 3):\n");
    double longestStall = 0;
    for (const QString& dimension : { QStringLiteral("total"), QStringLiteral("activity") }) {
        cells.notifier(statDimensionProvider).set(dimension);
        waitFor(app, [&] { return drawn(screen, dimension == u"total" ? 1 : 6); });
        for (const PeriodCase& p : periods) {
            std::vector<double> times;
            double stall = 0;
            bool allDone = true;
            for (int run = 0; run < 3; ++run) {
                // Each run changes the period: from every date to a range, from a range back.
                if (run > 0 && p.isReset)
                    pick(today.addYears(-2), today);
                else if (run > 0)
                    reset();
                const Change c = p.run();
                times.push_back(c.ms);
                stall = std::max(stall, c.longestStall);
                allDone = allDone && c.done;
            }
            longestStall = std::max(longestStall, stall);
            std::printf("  %-8s %-20s %3lld dates drawn after %6.1f ms, longest stall %6.1f ms%s\n",
                qPrintable(dimension), p.name, qint64(screen->chart()->dates().size()), median(times), stall,
                allDone ? "" : " (timed out)");
        }
    }
    std::printf("longest stall of a period change: %.1f ms (goal: under 100 ms)\n", longestStall);

    // A short period for the pictures: a year, so dots and a tooltip show.
    pick(today.addMonths(-12), today);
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
