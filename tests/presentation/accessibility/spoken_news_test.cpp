// What a screen reader is told as the user works, and what not: a hint once when it becomes true,
// no stream of renamings while a search is typed.

#include "core/widgets/empty_state.h"
#include "domain/providers/member_providers.h"
#include "member_fixtures.h"
#include "presentation/member/member_list_screen.h"
#include "accessibility_probe.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace velun;
using namespace velun::test;

namespace {

QStringList shownNotifications(const QList<Heard>& heard)
{
    QStringList out;
    for (const Heard& h : heard) {
        if (h.type == QAccessible::ObjectShow && h.role == QAccessible::Notification)
            out << h.name + QStringLiteral(" / ") + h.description;
    }
    return out;
}

} // namespace

// Typed at a user's pace, letter by letter, into the member search: the hint that no one is found
// is heard once, as it becomes true, and nothing on the screen is renamed on the way (a flood of
// renamings makes a screen reader drop what comes with it).
TEST(SpokenNews, SearchHintIsNewsOnceAndNothingIsRenamedOnTheWay)
{
    ScreenHarness h("spoken-search-hint");
    insertMembers(*h.database(), { memberRow("1", "Zora", "Berg"), memberRow("2", "Bodo", "Claus") });
    ScreenReader reader;
    auto* members = h.push(new MemberListScreen(h.container()));
    waitUntilLoaded(members);
    QLineEdit* search = members->searchField();
    search->setFocus(Qt::TabFocusReason);
    ScreenHarness::settle();
    const int mark = reader.mark();
    for (const QChar letter : QStringLiteral("Zimmer")) {
        QTest::keyClick(search, letter.toLatin1());
        const QString typed = search->text();
        ASSERT_TRUE(processEventsUntil([&] { return h.container().read(filteredMembersProvider(typed)).hasData(); }));
        ScreenHarness::settle(50);
    }
    const QList<Heard> heard = reader.heardSince(mark);
    EXPECT_EQ(shownNotifications(heard),
        QStringList { QStringLiteral("Keine Ergebnisse / Versuchen Sie einen anderen Suchbegriff.") });
    QStringList renamed;
    for (const Heard& h : heard) {
        if (h.type == QAccessible::NameChanged && h.role != QAccessible::Notification)
            renamed << h.name;
    }
    EXPECT_EQ(renamed, QStringList());
    EXPECT_EQ(members->stateName(), QStringLiteral("empty"));

    // Back to a search that finds someone, and again to none: news again.
    const int again = reader.mark();
    search->setText(QStringLiteral("Zo"));
    ASSERT_TRUE(processEventsUntil([&] { return members->stateName() == QStringLiteral("list"); }));
    search->setText(QStringLiteral("Zox"));
    ASSERT_TRUE(processEventsUntil([&] { return members->stateName() == QStringLiteral("empty"); }));
    ScreenHarness::settle(50);
    EXPECT_EQ(shownNotifications(reader.heardSince(again)),
        QStringList { QStringLiteral("Keine Ergebnisse / Versuchen Sie einen anderen Suchbegriff.") });
}
