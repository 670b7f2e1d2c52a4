// Loads 20,000 members into a fresh store, then times the member list cells as the member
// list uses them: the first read of allMembersProvider (five times, each by a new container
// over the opened store, and their median), then filteredMembersProvider for a series of
// typed searches (each a new cell over the loaded list).

#include "core/state/providers.h"
#include "core/utils/time_zone_lookup.h"
#include "data/database/app_database.h"
#include "data/database/tables/members_table.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/member_providers.h"
#include "bench_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

using namespace velun;

namespace {

constexpr int memberCount = 20000;

const char* const lastNames[] = { "Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker",
    "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf", "Schröder", "Neumann", "Schwarz",
    "Zimmermann", "Braun", "Krüger", "Hofmann", "Hartmann", "Lange", "Schmitt", "Werner", "Schmitz", "Krause",
    "Meier", "Lehmann", "Schmid", "Schulze", "Maier", "Köhler", "Herrmann", "König", "Walter", "Mayer", "Huber",
    "Kaiser", "Fuchs", "Peters", "Lang", "Scholz", "Möller", "Weiß", "Jung", "Hahn", "Schubert", "Müllner" };
const char* const firstNames[] = { "Anna", "Jörg", "Jürgen", "Marie", "Sophie", "Lukas", "Max", "Özlem", "Thomas",
    "Sabine", "Michael", "Stefan", "Andrea", "Petra", "Klaus", "Monika", "Uwe", "Birgit", "Frank", "Gülsen" };
const char* const companies[] = { "Deutsche Bahn AG", "DB Cargo AG", "DB Regio AG", "S-Bahn München GmbH",
    "Transdev GmbH", "Netinera", "DB InfraGO AG", "Eisenbahn-Werkstatt Nord" };
const char* const activities[] = { "Lokführer", "Zugbegleiter", "Fahrdienstleiter", "Mechaniker", "Verwaltung",
    "Bordgastronomie" };
const char* const groups[] = { "Vollzahler", "Beamte", "Rentner", "Auszubildende", "Senioren-Beitrag" };

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

QString pick(const char* const* list, int size, int i)
{
    return QString::fromUtf8(list[i % size]);
}

MembersCompanion member(int i)
{
    MembersCompanion c;
    c.memberId = QString::number(1000000 + i);
    c.lastName = pick(lastNames, std::size(lastNames), i * 7 + i / 13);
    c.firstName = pick(firstNames, std::size(firstNames), i * 3 + i / 17);
    c.street = QStringLiteral("Hauptstraße ") + QString::number(i % 200);
    c.postalCode = QString::number(10000 + i % 89999);
    c.city = QStringLiteral("Berlin");
    c.birthDate = QDateTime(QDate(1950 + i % 55, 1 + i % 12, 1 + i % 28), QTime(0, 0));
    c.gender = i % 2 ? QStringLiteral("weiblich") : QStringLiteral("männlich");
    c.famRs = i % 5 ? QStringLiteral("Ja") : QStringLiteral("Nein");
    if (i % 50 == 0)
        c.sbv = QStringLiteral("1");
    c.emailPrivate = QStringLiteral("person%1@example.org").arg(i);
    c.phonePrivate = QStringLiteral("030 %1").arg(1000000 + i);
    c.mobilePrivate = QStringLiteral("0170 %1").arg(2000000 + i);
    c.company1 = pick(companies, std::size(companies), i);
    c.location1 = QStringLiteral("Werk ") + QString::number(i % 40);
    c.preferredLocation = QStringLiteral("Standort ") + QString::number(i % 30);
    c.workLocation = QStringLiteral("Leipzig");
    c.activity = pick(activities, std::size(activities), i / 3);
    c.contributionGroup = pick(groups, std::size(groups), i / 7);
    c.entryDate = QDateTime(QDate(1980 + i % 44, 1 + i % 12, 1), QTime(0, 0));
    c.mteSince = QDateTime(QDate(2020 + i % 5, 1 + i % 12, 1), QTime(0, 0));
    c.ogName = QStringLiteral("OG ") + QString::number(i % 12);
    c.dataMode = QStringLiteral("og");
    c.importedAt = QDateTime::currentDateTime();
    return c;
}

template <class T> double settle(ProviderContainer& container, const FutureProvider<T>& p, qsizetype* size = nullptr)
{
    QElapsedTimer t;
    t.start();
    // Waits in an event loop as the application does; polling would keep a core busy
    // beside the database worker. A cell can start again when its input settles after it.
    while (container.read(p).isLoading()) {
        QEventLoop loop;
        const ProviderSubscription done = container.listen(p, &loop, [&] {
            if (!container.read(p).isLoading())
                loop.quit();
        });
        loop.exec();
    }
    const double ms = t.nsecsElapsed() / 1e6;
    if (size && container.read(p).hasData()) {
        if constexpr (requires(const T& v) { v.size(); })
            *size = container.read(p).value().size();
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZoneLookup(); // as the application's entry does
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("harnwick_manager.sqlite"));
    {
        QList<MembersCompanion> rows;
        for (int i = 0; i < memberCount; ++i)
            rows << member(i);
        bench::writeMembers(path, rows);
    }

    // Opening the file and reading the stored mode come first, as at start-up; then the first
    // read of the list. Each run has a container (and a connection) of its own; the last one
    // stays for the searches.
    auto open = [&path](ProviderContainer& container) {
        bench::openStoreAt(container, path);
    };
    constexpr int firstReads = 5;
    std::vector<double> firstTimes;
    qsizetype count = 0;
    for (int run = 1; run < firstReads; ++run) {
        ProviderContainer earlier;
        open(earlier);
        firstTimes.push_back(settle(earlier, allMembersProvider, &count));
        // The first run meets memory the process has not used yet, as the application does at
        // start; the later ones reuse what the earlier lists gave back.
        std::printf("allMembersProvider first read, run %d%s: %.1f ms (%lld members)\n", run,
            run == 1 ? " (the process's first)" : "", firstTimes.back(), qlonglong(count));
        earlier.dispose();
    }
    ProviderContainer container;
    open(container);
    firstTimes.push_back(settle(container, allMembersProvider, &count));
    std::printf("allMembersProvider first read, run %d: %.1f ms (%lld members)\n", firstReads, firstTimes.back(),
        qlonglong(count));
    std::sort(firstTimes.begin(), firstTimes.end());
    std::printf("allMembersProvider first read, median of %d: %.1f ms (goal: under 100 ms)\n", firstReads,
        firstTimes[firstTimes.size() / 2]);

    const char* searches[] = { "m", "mü", "müll", "müller", "1004711", "example.org", "bahn", "j", "jö", "jör" };
    for (const char* s : searches) {
        const double ms = settle(container, filteredMembersProvider(QString::fromUtf8(s)), &count);
        std::printf("filteredMembersProvider(\"%s\"): %.2f ms (%lld matches)\n", s, ms, qlonglong(count));
    }
    // Again, each search as a fresh cell after a refresh (the list stays loaded).
    for (const char* s : searches) {
        container.invalidate(filteredMembersProvider(QString::fromUtf8(s)));
        const double ms = settle(container, filteredMembersProvider(QString::fromUtf8(s)), &count);
        std::printf("refreshed filteredMembersProvider(\"%s\"): %.2f ms\n", s, ms);
    }
    container.invalidate(allMembersProvider);
    std::printf("allMembersProvider re-read: %.1f ms\n", settle(container, allMembersProvider, &count));
    container.dispose();

    // The search texts of a mixed group: names from many languages, some written as other
    // programs write them (decomposed letters, no-break spaces, soft hyphens, fullwidth letters).
    const char* const mixedLast[] = { "Krämer-Obermeier", "Szczepańska", "Kırmızıgül", "Dąbrowska-Nowak", "Nowotný",
        "Lê", "Hoàng", "Καραγιάννης", "Popescu-Ionescu", "Jónsdóttir", "Szőke", "Petrović", "Абрамова", "Nguyễn Thị",
        "Mu\u0308ller", "Zi\u00ADegler", "\uFF2C\uFF45\uFF48\uFF4D\uFF41\uFF4E\uFF4E", "Çakmakoğlu", "Łęczycka",
        "Dvořáková", "Strauß", "Yıldırım" };
    const char* const mixedFirst[] = { "Ayşe Nur", "Katarzyna", "Mehmet\u00A0Ali", "Zdeněk", "Thị Lan", "Đức Minh",
        "Παναγιώτης", "Andreea-Ioana", "Guðrún", "Zsófia", "Светлана", "Siobhán", "Jürgen", "Özlem" };
    QList<MemberData> mixed;
    mixed.reserve(memberCount);
    for (int i = 0; i < memberCount; ++i) {
        MemberData m;
        m.memberId = QString::number(1000000 + i);
        m.company1 = pick(companies, std::size(companies), i);
        m.location1 = QStringLiteral("Werk ") + QString::number(i % 40);
        m.preferredLocation = QStringLiteral("Standort ") + QString::number(i % 30);
        m.workLocation = QStringLiteral("Leipzig");
        m.activity = pick(activities, std::size(activities), i / 3);
        m.contributionGroup = pick(groups, std::size(groups), i / 7);
        m.lastName = pick(mixedLast, std::size(mixedLast), i * 7 + i / 13);
        m.firstName = pick(mixedFirst, std::size(mixedFirst), i * 3 + i / 17);
        mixed.append(m);
    }
    // Beside the time that passes, the processor time of this thread: on a machine busy with
    // other work only the latter compares one build with another.
    std::vector<double> builds;
    std::vector<double> buildsCpu;
    std::optional<MemberSearchIndex> index;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        index.emplace(mixed);
        buildsCpu.push_back(threadCpuMs() - cpu);
        builds.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(builds.begin(), builds.end());
    std::sort(buildsCpu.begin(), buildsCpu.end());
    std::printf("search texts of %d members of a mixed group, median of 5: %.1f ms (processor %.1f ms)\n",
        memberCount, builds[builds.size() / 2], buildsCpu[buildsCpu.size() / 2]);
    // Typed with the letters of a German keyboard too (goal: each search within 3 ms, the search
    // texts of the list within 100 ms).
    for (const char* s : { "m", "müller", "muller", "nguyễn", "nguyen", "ziegler", "mehmet ali", "lehmann",
             "dvorakova", "yildirim", "leczycka", "cakmakoglu" }) {
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        const qsizetype n = index->filter(QString::fromUtf8(s)).size();
        std::printf("mixed group search \"%s\": %.2f ms (processor %.2f ms, %lld matches)\n", s,
            t.nsecsElapsed() / 1e6, threadCpuMs() - cpu, qlonglong(n));
    }
    return 0;
}
