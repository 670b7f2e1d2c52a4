// Start of the application over a store of 20,000 members: the time from making the
// application root until the home screen first paints with its counts, today's birthdays
// and this month's jubilees. Run with QT_QPA_PLATFORM=offscreen (or under Xvfb).

#include "app/harnwick_manager_app.h"
#include "core/state/providers.h"
#include "core/utils/time_zone_lookup.h"
#include "core/widgets/navigator.h"
#include "data/database/app_database.h"
#include "domain/providers/database_provider.h"
#include "presentation/dashboard/dashboard_screen.h"
#include "presentation/dashboard/widgets/dashboard_tile.h"
#include "bench_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace velun;

namespace {

// The import record written by writeHomeHistory carries the same count, so the history on the home
// screen agrees with the members in the store.
constexpr int memberCount = 20000;

void fill(const QString& path)
{
    AppDatabase db(path);
    db.transaction([](Connection& c) {
          // Read once, so every member's mteSince counts back from the same day even if filling
          // runs past midnight.
          const QDate today = QDate::currentDate();
          for (int i = 0; i < memberCount; ++i) {
              MembersCompanion m;
              m.memberId = QStringLiteral("M%1").arg(i);
              m.firstName = QStringLiteral("Vorname %1").arg(i);
              // 997 different last names, so each is shared by about 20 of the 20,000 members.
              m.lastName = QStringLiteral("Nachname %1").arg(i % 997);
              // Days stop at 28, and at 27 for the entry date, so each is valid in every month.
              // For i = 100 the birth date is 1995-05-17 and the entry date 2015-03-20.
              m.birthDate = QDate(1950 + i % 55, 1 + i % 12, 1 + i % 28).startOfDay();
              m.entryDate = QDate(1970 + i % 55, 1 + (i / 7) % 12, 1 + i % 27).startOfDay();
              // Spreads the dates over the last 800 days, today included, with 25 members on each.
              m.mteSince = today.addDays(-(i % 800)).startOfDay();
              m.gender = i % 2 ? QStringLiteral("weiblich") : QStringLiteral("männlich");
              m.contributionGroup = QStringLiteral("Gruppe %1").arg(i % 9);
              m.city = QStringLiteral("Stadt");
              m.emailPrivate = QStringLiteral("m%1@example.org").arg(i);
              m.mobilePrivate = QStringLiteral("0170 %1").arg(i);
              m.importedAt = QDateTime::currentDateTime();
              c.insert<MembersTable>(m);
          }
          bench::writeHomeHistory(c, memberCount);
      }).waitForFinished();
    db.close();
}

} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZoneLookup(); // as the application's entry does
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("harnwick_manager.sqlite"));
    fill(path);

    // Each run opens the file anew, as a start does.
    for (int run = 1; run <= 3; ++run) {
        auto container = std::make_unique<ProviderContainer>();
        // Done before the clock starts, so the figures begin with the building of the root.
        bench::useStoreAt(*container, path);
        QElapsedTimer clock;
        clock.start();
        qint64 painted = -1;
        DashboardScreen* home = nullptr;
        // The test for null comes first because paint events can arrive while the root is still
        // being built, before home is set. Both counts must have text and both blocks must be the
        // finished card classes; the state "content" alone is not enough.
        auto ready = [&] {
            return home && home->stateName() == u"content" && home->tile(QStringLiteral("og_changes"))
                && !home->tile(QStringLiteral("og_changes"))->countText().isEmpty()
                && !home->tile(QStringLiteral("outdated_data"))->countText().isEmpty()
                && home->block(QStringLiteral("card_birthdays"))
                && QString::fromLatin1(home->block(QStringLiteral("card_birthdays"))->metaObject()->className())
                    == u"velun::BirthdayCard"
                && QString::fromLatin1(home->block(QStringLiteral("card_jubilees"))->metaObject()->className())
                    == u"velun::JubileeCard";
        };
        struct PaintWatch : QObject {
            std::function<void()> onPaint;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                // An event filter runs before the receiver handles the event, so the time taken is
                // the start of that paint, not its end.
                if (e->type() == QEvent::Paint)
                    onPaint();
                return QObject::eventFilter(o, e);
            }
        } watch;
        watch.onPaint = [&] {
            if (painted < 0 && ready())
                painted = clock.elapsed();
        };
        // Installed on the application, it sees the paints of every widget, and it is in place
        // before the root exists so that no early one is missed.
        app.installEventFilter(&watch);
        // The root takes over the container; the local pointer is empty from here on.
        auto* root = new HarnwickManagerApp(std::move(container));
        home = qobject_cast<DashboardScreen*>(root->navigator()->home());
        root->resize(1280, 800);
        root->show();
        const qint64 shown = clock.elapsed();
        qint64 content = -1;
        QElapsedTimer limit;
        limit.start();
        // Gives up after 20 seconds, counted from after show(); the printed paint time is then -1.
        while (painted < 0 && limit.elapsed() < 20000) {
            app.processEvents(QEventLoop::AllEvents, 5);
            // Looked at only after a turn of the event loop, so when the state changes and the
            // paint follows within one turn, this figure can be slightly later than the paint
            // time.
            if (content < 0 && home->stateName() == u"content")
                content = clock.elapsed();
        }
        // Removed before the root is deleted, so that paints during teardown no longer call
        // ready(), which reads home.
        app.removeEventFilter(&watch);
        std::printf("run %d: home screen with counts painted after %lld ms (root shown %lld ms, content %lld ms)\n",
            run, painted, shown, content);
        delete root;
        // Handles what the closed window left in the queue before the next run's clock starts.
        app.processEvents();
    }
    return 0;
}
