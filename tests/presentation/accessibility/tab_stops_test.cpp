// Tab through the screens as a keyboard user does: every stop says what it is.

#include "data/database/tables/members_table.h"
#include "domain/providers/auditor_providers.h"
#include "domain/services/auditor_service.h"
#include "domain/providers/board_providers.h"
#include "domain/services/board_service.h"
#include "member_fixtures.h"
#include "presentation/dashboard/data_management_screen.h"
#include "presentation/member/member_card_screen.h"
#include "presentation/member/member_export_screen.h"
#include "presentation/offices/auditor_screen.h"
#include "presentation/offices/board_screen.h"
#include "presentation/settings/settings_screen.h"
#include "presentation/settings/user_manual_screen.h"
#include "presentation/settings/widgets/settings_help_dialogs.h"
#include "presentation/statistics/statistics_screen.h"
#include "core/widgets/loading_indicator.h"
#include "accessibility_probe.h"
#include "screen_harness.h"

#include <QApplication>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <functional>

using namespace velun;
using namespace velun::test;

namespace {

// The stops Tab meets inside `root`, once round from its first one, that have no name: the
// class and, where it has one, the object name.
QStringList unnamedStops(QWidget* root)
{
    QStringList unnamed;
    // Focus starts on the root itself, so the first Tab leads to the first stop inside it. This
    // needs an active window, because focusWidget() is null without one.
    root->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QList<QWidget*> seen;
    // The round normally ends by itself at the first repeat; the limit only bounds a walk that
    // keeps meeting new stops.
    for (int i = 0; i < 400; ++i) {
        QWidget* from = QApplication::focusWidget();
        if (!from)
            break;
        // The key goes to whichever widget has the focus now, so that widget is asked for again on
        // each pass.
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* w = QApplication::focusWidget();
        // With stops A, B and C, the fourth Tab lands on A again, finds it in `seen` and ends the
        // walk, so no stop is listed twice. A control that keeps Tab for itself ends it the same
        // way, as does focus leaving the root.
        if (!w || !root->isAncestorOf(w) || seen.contains(w))
            break;
        seen << w;
        // A name of blanks alone counts as none. A nameless QPushButton called "confirm" is listed
        // as "QPushButton#confirm", one without an object name as "QPushButton".
        if (accessibleNameOf(w).trimmed().isEmpty())
            unnamed << QString::fromLatin1(w->metaObject()->className())
                    + (w->objectName().isEmpty() ? QString() : QLatin1Char('#') + w->objectName());
    }
    return unnamed;
}

} // namespace

TEST(TabStops, EveryStopOfTheScreensHasAName)
{
    ScreenHarness h("tab-stops");
    const QDate today = QDate::currentDate();
    insertMembers(*h.database(),
        { memberRow("1", "Ada", "Berg", [](MembersCompanion& m) { m.mobilePrivate = QStringLiteral("0171 1"); }),
            memberRow("2", "Bodo", "Claus") });
    // Member 1 joins the board and member 2 becomes auditor, so the screens for both offices have
    // an entry to walk over.
    await(h.container().read(boardServiceProvider)
              ->addBoardMember(QStringLiteral("1"), QStringLiteral("Kasse"), QDateTime(today, QTime(0, 0)), QStringLiteral("og")));
    await(h.container().read(auditorServiceProvider)->addAuditor(QStringLiteral("2"), QDateTime(today, QTime(0, 0))));
    const auto ada = await(h.database()->run([](Connection& db) {
        return db.select<MembersTable>({ QStringLiteral("member_id = ?"), { QStringLiteral("1") } }).value(0);
    }));
    ProviderContainer& c = h.container();
    h.window()->activateWindow();
    // Without an active window the walk would stop at once and return an empty list, which reads
    // as success.
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    // Each entry is a factory, so a screen is built only when its turn comes, after the data above
    // is stored.
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> screens = {
        { "Datenverwaltung", [&] { return new DataManagementScreen(c); } },
        { "Mitgliedskarte", [&] { return new MemberCardScreen(c, ada); } },
        { "Mitglieder exportieren", [&] { return new MemberExportScreen(c, std::nullopt, QStringLiteral("mitglieder")); } },
        { "Vorstand", [&] { return new BoardScreen(c); } },
        { "Kassenprüfer", [&] { return new AuditorScreen(c); } },
        { "Statistik", [&] { return new StatisticsScreen(c); } },
        { "Einstellungen", [&] { return new SettingsScreen(c); } },
        { "Benutzerhandbuch", [&] { return new UserManualScreen(c); } },
    };
    // Findings are gathered over all screens, so one run names every unnamed stop instead of
    // halting at the first.
    QStringList problems;
    for (const auto& [name, make] : screens) {
        QWidget* screen = h.push(make());
        // Controls built from loaded data must exist before the walk, or it would pass them by.
        waitUntilLoaded(screen);
        for (const QString& p : unnamedStops(screen))
            problems << QString::fromUtf8(name) + QStringLiteral(": ") + p;
        h.navigator()->pop();
        QApplication::processEvents();
    }
    SettingsHelpDialog* help = showHelpDialog(h.window(), QStringLiteral("Hilfe"), QStringLiteral("Text"),
        QStringLiteral("Überschrift"), { QStringLiteral("Punkt") }, QStringLiteral("Fuß"));
    // The dialog is a window of its own, so the wait for activation is needed again before its
    // walk.
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    for (const QString& p : unnamedStops(help))
        problems << QStringLiteral("Hilfe: ") + p;
    help->close();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
