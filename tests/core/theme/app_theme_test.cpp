/*
 * Compares the light and the dark theme with fixed values and checks what applying a theme does to
 * the running application. The first test builds both ThemeData values and reads their colours,
 * measures, palette and style sheet without applying either. The second applies the dark theme,
 * which changes state of the whole application, so it ends by clearing the appearance probe and
 * applying the light theme.
 */
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QStyle>
#include <gtest/gtest.h>

using namespace velun;

TEST(AppTheme, LightAndDarkDifferInTheListedSettings)
{
    const ThemeData light = AppTheme::lightTheme();
    const ThemeData dark = AppTheme::darkTheme();
    struct Case { const char* what; QColor light, dark; QColor wantLight, wantDark; };
    // QColor(0xAARRGGBB) ignores the alpha byte and gives an opaque colour, so translucent values
    // go through fromRgba: 0x33 is alpha 51, 0xDD is alpha 221.
    const Case cases[] = {
        {"primary", light.primary, dark.primary, QColor(0xFF018133), QColor(0xFF66BB6A)},
        {"secondary", light.secondary, dark.secondary, QColor(0xFF66BB6A), QColor(0xFF81C784)},
        {"surface", light.surface, dark.surface, QColor(0xFFFFFFFF), QColor(0xFF1E1E1E)},
        {"app bar", light.appBarBackground, dark.appBarBackground, QColor(0xFF018133), QColor(0xFF1B5E20)},
        {"app bar text", light.appBarForeground, dark.appBarForeground, QColor(Qt::white), QColor(Qt::white)},
        {"filled button", light.filledButtonBackground, dark.filledButtonBackground, QColor(0xFF018133), QColor(0xFF66BB6A)},
        {"filled button text", light.filledButtonForeground, dark.filledButtonForeground, QColor(Qt::white), QColor::fromRgba(0xDD000000)},
        {"fab text", light.fabForeground, dark.fabForeground, QColor(Qt::white), QColor::fromRgba(0xDD000000)},
        {"outlined", light.outlinedButtonBorder, dark.outlinedButtonBorder, QColor(0xFF018133), QColor(0xFF66BB6A)},
        {"focused input", light.inputFocusedBorder, dark.inputFocusedBorder, QColor(0xFF018133), QColor(0xFF66BB6A)},
        {"chip", light.chipBackground, dark.chipBackground, QColor::fromRgba(0x3381C784), QColor(0xFF1B5E20)},
        {"chip selected", light.chipSelected, dark.chipSelected, QColor(0xFF018133), QColor(0xFF66BB6A)},
        {"chip label", light.chipLabel, dark.chipLabel, QColor::fromRgba(0xDD000000), QColor(Qt::white)},
        {"divider", light.dividerColor, dark.dividerColor, QColor(0xFFE0E0E0), QColor(0xFF616161)},
    };
    // Comparing rgba() includes the alpha, so a colour with the right red, green and blue but the
    // wrong opacity fails too.
    for (const auto& c : cases) {
        EXPECT_EQ(c.light.rgba(), c.wantLight.rgba()) << c.what;
        EXPECT_EQ(c.dark.rgba(), c.wantDark.rgba()) << c.what;
    }
    // These measures are the same in both themes; changing one in a single theme fails here.
    for (const ThemeData& t : {light, dark}) {
        EXPECT_EQ(t.buttonRadius, 8);
        EXPECT_EQ(t.cardRadius, 12);
        EXPECT_EQ(t.cardElevation, 2);
        EXPECT_EQ(t.appBarElevation, 2);
        EXPECT_TRUE(t.appBarCenterTitle);
        EXPECT_EQ(t.inputFocusedBorderWidth, 2);
        EXPECT_EQ(t.chipRadius, 16);
        EXPECT_EQ(t.dividerSpace, 16);
        EXPECT_EQ(t.dividerThickness, 1);
    }
    EXPECT_FALSE(light.dark);
    EXPECT_TRUE(dark.dark);
    EXPECT_EQ(light.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(dark.palette().color(QPalette::Window), QColor(0x1E, 0x1E, 0x1E));
    // The sheet writes channels in decimal: 0xFF1B5E20 becomes 27, 94, 32 with alpha 255, and the
    // 0xDD000000 of the next check becomes 0, 0, 0 with alpha 221.
    EXPECT_TRUE(dark.styleSheet().contains("QFrame#appBar { background-color: rgba(27, 94, 32, 255)"));
    EXPECT_TRUE(dark.styleSheet().contains("color: rgba(0, 0, 0, 221)"));
}

TEST(AppTheme, ApplyingSetsFusionPaletteAndStyleSheet)
{
    AppTheme::apply(AppTheme::darkTheme());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x1E, 0x1E, 0x1E));
    EXPECT_TRUE(AppTheme::current().dark);
    EXPECT_EQ(qApp->styleSheet(), AppTheme::darkTheme().styleSheet());

    // The system's appearance is read from the platform, not from the palette we set.
    EXPECT_FALSE(AppTheme::systemPrefersDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x1E, 0x1E, 0x1E));
    // The probe takes the place of the platform's answer, so the dark case does not depend on the
    // machine's settings.
    AppTheme::setSystemAppearanceProbe([] { return true; });
    EXPECT_TRUE(AppTheme::systemPrefersDark());
    // Probe and theme belong to the process and would otherwise carry over into later tests.
    AppTheme::setSystemAppearanceProbe({});
    AppTheme::apply(AppTheme::lightTheme());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
}
