// The birthday overview and the jubilee list over a store of 20,000 members with the period
// set to the whole year (every member a row in the overview): the time from opening each
// dialog until its list is built, of a scroll from the first to the last row, and of choosing
// another period in the dialog's settings sheet as a person does. First, the
// store reads behind them, each as the services do it and as a read of every active member
// with the same rule in memory would (medians of five).
// Run with QT_QPA_PLATFORM=offscreen (or under Xvfb).

#include "core/state/providers.h"
#include "core/utils/time_zone_lookup.h"
#include "data/database/app_database.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/providers/database_provider.h"
#include "domain/services/birthday_service.h"
#include "domain/services/jubilee_service.h"
#include "presentation/dashboard/widgets/birthday_overview_dialog.h"
#include "presentation/dashboard/widgets/birthday_settings_sheet.h"
#include "presentation/dashboard/widgets/congrats_list.h"
#include "presentation/dashboard/widgets/jubilee_list_dialog.h"
#include "presentation/dashboard/widgets/jubilee_settings_sheet.h"
#include "bench_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace velun;

namespace {

constexpr int memberCount = 20000;

void fill(const QString& path)
{
    AppDatabase db(path);
    db.transaction([](Connection& c) {
          for (int i = 0; i < memberCount; ++i) {
              MembersCompanion m;
              m.memberId = QStringLiteral("M%1").arg(i);
              m.firstName = QStringLiteral("Vorname %1").arg(i);
              m.lastName = QStringLiteral("Nachname %1").arg(i % 997);
              m.birthDate = QDate(1950 + i % 55, 1 + i % 12, 1 + i % 28).startOfDay();
              m.entryDate = QDate(1961 + i % 55, 1 + (i / 7) % 12, 1 + i % 27).startOfDay();
              m.emailPrivate = QStringLiteral("m%1@example.org").arg(i);
              m.mobilePrivate = QStringLiteral("0170 %1").arg(i);
              m.importedAt = QDateTime::currentDateTime();
              c.insert<MembersTable>(m);
          }
      }).waitForFinished();
    db.close();
}

// Turns the event loop until `done`, and once more for the paint: the longest single turn is
// the longest time the window did not answer.
template <class Done> qint64 longestTurnUntil(Done done)
{
    qint64 longest = 0;
    QElapsedTimer turn;
    while (!done()) {
        turn.start();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, turn.elapsed());
    }
    turn.start();
    QApplication::processEvents();
    return std::max(longest, turn.elapsed());
}

template <class D> void measure(const char* what, D* dialog)
{
    QElapsedTimer t;
    t.start();
    dialog->show();
    const qint64 longest = longestTurnUntil([&] { return dialog->state() == QStringLiteral("list"); });
    const qint64 shown = t.elapsed();
    std::printf("%-18s longest turn of the event loop %lld ms\n", what, static_cast<long long>(longest));
    CongratsListView* list = dialog->list();
    t.restart();
    list->scrollToBottom();
    list->viewport()->repaint();
    QApplication::processEvents();
    std::printf("%-18s %6d rows  shown after %5lld ms  scrolled to the end in %4lld ms\n", what,
                list->model()->rowCount(), static_cast<long long>(shown), static_cast<long long>(t.elapsed()));
}

template <class S>
S* openSheet(QToolButton* button)
{
    button->click();
    for (int i = 0; i < 1000; ++i) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* sheet = qobject_cast<S*>(w); sheet && sheet->isVisible())
                return sheet;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::fprintf(stderr, "the settings sheet did not open\n");
    std::exit(1);
}

// From the press on "Übernehmen" until the dialog shows the new period's list: the time and
// the longest turn of the event loop (the store is read again meanwhile).
template <class D>
void measureChange(const char* what, D* dialog, QPushButton* apply)
{
    QElapsedTimer t;
    t.start();
    apply->click();
    bool left = false;
    const qint64 longest = longestTurnUntil([&] {
        left = left || dialog->state() != QStringLiteral("list");
        return left && dialog->state() == QStringLiteral("list");
    });
    std::printf("%-18s %6d rows  period changed after %5lld ms, longest turn of the event loop %lld ms\n", what,
        dialog->list()->model()->rowCount(), static_cast<long long>(t.elapsed()), static_cast<long long>(longest));
}

template <class F>
long long medianMs(F&& run)
{
    std::vector<long long> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(t.elapsed());
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

// The reads of the two cells: the services against every active member read in full.
void measureReads(const QString& path, int year)
{
    auto db = std::make_shared<AppDatabase>(path);
    BirthdayService birthdays(db);
    JubileeService jubilees(db);
    const QString mode = QStringLiteral("og");
    const auto everyone = [&] { return db->run([mode](Connection& c) { return BirthdayService::activeMembers(c, mode); }).result(); };
    struct Period {
        const char* name;
        QDate from;
        QDate to;
    };
    for (const Period& p : { Period { "month", QDate(year, 3, 1), QDate(year, 3, 31) },
             Period { "whole year", QDate(year, 1, 1), QDate(year, 12, 31) } }) {
        qsizetype a = 0;
        qsizetype b = 0;
        const long long service = medianMs([&] {
            a = birthdays.getBirthdaysInRange(p.from.startOfDay(), p.to.startOfDay(), mode, QStringLiteral("alle"), std::nullopt)
                    .result()
                    .size();
        });
        const long long full = medianMs([&] {
            b = BirthdayService::birthdaysInRange(everyone(), p.from, p.to, mode, QStringLiteral("alle"), std::nullopt).size();
        });
        std::printf("birthdays read, %-10s  service %5lld ms  every member %5lld ms  (%lld / %lld days)\n", p.name, service,
            full, static_cast<long long>(a), static_cast<long long>(b));
    }
    qsizetype a = 0;
    qsizetype b = 0;
    const long long service = medianMs([&] {
        a = 0;
        for (int y = year; y < year + 5; ++y)
            a += jubilees.getJubilees(y).result().size();
    });
    const long long full = medianMs([&] {
        b = 0;
        for (int y = year; y < year + 5; ++y)
            b += JubileeService::jubilees(everyone(), y, {}, std::nullopt, std::nullopt).size();
    });
    std::printf("jubilees read, 5 years    service %5lld ms  every member %5lld ms  (%lld / %lld rows)\n", service, full,
        static_cast<long long>(a), static_cast<long long>(b));
    db->close();
}

} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZoneLookup();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("harnwick_manager.sqlite"));
    fill(path);
    const int year = QDate::currentDate().year();
    measureReads(path, year);

    ProviderContainer container;
    bench::useStoreAt(container, path);
    QWidget window;
    window.resize(1280, 800);
    window.show();
    container.notifier(birthdayDateRangeProvider)
        .set({QDate(year, 1, 1).startOfDay(), QDate(year, 12, 31).startOfDay()});
    container.notifier(jubileeDateRangeProvider)
        .set({QDate(year, 1, 1).startOfDay(), QDate(year + 4, 12, 31).startOfDay()});

    // The cells first, so the dialogs' own share shows apart from the store's.
    QElapsedTimer cells;
    cells.start();
    const auto wait = [](QFuture<auto> f) {
        while (!f.isFinished())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    wait(container.future(birthdaysInRangeProvider));
    std::printf("birthdays cell      %5lld ms\n", static_cast<long long>(cells.restart()));
    wait(container.future(yearlyJubileesProvider));
    std::printf("jubilees cell       %5lld ms\n", static_cast<long long>(cells.elapsed()));

    cells.restart();
    auto* birthdays = new BirthdayOverviewDialog(container, QColor(0x018133), QStringLiteral("alle"), false, &window);
    std::printf("birthdays built     %5lld ms (%s)\n", static_cast<long long>(cells.restart()), qPrintable(birthdays->state()));
    measure("birthday overview", birthdays);
    auto* birthdaySheet = openSheet<BirthdaySettingsSheet>(birthdays->tuneButton());
    birthdaySheet->chip(QStringLiteral("Nächste 3 Monate"))->click();
    measureChange("birthday overview", birthdays, birthdaySheet->applyButton());
    birthdaySheet = openSheet<BirthdaySettingsSheet>(birthdays->tuneButton());
    birthdaySheet->chip(QStringLiteral("Dieses Jahr"))->click();
    measureChange("birthday overview", birthdays, birthdaySheet->applyButton());
    delete birthdays;
    cells.restart();
    auto* jubilees = new JubileeListDialog(container, QColor(0x018133), &window);
    std::printf("jubilees built      %5lld ms (%s)\n", static_cast<long long>(cells.restart()), qPrintable(jubilees->state()));
    measure("jubilee list", jubilees);
    // The chips are the previous, this and the next year.
    auto* jubileeSheet = openSheet<JubileeSettingsSheet>(jubilees->settingsButton());
    jubileeSheet->yearChips()[2]->click();
    measureChange("jubilee list", jubilees, jubileeSheet->applyButton());
    delete jubilees;
    container.dispose();
    return 0;
}
