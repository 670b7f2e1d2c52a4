/*
 * Exercises the application's root widget, from start-up to shutdown, against real database files.
 * The start-up tests go through createApplicationView and the default database path, so the first
 * of them depends on no earlier test having created that file. The root tests build
 * HarnwickManagerApp directly on a container whose database provider points into a fresh folder,
 * then change settings, appearance or view and check what the root applied. Several results live
 * in process-wide state, such as the separator preference and the application palette, so a test
 * sets its own starting point. Much of the work finishes on the event loop, which is why
 * expectations often poll instead of checking once.
 */
#include "app/app_entry.h"
#include "app/harnwick_manager_app.h"
#include "core/platform/notifications.h"
#include "core/platform/plugin_registry.h"
#include "core/theme/app_theme.h"
#include "core/utils/url_launcher_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/navigator.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/ehrenamt_providers.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/ehrenamt_service.h"
#include "presentation/dashboard/dashboard_screen.h"
#include "presentation/ehrenamt/widgets/quick_entry_sheet.h"

#include "screen_harness.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPromise>
#include <QWindow>
#include <gtest/gtest.h>

using namespace velun;

namespace {

// Each call answers with an already finished future, so start-up never waits on a platform
// service. Only initialize() is counted, as the tests check how often set-up happens.
class CountingNotifications : public Notifications {
public:
    int initializeCalls = 0;
    QFuture<bool> initialize() override
    {
        ++initializeCalls;
        return QtFuture::makeReadyFuture(true);
    }
    QFuture<bool> requestPermissions() override { return QtFuture::makeReadyFuture(true); }
    QFuture<void> show(int, const QString&, const QString&, const NotificationDetails&, const QString&) override
    {
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> zonedSchedule(int, const QString&, const QString&, const QDateTime&, const QTimeZone&,
                                const NotificationDetails&, const QString&) override
    {
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> cancelAll() override { return QtFuture::makeReadyFuture(); }
};

// Builds a container whose database provider opens the file at `path`. The factory captures the
// path by value, so it can still run after this function has returned.
std::unique_ptr<ProviderContainer> containerOn(const QString& path)
{
    auto c = std::make_unique<ProviderContainer>();
    c->overrideWith(databaseProvider, [path](Ref& ref) {
        auto db = std::make_shared<AppDatabase>(path);
        // The callback holds its own shared pointer, so the database still exists when the
        // provider is disposed. The explicit close matters because a caller may hold another
        // pointer, which would otherwise keep the store open.
        ref.onDispose([db] { db->close(); });
        return db;
    });
    return c;
}

} // namespace

// Runs first in this program: the documents folder of the temporary HOME is still empty.
TEST(Startup, NewDocumentsFolderGetsTheDatabaseAndTheTitledRoot)
{
    const QString dbFile = AppDatabase::defaultPath();
    ASSERT_FALSE(QFile::exists(dbFile));
    PluginRegistry registry;
    auto notifications = std::make_shared<CountingNotifications>();

    QMainWindow window;
    auto* view = createApplicationView(registry, &window);
    window.setCentralWidget(view);
    registry.set<Notifications>(notifications); // the host registers plug-ins after the view exists
    window.show();

    auto* root = qobject_cast<HarnwickManagerApp*>(view);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(window.windowTitle(), "Velun Manager");
    EXPECT_EQ(root->windowTitle(), "Velun Manager");
    auto* home = qobject_cast<DashboardScreen*>(root->navigator()->home());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->appBar()->title(), "Velun Manager");
    // A new store has no members: the home screen welcomes.
    EXPECT_TRUE(test::processEventsUntil([&] { return home->stateName() == "welcome"; }));
    EXPECT_TRUE(QFile::exists(dbFile));
    // The plug-in was registered after createApplicationView returned, so a count of 1 also shows
    // that its lookup does not happen while the view is being created.
    EXPECT_EQ(notifications->initializeCalls, 1);
    // The default locale stays English although the button texts checked below are German: the two
    // are set independently.
    EXPECT_EQ(QLocale().name(), "en_US");
    // The toolkit's own buttons and dialogs speak German.
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), "Speichern");

    // Set up once per process, whatever else starts.
    QWidget second;
    createApplicationView(registry, &second);
    // The condition is never true, so events run for the whole 50 ms and a second initialization
    // would have time to show up in the count.
    test::processEventsUntil([] { return false; }, 50);
    EXPECT_EQ(notifications->initializeCalls, 1);
}

TEST(Startup, MissingNotificationPluginIsTolerated)
{
    PluginRegistry empty;
    QWidget holder;
    auto* view = createApplicationView(empty, &holder);
    holder.show();
    test::processEventsUntil([] { return false; }, 50);
    EXPECT_TRUE(view->isVisible());
}

TEST(Root, AppliesTheStoredRecipientSeparatorWhenTheSettingsChange)
{
    const QString path = test::freshDir("root-separator") + "/harnwick_manager.sqlite";
    {
        // A separate connection writes the value and is closed before the root opens the same
        // file, so the root can only learn it from storage.
        AppDatabase db(path);
        SettingsCompanion v;
        v.emailSeparator = QStringLiteral("semicolon");
        test::await(db.updateSettings(v));
        db.close();
    }
    HarnwickManagerApp root(containerOn(path));
    EXPECT_TRUE(test::processEventsUntil([] { return emailSeparatorPreference() == "semicolon"; }));

    auto db = root.container().read(databaseProvider);
    // Each applied value differs from the one before it, starting from the semicolon above: comma,
    // auto, semicolon, auto. A leftover preference therefore cannot satisfy the wait. The "tab"
    // row shows that a stored value without a matching preference falls back to auto.
    const struct { const char* stored; const char* applied; } cases[] = {
        {"comma", "comma"}, {"tab", "auto"}, {"semicolon", "semicolon"}, {"auto", "auto"},
    };
    for (const auto& c : cases) {
        SettingsCompanion v;
        v.emailSeparator = QString::fromLatin1(c.stored);
        test::await(db->updateSettings(v));
        root.container().refresh(settingsProvider); // as the settings screen does after saving
        EXPECT_TRUE(test::processEventsUntil([&] { return emailSeparatorPreference() == c.applied; })) << c.stored;
    }
}

TEST(Root, SeparatorIsAutoUntilTheRowArrives)
{
    // Starts from a value other than auto, so the check after construction proves that the root
    // reset it.
    setEmailSeparatorPreference(QStringLiteral("comma"));
    // Declared before the root and captured by reference in the override, so it outlives the root
    // that waits on its future.
    QPromise<SettingsData> row;
    auto container = containerOn(test::freshDir("root-slow") + "/db.sqlite");
    container->overrideWith(settingsProvider, [&row](Ref&) {
        row.start();
        return row.future();
    });
    HarnwickManagerApp root(std::move(container));
    EXPECT_EQ(emailSeparatorPreference(), "auto");
    SettingsData settings;
    settings.emailSeparator = QStringLiteral("semicolon");
    row.addResult(settings);
    row.finish();
    EXPECT_TRUE(test::processEventsUntil([] { return emailSeparatorPreference() == "semicolon"; }));
}

TEST(Root, ThemeFollowsTheSystemAppearance)
{
    bool systemDark = true;
    AppTheme::setSystemAppearanceProbe([&] { return systemDark; });
    QMainWindow window;
    auto* root = new HarnwickManagerApp(containerOn(test::freshDir("root-theme") + "/db.sqlite"));
    window.setCentralWidget(root);
    window.show();
    EXPECT_TRUE(root->isDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x1E, 0x1E, 0x1E));
    EXPECT_TRUE(qApp->styleSheet().contains("QFrame#appBar { background-color: rgba(27, 94, 32, 255)"));

    systemDark = false;
    QEvent change(QEvent::ThemeChange);
    // The event goes to the native window, whose handle exists once the window has been shown.
    // sendEvent delivers synchronously, so the new colours can be checked without waiting.
    QCoreApplication::sendEvent(window.windowHandle(), &change);
    EXPECT_FALSE(root->isDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(qApp->styleSheet().contains("QFrame#appBar { background-color: rgba(1, 129, 51, 255)"));
    // The probe refers to the local `systemDark` and would outlive it, so it is cleared before the
    // test ends.
    AppTheme::setSystemAppearanceProbe({});
}

TEST(Root, ClosingTheRootClosesTheDatabase)
{
    auto container = containerOn(test::freshDir("root-close") + "/db.sqlite");
    // Ownership moves into the root on the next line; this pointer stays valid until root.reset().
    auto* raw = container.get();
    auto root = std::make_unique<HarnwickManagerApp>(std::move(container));
    auto db = raw->read(databaseProvider);
    test::await(db->getSettings());
    root.reset();
    // The local shared pointer keeps the object alive after the root is gone, so the call reaches
    // a closed database. An error stored in the future is rethrown by result().
    EXPECT_THROW(db->getSettings().result(), std::exception);
}

TEST(Root, OpeningTodaysEntrySwitchesToOgAndRecordsTheDay)
{
    QMainWindow window;
    auto* root = new HarnwickManagerApp(containerOn(test::freshDir("root-today") + "/db.sqlite"));
    window.setCentralWidget(root);
    window.resize(1280, 800);
    window.show();
    ProviderContainer& cells = root->container();
    // Starts on another view, so that reading "og" afterwards proves a switch.
    test::await(cells.notifier(activeViewProvider).setActiveView(QStringLiteral("lf")));

    root->openEhrenamtToday();
    EXPECT_EQ(cells.read(activeViewProvider), "og");
    auto* sheet = test::ScreenHarness::waitForDialog<QuickEntrySheet>();
    ASSERT_NE(sheet, nullptr);
    sheet->markerBox()->click();
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    const QDate today = QDate::currentDate();
    auto service = cells.read(ehrenamtServiceProvider);
    // Saving is asynchronous, so the month is queried again on each poll, and a missing row counts
    // as not yet. On the 14th the list must hold exactly one entry: day 14, no value, empty text
    // and the marker set.
    EXPECT_TRUE(test::processEventsUntil([&] {
        const auto row = test::await(service->getDocumentForMonth(today.year(), today.month()));
        return row && EhrenamtDay::decodeList(row->daysJson)
            == QList<EhrenamtDay> { { today.day(), std::nullopt, QString(), true } };
    }));
}
