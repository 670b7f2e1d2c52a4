#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <functional>

namespace velun {

// One complete visual theme: the colour scheme generated from the union's green and the
// component settings that override it.
struct ThemeData {
    bool dark = false;

    // Colour scheme.
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant, surfaceContainer;
    QColor inverseSurface, onInverseSurface;
    QColor outline, outlineVariant;
    QColor error, onError;

    // Components.
    QColor appBarBackground, appBarForeground;
    int appBarElevation = 2;
    bool appBarCenterTitle = true;
    QColor fabBackground, fabForeground;
    QColor filledButtonBackground, filledButtonForeground;
    QColor outlinedButtonForeground, outlinedButtonBorder;
    int outlinedButtonBorderWidth = 1;
    int buttonRadius = 8;
    int cardElevation = 2;
    int cardRadius = 12;
    int inputRadius = 8;
    QColor inputFocusedBorder;
    int inputFocusedBorderWidth = 2;
    QColor chipBackground, chipSelected, chipSecondarySelected, chipLabel, chipSecondaryLabel;
    int chipRadius = 16;
    QColor dividerColor;
    int dividerSpace = 16;
    int dividerThickness = 1;

    // Grey captions and subtitles; the background of cards.
    QColor mutedText, card;

    // Screens name their own accents and tinted areas by the light design's colour; these turn
    // it into the colour for this theme, so that every text and symbol stands at least at
    // minimumContrast against what is drawn behind it.
    // A text or symbol colour on `behind` (a colour of this theme), darkened in the light theme
    // or lightened towards white in the dark one only as far as needed.
    QColor ink(const QColor& designed, const QColor& behind) const;
    // The same on the theme's surfaces and cards.
    QColor ink(const QColor& designed) const;
    // An area's background: kept in the light theme; a light one becomes a dark tint of its hue
    // (white becomes the card colour) in the dark theme.
    QColor tint(const QColor& designed) const;
    // The background of a filled button or badge under `text`: its tint, made darker under a
    // light text (lighter under a dark one) only as far as needed.
    QColor fill(const QColor& designed, const QColor& text) const;

    QPalette palette() const;
    // Component rules, addressed by widget class or by the "variant" property
    // ("outlined", "text", "field", "fab", "chip", "card", "divider").
    QString styleSheet() const;
};

// The application's two themes; the root picks one by the system's appearance.
class AppTheme {
public:
    static constexpr QRgb seedColor = 0xFF018133;
    // WCAG 2, level AA, for text of any size.
    static constexpr double minimumContrast = 4.5;

    // WCAG 2 contrast ratio of two opaque colours, 1 to 21.
    static double contrast(const QColor& a, const QColor& b);
    // `over` laid on `base` with `over`'s alpha, opaque.
    static QColor blend(const QColor& base, const QColor& over);

    // Built anew on every call.
    static ThemeData lightTheme();
    static ThemeData darkTheme();

    // Makes `theme` the application's look (Fusion style, palette, style sheet).
    static void apply(const ThemeData& theme);
    // The theme last applied; the light one before any.
    static const ThemeData& current();

    // Text sizes. The design gives them in logical pixels beside a body text of 14; on screen each
    // is that share of the application's font, so every text grows with the desktop's font size
    // and a heading stays larger than the body text whatever that size is.
    static double textPoints(double designPixels);
    // The same size as a style sheet declaration ("font-size: 12pt;").
    static QString fontSizeCss(double designPixels);
    // A length of the design that holds text (a label column), in pixels at the text size.
    static int textLength(double designPixels);

    // Whether the system asks for a dark appearance. Qt 6.4 has no direct query, so the
    // platform's own palette is looked at.
    static bool systemPrefersDark();
    // Replaces the system query (tests); an empty function restores it.
    static void setSystemAppearanceProbe(std::function<bool()> probe);
};

} // namespace velun
