// What a screen reader is told as the user works, and what not: a hint once when it becomes true,
// no stream of renamings while a search is typed, a screen not read out again each time its
// window gets the keyboard back.

#include "core/widgets/app_bar.h"
#include "core/widgets/empty_state.h"
#include "domain/providers/member_providers.h"
#include "member_fixtures.h"
#include "presentation/member/member_list_screen.h"
#include "accessibility_probe.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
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

// A screen as the navigator holds them: a title bar and something to focus.
QWidget* titledScreen(const QString& title)
{
    auto* screen = new QWidget;
    auto* column = new QVBoxLayout(screen);
    column->addWidget(new AppBar(title, screen));
    column->addWidget(new QLabel(QStringLiteral("Ein Text, der auf dem Bildschirm steht."), screen));
    column->addWidget(new QPushButton(QStringLiteral("Weiter"), screen));
    return screen;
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

// A screen says its title as the user arrives at it; once its window has given the keyboard to a
// dialog, the screen has no name, so that a screen reader getting the window back reads the control
// alone and not the whole screen again. Arriving at it again, it is named again.
TEST(SpokenNews, ScreenIsNotReadAgainWhenItsWindowIsBack)
{
    ScreenHarness h("spoken-screen-back");
    ScreenReader reader;
    QWidget* screen = h.push(titledScreen(QStringLiteral("Einstellungen")));
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    EXPECT_EQ(accessible(screen)->text(QAccessible::Name), QStringLiteral("Einstellungen"));

    QDialog dialog(h.window());
    dialog.setWindowTitle(QStringLiteral("Export-Optionen"));
    dialog.setLayout(new QVBoxLayout);
    dialog.layout()->addWidget(new QPushButton(QStringLiteral("Alle"), &dialog));
    const int mark = reader.mark();
    dialog.open();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(processEventsUntil([&] { return accessible(screen)->text(QAccessible::Name).isEmpty(); }));
    bool toldNoName = false;
    for (const Heard& heard : reader.heardSince(mark))
        toldNoName = toldNoName || (heard.type == QAccessible::NameChanged && heard.role == QAccessible::Grouping && heard.name.isEmpty());
    EXPECT_TRUE(toldNoName);
    dialog.reject();
    h.window()->activateWindow();
    ASSERT_TRUE(processEventsUntil([&] { return h.window()->isActiveWindow(); }));
    ScreenHarness::settle();
    EXPECT_EQ(accessible(screen)->text(QAccessible::Name), QString());

    // Another screen on top is arrived at with its title; back, the first says its own again.
    QWidget* next = h.push(titledScreen(QStringLiteral("Mitgliederkarte anpassen")));
    EXPECT_EQ(accessible(next)->text(QAccessible::Name), QStringLiteral("Mitgliederkarte anpassen"));
    const int back = reader.mark();
    h.navigator()->pop();
    QApplication::processEvents();
    EXPECT_EQ(accessible(screen)->text(QAccessible::Name), QStringLiteral("Einstellungen"));
    bool toldTitle = false;
    for (const Heard& heard : reader.heardSince(back))
        toldTitle = toldTitle || (heard.type == QAccessible::NameChanged && heard.name == QStringLiteral("Einstellungen"));
    EXPECT_TRUE(toldTitle);
}
