// The phone list over 20,000 members: filtering, sorting and the summary for a series of
// screen states (the work of one rebuild of the page), and the reads of the store cells.

#include "data/database/app_database.h"
#include "domain/services/delegate_service.h"
#include "domain/services/phone_list_service.h"
#include "domain/services/phone_list_filter.h"
#include "presentation/phone_list/phone_list_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velun;

namespace {

constexpr int memberCount = 20000;

const char* const lastNames[] = { "Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker",
    "Schulz", "Hoffmann", "Özdemir", "Radozo", "Dozad", "Zavize", "adler", "Ärger" };
const char* const firstNames[] = { "Anna", "Bernd", "Carla", "Dieter", "Emma", "Frank", "Gül", "Hans", "Ida", "Jörg",
    "Zedu", "Vada", "Johanna" };

QList<MemberData> makeMembers()
{
    QList<MemberData> out;
    out.reserve(memberCount);
    for (int i = 0; i < memberCount; ++i) {
        MemberData m {};
        m.id = i + 1;
        m.memberId = QString::number(100000 + i);
        m.lastName = QString::fromUtf8(lastNames[i % 16]) + (i % 3 ? QString::number(i % 97) : QString());
        m.firstName = QString::fromUtf8(firstNames[(i / 16) % 13]);
        m.dataMode = QStringLiteral("og");
        m.company1 = QStringLiteral("Betrieb ") + QString::number(i % 40);
        m.ogName = QStringLiteral("OG ") + QString::number(i % 12);
        m.activity = QStringLiteral("Beruf ") + QString::number(i % 23);
        if (i % 4)
            m.mobilePrivate = QStringLiteral("0171 ") + QString::number(i) + (i % 10 == 0 ? QStringLiteral(" / 030 1") : QString());
        if (i % 5 == 0)
            m.phonePrivate = QStringLiteral("030 ") + QString::number(i);
        if (i % 6)
            m.emailPrivate = QStringLiteral("m") + QString::number(i) + QStringLiteral("@example.org");
        if (i % 3)
            m.mteSince = QDateTime(QDate(2020 + i % 6, 1 + i % 12, 1), QTime(0, 0));
        out.append(m);
    }
    std::sort(out.begin(), out.end(), [](const MemberData& a, const MemberData& b) { return a.lastName < b.lastName; });
    return out;
}

double medianMs(const std::function<void()>& work, int runs = 15)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    auto db = std::make_shared<AppDatabase>(dir.path() + QStringLiteral("/bench.sqlite"));
    PhoneListService phone(db);
    DelegateService delegates(db);

    const QList<MemberData> members = makeMembers();
    // Phone-list data for a third of the members, calls for 40 %, ten delegates.
    QList<qint64> delegateIds;
    for (int d = 0; d < 10; ++d)
        delegateIds << delegates.createDelegate(QStringLiteral("Delegierte %1").arg(d), "og", std::nullopt).result().id;
    db->transaction([&](Connection& c) {
        for (int i = 0; i < memberCount; ++i) {
            const QString id = members[i].memberId;
            if (i % 3 == 0)
                DelegateService::assignDelegate(c, id, delegateIds[i % 10], "og");
            if (i % 7 == 0)
                PhoneListService::setDocuments(c, id, "og", true);
            if (i % 5 < 2) {
                PhoneCallRecordsCompanion r;
                r.memberId = id;
                r.dataMode = QStringLiteral("og");
                r.callDate = QDateTime(QDate(2025, 1 + i % 12, 1 + i % 28), QTime(9, i % 60));
                r.reached = i % 2 == 0;
                c.insert<PhoneCallRecordsTable>(r);
            }
        }
    }).waitForFinished();

    PhoneListEntries entries;
    PhoneCallRecordsByMember calls;
    const double entriesMs = medianMs([&] { entries = phone.getAllEntries("og").result(); }, 5);
    const double callsMs = medianMs([&] { calls = phone.getAllCallRecordsGrouped("og").result(); }, 5);
    const double countsMs = medianMs([&] { delegates.getDelegateMemberCounts("og").result(); }, 5);
    std::printf("store reads (%d members, %lld entries, %lld members with calls):\n", memberCount,
                qint64(entries.size()), qint64(calls.size()));
    std::printf("  getAllEntries            %8.2f ms\n", entriesMs);
    std::printf("  getAllCallRecordsGrouped %8.2f ms\n", callsMs);
    std::printf("  getDelegateMemberCounts  %8.2f ms\n", countsMs);

    PhoneListFilter filter(members, entries, calls, QStringLiteral("og"));
    // As the screen does: the outdated-data flags once per member list.
    std::vector<char> outdated;
    const double flagsMs = medianMs([&] { outdated = PhoneListScreen::outdatedFlags(members, QDateTime::currentDateTime()); }, 5);
    filter.setOutdatedFlags(&outdated);
    std::printf("outdated-data flags, once per member list: %.2f ms\n", flagsMs);
    struct Case {
        const char* name;
        std::function<void(PhoneListFilterState&)> set;
    };
    const QList<Case> cases {
        { "no filter, name asc", [](PhoneListFilterState&) {} },
        { "no filter, name desc", [](PhoneListFilterState& s) { s.sortOrder = PhoneListSortOrder::desc; } },
        { "no filter, status asc", [](PhoneListFilterState& s) { s.sortField = PhoneListSortField::status; } },
        { "no filter, status desc",
          [](PhoneListFilterState& s) {
              s.sortField = PhoneListSortField::status;
              s.sortOrder = PhoneListSortOrder::desc;
          } },
        { "search \"m\"", [](PhoneListFilterState& s) { s.search = QStringLiteral("m"); } },
        { "search \"mü\"", [](PhoneListFilterState& s) { s.search = QStringLiteral("mü"); } },
        { "search \"anna m\"", [](PhoneListFilterState& s) { s.search = QStringLiteral("anna m"); } },
        { "called + documents + outdated",
          [](PhoneListFilterState& s) {
              s.called = true;
              s.documents = false;
              s.outdated = true;
          } },
        { "areas + activities + missing",
          [](PhoneListFilterState& s) {
              s.areas = { QStringLiteral("Betrieb 1"), QStringLiteral("Betrieb 2"), QStringLiteral("Betrieb 3") };
              s.activities = { QStringLiteral("Beruf 4"), QStringLiteral("Beruf 5") };
              s.missing = { QStringLiteral("Handy"), QStringLiteral("E-Mail") };
          } },
        { "assign mode (unassigned only)", [](PhoneListFilterState& s) { s.assignMode = true; } },
        { "delegate filter + unassigned",
          [&](PhoneListFilterState& s) {
              s.delegateIds = { delegateIds[0], delegateIds[1] };
              s.unassigned = true;
          } },
    };
    std::printf("filter + sort + summary + filter options (median of 15):\n");
    double worst = 0;
    for (const Case& c : cases) {
        PhoneListFilterState state;
        c.set(state);
        int listed = 0;
        const double ms = medianMs([&] {
            const QList<int> positions = filter.listed(state);
            listed = filter.summarize(positions).listed;
            filter.areaOptions();
            filter.activityOptions();
        });
        worst = std::max(worst, ms);
        std::printf("  %-32s %6d listed %8.2f ms\n", c.name, listed, ms);
    }
    std::printf("slowest: %.2f ms (goal: under 50 ms)\n", worst);
    std::printf("parts of \"no filter, name asc\":\n");
    PhoneListFilterState plain;
    QList<int> all;
    std::printf("  applyFilters %8.2f ms\n", medianMs([&] { all = filter.applyFilters(plain); }));
    std::printf("  sort by name %8.2f ms\n", medianMs([&] {
        QList<int> p = all;
        filter.sortMembers(p, PhoneListSortField::name, PhoneListSortOrder::asc);
    }));
    std::printf("  sort by status %6.2f ms\n", medianMs([&] {
        QList<int> p = all;
        filter.sortMembers(p, PhoneListSortField::status, PhoneListSortOrder::asc);
    }));
    std::printf("  summarize    %8.2f ms\n", medianMs([&] { filter.summarize(all); }));
    std::printf("  options      %8.2f ms\n", medianMs([&] {
        filter.areaOptions();
        filter.activityOptions();
    }));
    PhoneListFilterState old;
    old.outdated = true;
    std::printf("  outdated only %7.2f ms\n", medianMs([&] { filter.applyFilters(old); }));
    db->close();
    return worst < 50 ? 0 : 1;
}
