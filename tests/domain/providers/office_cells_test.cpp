/*
 * Runs the board, auditor and strike leader cells against a real database file to show when they
 * pick up new data. The cells load once and keep their lists; writes to the store become visible
 * after a refresh, while a switch of the active mode reaches them without one. The tests therefore
 * read a cell before writing, so that a later change can be told apart from a first load.
 */
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/auditor_providers.h"
#include "domain/providers/board_providers.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/import_refresh.h"
#include "domain/providers/settings_provider.h"
#include "domain/providers/strike_leader_providers.h"
#include "domain/services/board_service.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace velun;

namespace {

struct OfficeCells {
    ProviderContainer container;
    explicit OfficeCells(const QString& name)
    {
        const QString p = test::freshDir(name) + "/harnwick_manager.sqlite";
        // The override has to be in place before anything reads databaseProvider. The disposer
        // holds its own shared pointer, so the handle is still alive when the container closes it.
        container.overrideWith(databaseProvider, [p](Ref& ref) {
            auto db = std::make_shared<AppDatabase>(p);
            ref.onDispose([db] { db->close(); });
            return db;
        });
    }
    // The cell's next settled value.
    template <class T> T settled(const FutureProvider<T>& p)
    {
        // Loading finishes through the event loop, so the cell is read again after events have
        // been processed until it leaves the loading state.
        test::processEventsUntil([&] {
            const auto v = container.read(p);
            return !v.isLoading();
        });
        const auto v = container.read(p);
        if (v.hasError())
            ADD_FAILURE() << v.errorMessage().toStdString();
        // A failed load is recorded without stopping the test; if there is no value, an empty T
        // lets the remaining checks run.
        return v.hasValue() ? v.value() : T {};
    }
};

} // namespace

TEST(OfficeCells, BoardCellsFollowTheModeAndEveryWrite)
{
    OfficeCells cells("office_cells_board");
    auto db = cells.container.read(databaseProvider);
    // Waits for the stored mode, so that its load cannot arrive in the middle of the steps below.
    test::await(cells.container.notifier(activeViewProvider).loaded());
    test::await(db->run([](Connection& c) {
        c.execute(QStringLiteral("INSERT INTO members (member_id, first_name, last_name, data_mode, email_aih, "
                                 "imported_at) VALUES ('1', 'Ada', 'Berg', 'og', 'ada@aih.de', 0), "
                                 "('2', 'Ben', 'Cole', 'lf', 'ben@aih.de', 0)"));
    }));
    // Loads both cells while the board is empty; the "kept until refreshed" check depends on this.
    EXPECT_TRUE(cells.settled(activeBoardMembersProvider).isEmpty());
    EXPECT_TRUE(cells.settled(boardEmailsProvider).isEmpty());

    auto service = cells.container.read(boardServiceProvider);
    // Exactly ten years back, so the anniversary falls today and is found even with a lead of 0
    // days.
    const QDateTime tenYearsAgo(QDate::currentDate().addYears(-10), QTime(0, 0));
    test::await(service->addBoardMember(QStringLiteral("1"), QStringLiteral("Vorsitz"), tenYearsAgo, QStringLiteral("og")));
    test::await(service->addBoardMember(QStringLiteral("2"), QStringLiteral("Sprecher"), tenYearsAgo, QStringLiteral("lf")));
    EXPECT_TRUE(cells.settled(activeBoardMembersProvider).isEmpty()) << "kept until refreshed";
    refreshBoardCells(cells.container);
    ASSERT_EQ(cells.settled(activeBoardMembersProvider).size(), 1);
    EXPECT_EQ(cells.settled(boardEmailsProvider), QStringList { QStringLiteral("ada@aih.de") });

    // Off by default, whatever the board holds.
    EXPECT_TRUE(cells.settled(upcomingBoardJubileesProvider).isEmpty());
    SettingsCompanion on;
    on.boardJubileeEnabled = true;
    on.boardJubileeLeadDays = 0;
    test::await(db->updateSettings(on));
    // The jubilee cell follows the settings cell, which would otherwise keep the row with jubilees
    // switched off.
    cells.container.refresh(settingsProvider);
    const auto jubilees = cells.settled(upcomingBoardJubileesProvider);
    ASSERT_EQ(jubilees.size(), 1);
    EXPECT_EQ(jubilees[0].years, 10);
    EXPECT_EQ(jubilees[0].boardMember.displayName(), QStringLiteral("Ada Berg"));

    // No refresh follows: the emails, jubilees and members below change from Ada to Ben through
    // the mode alone.
    test::await(cells.container.notifier(activeViewProvider).setActiveView(QStringLiteral("lf")));
    EXPECT_EQ(cells.settled(boardEmailsProvider), QStringList { QStringLiteral("ben@aih.de") });
    EXPECT_EQ(cells.settled(upcomingBoardJubileesProvider).size(), 1);
    EXPECT_EQ(cells.settled(activeBoardMembersProvider).first().displayName(), QStringLiteral("Ben Cole"));
}

TEST(OfficeCells, ImportsRefreshTheOfficeLists)
{
    OfficeCells cells("office_cells_import");
    auto db = cells.container.read(databaseProvider);
    // Caches both empty lists first, so the rows found later can only come from the refresh.
    EXPECT_TRUE(cells.settled(activeAuditorsProvider).isEmpty());
    EXPECT_TRUE(cells.settled(activeStrikeLeadersProvider).isEmpty());
    test::await(db->run([](Connection& c) {
        c.execute(QStringLiteral("INSERT INTO auditors (member_id, elected_date) VALUES ('1', 0)"));
        c.execute(QStringLiteral("INSERT INTO strike_leaders (member_id) VALUES ('2')"));
    }));
    ImportRefresh::refresh(cells.container, ImportRefresh::List::OgWorkbookImport);
    EXPECT_EQ(cells.settled(activeAuditorsProvider).size(), 1);
    // No members row exists for '2' here, so the display name falls back to the placeholder with
    // the member number.
    EXPECT_EQ(cells.settled(activeStrikeLeadersProvider).first().displayName(), QStringLiteral("Unbekannt (2)"));
}
