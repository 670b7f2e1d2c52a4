/*
 * Builds the light and the dark colour theme, bends colours named by the light design until they
 * are readable, and hands the result to Qt as a palette and a style sheet. A theme is plain data:
 * lightTheme() or darkTheme() fills it, palette() and styleSheet() derive their output from its
 * fields, and apply() stores a copy and installs both on the application. That stored copy is
 * process-wide state behind current(), as is the optional probe that answers systemPrefersDark().
 * The colour arithmetic works on opaque colours, so translucent ones are blended onto their
 * background first. The text size functions read the application's font at each call and keep
 * nothing.
 */
#include "core/theme/app_theme.h"

#include "core/theme/dialog_click_guard.h"
#include "core/theme/focus_ring.h"
#include "core/theme/indicator_style.h"
#include "core/theme/widget_guard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>

namespace velun {

namespace {

// Alpha is written as 0 to 255, the scale Qt style sheets accept, not the 0 to 1 of web CSS.
QString css(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// Lets the members of ThemeData call the blend unqualified; inside AppTheme the name finds the
// static member first.
QColor blend(const QColor& base, const QColor& over)
{
    return AppTheme::blend(base, over);
}

// Translucent, 0xDD being 221 of 255: laid on a colour it lets about 13 % of that colour through.
const QColor kBlack87(0, 0, 0, 0xDD);

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by how
// bright the eye sees it, giving 0 for black and 1 for white. Alpha is not looked at.
double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Straight interpolation of the channels, t = 0 giving a and t = 1 giving b. The result is opaque
// whatever alpha the inputs have.
QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// The light design's grey for captions, before it is made readable.
const QColor kDesignedGrey(0x75, 0x75, 0x75);

// Returned by reference so that the setter can assign through it. An empty function means that the
// platform is asked.
std::function<bool()>& appearanceProbe()
{
    static std::function<bool()> probe;
    return probe;
}

// Filled with the light theme on first use. lightTheme() must therefore never read current(), or
// this initialisation would enter itself again.
ThemeData& currentTheme()
{
    static ThemeData theme = AppTheme::lightTheme();
    return theme;
}

} // namespace

ThemeData AppTheme::lightTheme()
{
    ThemeData t;
    t.dark = false;
    // Tones of the seed's hue; primary, secondary and surface are fixed overrides.
    t.primary = QColor(0x01, 0x81, 0x33);
    t.onPrimary = Qt::white;
    t.primaryContainer = QColor(0x96, 0xF7, 0xA6);
    t.onPrimaryContainer = QColor(0x00, 0x21, 0x0A);
    t.secondary = QColor(0x66, 0xBB, 0x6A);
    t.onSecondary = Qt::white;
    t.surface = Qt::white;
    t.onSurface = QColor(0x19, 0x1C, 0x19);
    t.surfaceVariant = QColor(0xDD, 0xE5, 0xDA);
    t.onSurfaceVariant = QColor(0x41, 0x49, 0x41);
    t.surfaceContainer = QColor(0xF2, 0xF5, 0xEF);
    t.inverseSurface = QColor(0x2E, 0x31, 0x2E);
    t.onInverseSurface = QColor(0xEF, 0xF1, 0xEC);
    t.outline = QColor(0x71, 0x79, 0x71);
    t.outlineVariant = QColor(0xC1, 0xC9, 0xBF);
    t.error = QColor(0xBA, 0x1A, 0x1A);
    t.onError = Qt::white;

    t.appBarBackground = QColor(0x01, 0x81, 0x33);
    t.appBarForeground = Qt::white;
    t.fabBackground = QColor(0x01, 0x81, 0x33);
    t.fabForeground = Qt::white;
    t.filledButtonBackground = QColor(0x01, 0x81, 0x33);
    t.filledButtonForeground = Qt::white;
    t.outlinedButtonForeground = QColor(0x01, 0x81, 0x33);
    t.outlinedButtonBorder = QColor(0x01, 0x81, 0x33);
    t.inputFocusedBorder = QColor(0x01, 0x81, 0x33);
    t.chipBackground = QColor(0x81, 0xC7, 0x84, 51); // 20 %
    t.chipSelected = QColor(0x01, 0x81, 0x33);
    t.chipSecondarySelected = QColor(0x66, 0xBB, 0x6A);
    t.chipLabel = kBlack87;
    t.chipSecondaryLabel = Qt::white;
    t.dividerColor = QColor(0xE0, 0xE0, 0xE0);
    t.card = QColor(0xF7, 0xF9, 0xF4);
    // Must come after the backgrounds and the dark flag, which ink() reads. The grey has about 4.6
    // to 1 on the white surface but about 4.3 on the card, so it ends up slightly darker than
    // designed.
    t.mutedText = t.ink(kDesignedGrey);
    return t;
}

ThemeData AppTheme::darkTheme()
{
    ThemeData t;
    t.dark = true;
    t.primary = QColor(0x66, 0xBB, 0x6A);
    // Blended to an opaque near-black, about (14, 25, 14); needs primary to be set already.
    t.onPrimary = blend(t.primary, kBlack87);
    t.primaryContainer = QColor(0x00, 0x52, 0x2A);
    t.onPrimaryContainer = QColor(0x96, 0xF7, 0xA6);
    t.secondary = QColor(0x81, 0xC7, 0x84);
    t.onSecondary = QColor(0x0A, 0x38, 0x18);
    t.surface = QColor(0x1E, 0x1E, 0x1E);
    t.onSurface = QColor(0xE1, 0xE3, 0xDE);
    t.surfaceVariant = QColor(0x41, 0x49, 0x41);
    t.onSurfaceVariant = QColor(0xC1, 0xC9, 0xBF);
    t.surfaceContainer = QColor(0x29, 0x2B, 0x29);
    t.inverseSurface = QColor(0xE1, 0xE3, 0xDE);
    t.onInverseSurface = QColor(0x2E, 0x31, 0x2E);
    t.outline = QColor(0x8B, 0x93, 0x89);
    t.outlineVariant = QColor(0x41, 0x49, 0x41);
    t.error = QColor(0xFF, 0xB4, 0xAB);
    t.onError = QColor(0x69, 0x00, 0x05);

    t.appBarBackground = QColor(0x1B, 0x5E, 0x20);
    t.appBarForeground = Qt::white;
    t.fabBackground = QColor(0x66, 0xBB, 0x6A);
    t.fabForeground = kBlack87;
    t.filledButtonBackground = QColor(0x66, 0xBB, 0x6A);
    t.filledButtonForeground = kBlack87;
    t.outlinedButtonForeground = QColor(0x66, 0xBB, 0x6A);
    t.outlinedButtonBorder = QColor(0x66, 0xBB, 0x6A);
    t.inputFocusedBorder = QColor(0x66, 0xBB, 0x6A);
    t.chipBackground = QColor(0x1B, 0x5E, 0x20);
    t.chipSelected = QColor(0x66, 0xBB, 0x6A);
    t.chipSecondarySelected = QColor(0x81, 0xC7, 0x84);
    t.chipLabel = Qt::white;
    t.chipSecondaryLabel = kBlack87;
    t.dividerColor = QColor(0x61, 0x61, 0x61);
    t.card = QColor(0x26, 0x29, 0x26);
    // Last for the same reason as in the light theme. Here the grey reaches about 3.6 to 1 on the
    // surface, so it is lightened.
    t.mutedText = t.ink(kDesignedGrey);
    return t;
}

// The base's own alpha is ignored. Example: a red channel of 129 at alpha 51 (0.2) over white
// gives 255 * 0.8 + 129 * 0.2, about 230.
QColor AppTheme::blend(const QColor& base, const QColor& over)
{
    const double a = over.alphaF();
    return QColor::fromRgbF(base.redF() * (1 - a) + over.redF() * a, base.greenF() * (1 - a) + over.greenF() * a,
                            base.blueF() * (1 - a) + over.blueF() * a);
}

// The order of the arguments does not matter, since the lighter one always goes on top. Black and
// white give 1.05 / 0.05 = 21. Alpha is ignored, so blend a translucent colour first.
double AppTheme::contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Tries up to 100 steps of one percent and stops at the first that has enough contrast; an opaque
// colour that already has it comes back unchanged. Each step starts from the designed colour, not
// from the previous try, so step 10 means 90 % of the designed lightness. Step 100 is black or
// white, which is returned even if a mid-tone background keeps it below the minimum.
QColor ThemeData::ink(const QColor& designed, const QColor& behind) const
{
    QColor c = designed.alpha() == 255 ? designed : blend(behind, designed);
    // Hue kept: the light theme takes away lightness, the dark one adds white.
    for (int step = 1; step <= 100 && AppTheme::contrast(c, behind) < AppTheme::minimumContrast; ++step) {
        if (dark) {
            c = mix(designed, Qt::white, step / 100.0);
        } else {
            // A grey has no hue and reports -1; it is raised to 0, which changes nothing as its
            // saturation is 0.
            const QColor hsl = designed.toHsl();
            c = QColor::fromHslF(std::max(0.0f, hsl.hslHueF()), hsl.hslSaturationF(), hsl.lightnessF() * (1 - step / 100.0));
        }
    }
    return c;
}

QColor ThemeData::ink(const QColor& designed) const
{
    // Texts stand on the window, on cards and on the container tone; the one nearest in
    // luminance to the text decides.
    QColor c = designed;
    // Each pass takes the previous result, so the adjustments add up in one direction, darker or
    // lighter, according to the theme. A translucent colour is flattened on the surface in the
    // first pass and is opaque from then on.
    for (const QColor& behind : {surface, card, surfaceContainer})
        c = ink(c, behind);
    return c;
}

// Colours below 0.7 lightness count as accents and stay as they are. Example for the dark theme:
// (232, 245, 233) has lightness 0.94 and saturation 0.39, so it keeps its hue and saturation and
// drops to lightness 0.17.
QColor ThemeData::tint(const QColor& designed) const
{
    if (!dark || designed.lightnessF() < 0.7)
        return designed;
    const QColor hsl = designed.toHsl();
    // Near-greys have no hue worth keeping and take the card colour.
    if (hsl.hslSaturationF() < 0.1 || hsl.hslHueF() < 0)
        return card;
    // The saturation cap keeps a vivid pastel from turning into a glaring dark area. The float
    // literals match the float getters of Qt 6, as std::min needs both arguments of one type.
    return QColor::fromHslF(hsl.hslHueF(), std::min(0.45f, hsl.hslSaturationF()), 0.17f);
}

// The counterpart of ink(): the text is fixed and the background moves. White text on (102, 187,
// 106) has about 2.4 to 1, so in the light theme that green is darkened step by step until it
// reaches the minimum. Pass an opaque text, as its alpha is not considered.
QColor ThemeData::fill(const QColor& designed, const QColor& text) const
{
    const QColor start = tint(designed);
    // Decided once from the starting colour, so that the steps move away from the text and cannot
    // change direction midway.
    const bool darken = luminance(text) > luminance(start);
    const QColor hsl = start.toHsl();
    QColor c = start;
    for (int step = 1; step <= 100 && AppTheme::contrast(text, c) < AppTheme::minimumContrast; ++step) {
        c = darken ? QColor::fromHslF(std::max(0.0f, hsl.hslHueF()), hsl.hslSaturationF(), hsl.lightnessF() * (1 - step / 100.0))
                   : mix(start, Qt::white, step / 100.0);
    }
    return c;
}

QPalette ThemeData::palette() const
{
    QPalette p;
    const QColor text = onSurface;
    // Opaque, unlike the disabled text of the style sheet: in the light theme a grey of about 168
    // per channel.
    const QColor disabledText = blend(surface, withAlpha(onSurface, 97)); // 38 %
    const auto setAll = [&p](QPalette::ColorRole role, const QColor& c) {
        p.setColor(QPalette::Active, role, c);
        p.setColor(QPalette::Inactive, role, c);
        p.setColor(QPalette::Disabled, role, c);
    };
    setAll(QPalette::Window, surface);
    setAll(QPalette::WindowText, text);
    setAll(QPalette::Base, surface);
    setAll(QPalette::AlternateBase, surfaceContainer);
    setAll(QPalette::Text, text);
    setAll(QPalette::Button, surfaceContainer);
    setAll(QPalette::ButtonText, text);
    setAll(QPalette::BrightText, onError);
    setAll(QPalette::Highlight, primary);
    setAll(QPalette::HighlightedText, dark ? blend(primary, kBlack87) : onPrimary);
    setAll(QPalette::Link, primary);
    setAll(QPalette::LinkVisited, primary.darker(120));
    setAll(QPalette::PlaceholderText, onSurfaceVariant);
    setAll(QPalette::ToolTipBase, inverseSurface);
    setAll(QPalette::ToolTipText, onInverseSurface);
    // The bevel shades are scaled from the surface in the dark theme: 30 per channel becomes 48
    // here and 39 for Midlight.
    setAll(QPalette::Light, dark ? surface.lighter(160) : Qt::white);
    setAll(QPalette::Midlight, dark ? surface.lighter(130) : surfaceContainer);
    setAll(QPalette::Mid, outlineVariant);
    setAll(QPalette::Dark, outline);
    setAll(QPalette::Shadow, Qt::black);
    // The disabled exceptions have to follow the setAll() calls, which write the disabled group
    // too and would overwrite them.
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, outlineVariant);
    return p;
}

QString ThemeData::styleSheet() const
{
    const QColor hover = withAlpha(primary, 20);   // 8 % state layer
    const QColor pressed = withAlpha(primary, 31); // 12 %
    const QColor disabledFill = withAlpha(onSurface, 31);
    const QColor disabledText = withAlpha(onSurface, 97);
    // Integer halving may leave an odd pixel, which the bottom margin takes up: 16 and 1 give 7
    // above, 1 for the line and 8 below, again 16 in total.
    const int dividerMargin = (dividerSpace - dividerThickness) / 2;

    QString s;
    // Each arg() call fills the lowest-numbered markers still left, so the values must follow the
    // order of the numbers, not of the text. Strings can be passed several at a time, while
    // integers need a call of their own.
    s += QStringLiteral(
             "QPushButton { background-color: %1; color: %2; border: none; border-radius: %3px;"
             " padding: 8px 20px; min-height: 20px; }"
             "QPushButton:hover { background-color: %4; }"
             "QPushButton:pressed { background-color: %5; }"
             "QPushButton:disabled { background-color: %6; color: %7; }")
             .arg(css(filledButtonBackground), css(filledButtonForeground))
             .arg(buttonRadius)
             .arg(css(filledButtonBackground.lighter(110)), css(filledButtonBackground.darker(110)),
                  css(disabledFill), css(disabledText));
    // The property selector is more specific than the plain QPushButton rule, which still supplies
    // what is not set here, such as radius and padding. Qt does not re-evaluate such selectors
    // when the property changes later: the widget must then be polished again.
    s += QStringLiteral(
             "QPushButton[variant=\"outlined\"] { background-color: transparent; color: %1;"
             " border: %2px solid %3; }"
             "QPushButton[variant=\"outlined\"]:hover { background-color: %4; }"
             "QPushButton[variant=\"outlined\"]:pressed { background-color: %5; }"
             "QPushButton[variant=\"outlined\"]:disabled { background-color: transparent; color: %6;"
             " border-color: %7; }")
             .arg(css(outlinedButtonForeground))
             .arg(outlinedButtonBorderWidth)
             .arg(css(outlinedButtonBorder), css(hover), css(pressed), css(disabledText), css(disabledFill));
    // Dialog actions are text buttons, as in the material dialogs.
    s += QStringLiteral(
             "QPushButton[variant=\"text\"], QDialogButtonBox QPushButton { background-color: transparent;"
             " color: %1; border: none; padding: 8px 12px; }"
             "QPushButton[variant=\"text\"]:hover, QDialogButtonBox QPushButton:hover { background-color: %2; }"
             "QPushButton[variant=\"text\"]:pressed, QDialogButtonBox QPushButton:pressed { background-color: %3; }"
             "QPushButton[variant=\"text\"]:disabled, QDialogButtonBox QPushButton:disabled {"
             " background-color: transparent; color: %4; }")
             .arg(css(primary), css(hover), css(pressed), css(disabledText));
    s += QStringLiteral(
             "QPushButton[variant=\"fab\"] { background-color: %1; color: %2; border-radius: 16px;"
             " min-width: 56px; min-height: 56px; padding: 0px 16px; }"
             "QPushButton[variant=\"fab\"]:hover { background-color: %3; }")
             .arg(css(fabBackground), css(fabForeground), css(fabBackground.lighter(110)));
    // The checked rule needs a checkable button. It uses the secondary label because the selected
    // fill is the reverse of the idle one: dark under white in the light theme, light under
    // near-black in the dark one.
    s += QStringLiteral(
             "QPushButton[variant=\"chip\"] { background-color: %1; color: %2; border: 1px solid %3;"
             " border-radius: %4px; padding: 6px 12px; min-height: 18px; }"
             "QPushButton[variant=\"chip\"]:hover { border-color: %5; }"
             "QPushButton[variant=\"chip\"]:checked { background-color: %6; color: %7; border-color: %6; }")
             .arg(css(chipBackground), css(chipLabel), css(outlineVariant))
             .arg(chipRadius)
             .arg(css(primary), css(chipSelected), css(chipSecondaryLabel));
    // Buttons that show a value and open a picker (dates) look like the input fields.
    s += QStringLiteral(
             "QPushButton[variant=\"field\"] { background-color: %1; color: %2; border: 1px solid %3;"
             " border-radius: %4px; padding: 8px 12px; text-align: left; }"
             "QPushButton[variant=\"field\"]:hover { background-color: %5; }"
             "QPushButton[variant=\"field\"]:focus { border: %6px solid %7; padding: 7px 11px; }"
             "QPushButton[variant=\"field\"]:disabled { background-color: %1; color: %8; }")
             .arg(css(surface), css(onSurface), css(outline))
             .arg(inputRadius)
             .arg(css(blend(surface, hover)))
             .arg(inputFocusedBorderWidth)
             .arg(css(inputFocusedBorder), css(disabledText));
    // Focus widens the border by 1 px and narrows the padding by 1 px, so the text stays put: 1 +
    // 7 and 2 + 6 are both 8. The field buttons above do the same. These paddings are fixed
    // numbers that assume inputFocusedBorderWidth is 2, so change them together. The combo box
    // rule must stay after the shared focus rule to override its top padding.
    s += QStringLiteral(
             "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit,"
             " QTimeEdit, QDateTimeEdit { background-color: %1; color: %2; border: 1px solid %3;"
             " border-radius: %4px; padding: 7px 9px; selection-background-color: %5;"
             " selection-color: %6; }"
             "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,"
             " QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus, QDateTimeEdit:focus {"
             " border: %7px solid %8; padding: 6px 8px; }"
             // A box's opened list is sized by its top padding while focused but laid out by the
             // one it has unfocused: they must match, or the last entry hides behind a scroll arrow.
             "QComboBox:focus { padding-top: 7px; }"
             "QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QComboBox:disabled {"
             " color: %9; border-color: %10; }")
             .arg(css(surface), css(onSurface), css(outline))
             .arg(inputRadius)
             .arg(css(primary), css(dark ? blend(primary, kBlack87) : onPrimary))
             .arg(inputFocusedBorderWidth)
             .arg(css(inputFocusedBorder), css(disabledText), css(disabledFill));
    s += QStringLiteral("QFrame[variant=\"card\"] { background-color: %1; border: 1px solid %2;"
                        " border-radius: %3px; }")
             .arg(css(card), css(withAlpha(outlineVariant, 128)))
             .arg(cardRadius);
    s += QStringLiteral("QFrame[variant=\"divider\"] { background-color: %1; border: none; min-height: %2px;"
                        " max-height: %2px; margin-top: %3px; margin-bottom: %4px; }")
             .arg(css(dividerColor))
             .arg(dividerThickness)
             .arg(dividerMargin)
             .arg(dividerSpace - dividerThickness - dividerMargin);
    // Found by object name, not by the variant property. The overlays are white in either theme
    // because both give the bar a dark green background. The focus border of 2 px plus 6 px
    // padding equals the usual 8 px, so the symbol does not move.
    s += QStringLiteral("QFrame#appBar { background-color: %1; border: none; }"
                        "QFrame#appBar QLabel { color: %2; background: transparent; }"
                        "QFrame#appBar QToolButton { color: %2; background: transparent; border: none;"
                        " border-radius: 20px; padding: 8px; }"
                        "QFrame#appBar QToolButton:hover { background-color: rgba(255, 255, 255, 31); }"
                        "QFrame#appBar QToolButton:focus { background-color: rgba(255, 255, 255, 56);"
                        " border: 2px solid %2; padding: 6px; }")
             .arg(css(appBarBackground), css(appBarForeground));
    s += QStringLiteral("QToolTip { background-color: %1; color: %2; border: none; padding: 4px 8px; }")
             .arg(css(inverseSurface), css(onInverseSurface));
    return s;
}

void AppTheme::apply(const ThemeData& theme)
{
    // Stored before the check for an application, so current() is right even without one, and
    // before Qt sends its change events, so that handlers already read the new colours.
    currentTheme() = theme;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // The style is created once per process and belongs to QApplication afterwards. It goes in
    // before the palette, because setting a style can reset the palette.
    static bool fusionSet = false;
    if (!fusionSet) {
        QApplication::setStyle(new IndicatorStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
        fusionSet = true;
    }
    QApplication::setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet());
    // These three run on each apply(), not just on the first.
    installFocusRing();
    WidgetGuard::install();
    DialogClickGuard::install();
}

// Refers to the shared object, so a kept reference shows the next applied theme; copy it to hold
// on to the old colours.
const ThemeData& AppTheme::current()
{
    return currentTheme();
}

// Scales by the ratio to the design's body text: with an application font of 10.5 pt, a design
// size of 20 gives 10.5 * 20 / 14 = 15 pt.
double AppTheme::textPoints(double designPixels)
{
    constexpr double designBody = 14;
    const QFont body = QGuiApplication::font();
    // A font given in pixels has no point size; at the toolkit's 96 dots per inch 4 px are 3 pt.
    const double bodyPoints = body.pointSizeF() > 0 ? body.pointSizeF() : body.pixelSize() * 0.75;
    return bodyPoints * designPixels / designBody;
}

// One decimal, with a point in any locale, as style sheets require: 16 beside a 10 pt font gives
// 11.4pt.
QString AppTheme::fontSizeCss(double designPixels)
{
    return QStringLiteral("font-size: %1pt;").arg(textPoints(designPixels), 0, 'f', 1);
}

// Turns the points back into pixels at 96 dots per inch. With a 10 pt font a length of 140 becomes
// 100 pt, hence 133 px; a 10.5 pt font leaves lengths unchanged.
int AppTheme::textLength(double designPixels)
{
    return qRound(textPoints(designPixels) / 0.75);
}

// The probe, if set, wins and needs no application object; without either the answer is light.
bool AppTheme::systemPrefersDark()
{
    if (appearanceProbe())
        return appearanceProbe()();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Our palette hides the platform's: lift it for a moment to read the platform's window colour.
    const bool ours = QCoreApplication::testAttribute(Qt::AA_SetPalette);
    // Both colours are read before the saved palette goes back. The two setPalette() calls can
    // send palette change events, so a handler of those that calls this function has to guard
    // against re-entry.
    const QPalette saved = QGuiApplication::palette();
    if (ours)
        QGuiApplication::setPalette(QPalette());
    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
    const QColor text = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
    if (ours)
        QGuiApplication::setPalette(saved);
    // Comparing the two needs no threshold for what counts as dark; equal lightness counts as
    // light.
    return window.lightness() < text.lightness();
}

// Takes effect at the next systemPrefersDark() call; the theme in use is not changed by it.
void AppTheme::setSystemAppearanceProbe(std::function<bool()> probe)
{
    appearanceProbe() = std::move(probe);
}

} // namespace velun
