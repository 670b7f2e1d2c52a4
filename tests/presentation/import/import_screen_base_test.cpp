#include "fake_platform.h"
#include "presentation/import/import_screen.h"
#include "presentation/import/lf_import_screen.h"
#include "presentation/import/xlsx_import_screen.h"
#include "screen_harness.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

using namespace velun;
using test::ScreenHarness;

// Only the two workbook screens let a tap beside the controls take the keyboard focus away;
// the CSV screen keeps it.
TEST(ImportScreenBase, TapBesideTheControlsDropsTheFocusOnTheWorkbookScreens)
{
    struct Case {
        const char* name;
        std::function<ImportScreenBase*(ProviderContainer&)> make;
        std::function<QPushButton*(ImportScreenBase*)> pick;
        bool dropsFocus;
    };
    const Case cases[] = {
        {"xlsx", [](ProviderContainer& c) { return new XlsxImportScreen(c); },
         [](ImportScreenBase* s) { return static_cast<XlsxImportScreen*>(s)->pickButton(); }, true},
        {"lf", [](ProviderContainer& c) { return new LfImportScreen(c); },
         [](ImportScreenBase* s) { return static_cast<LfImportScreen*>(s)->pickButton(); }, true},
        {"csv", [](ProviderContainer& c) { return new ImportScreen(c, QStringLiteral("stammdaten")); },
         [](ImportScreenBase* s) { return static_cast<ImportScreen*>(s)->pickButton(); }, false},
    };
    for (const Case& c : cases) {
        ScreenHarness h(QStringLiteral("tap_focus_") + QString::fromLatin1(c.name));
        test::FakePlatform platform;
        ImportScreenBase* screen = h.push(c.make(h.container()));
        h.window()->activateWindow();
        QPushButton* pick = c.pick(screen);
        pick->setFocus();
        ASSERT_EQ(screen->focusWidget(), pick) << c.name;

        // The form block has no use for the click, so it travels up to the body.
        QTest::mouseClick(pick->parentWidget(), Qt::LeftButton, {}, QPoint(1, 1));
        EXPECT_EQ(screen->focusWidget() == nullptr, c.dropsFocus) << c.name;
        EXPECT_EQ(screen->blockName(), c.dropsFocus ? "form" : "idle") << c.name;
    }
}
