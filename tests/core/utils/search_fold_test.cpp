#include "core/utils/search_fold.h"

#include <gtest/gtest.h>

using namespace velun;

TEST(FoldForSearch, TableOfTexts)
{
    struct Case { const char* text; const char* folded; };
    const Case cases[] = {
        {"", ""},
        {"Braun", "braun"},
        {"Braun\u00A0", "braun"},                 // no-break space copied from a web page
        {"Berta\u00A0Braun", "berta braun"},
        {"Braun ", "braun"},
        {"\tBraun", "braun"},
        {"Braun\t", "braun"},
        {" \t\u00A0\u2003 ", ""},
        {"  Anna  \u2003 Maria\n Lehmann ", "anna maria lehmann"},
        {"\uFF22\uFF52\uFF41\uFF55\uFF4E", "braun"}, // fullwidth
        {"Mu\u0308ller", "m\u00FCller"},          // decomposed, as macOS copies it
        {"M\u00DCLLER", "m\u00FCller"},
        {"Zi\u00ADegler", "ziegler"},             // soft hyphen
        {"\u200BBraun\u200E", "braun"},           // zero-width space, direction mark
        {"\u202EKoch", "koch"},
        {"Braun\U000E0001", "braun"},             // a format character beyond the first plane
        {"Stra\u00DFe", "stra\u00DFe"},
        {"\u00D6ZLEM \u00C7ELIK", "\u00F6zlem celik"},
        {"\u039D\u0399\u039A\u039F\u039B\u0391\u039F\u03A3", "\u03BD\u03B9\u03BA\u03BF\u03BB\u03B1\u03BF\u03C3"},
        {"\u015Eahin", "sahin"},
        {"Nguy\u1EC4n", "nguyen"},
        {"\uFB01scher", "fischer"},               // a ligature as its letters
        {"A\u00A8B", "a \u0308b"},                // a spacing diaeresis keeps its own blank
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(foldForSearch(text), QString::fromUtf8(c.folded)) << c.text;
    }
}

TEST(FoldForSearch, LettersAGermanKeyboardLacksFoldToTheirBase)
{
    // Each name as stored, and as a German keyboard types it; the umlauts and "ß" stay apart.
    struct Case { const char* stored; const char* typed; bool same; };
    const Case cases[] = {
        {"\u0130lker", "Ilker", true},
        {"Y\u0131lmaz", "YILMAZ", true},
        {"Dvo\u0159\u00E1kov\u00E1", "Dvorakova", true},
        {"\u0141\u00F3d\u017A", "Lodz", true},
        {"Nguy\u1EC5n", "Nguyen", true},
        {"\u00D8vergaard", "Overgaard", true},
        {"\u0110\u1EE9c Minh", "Duc Minh", true},
        {"Fern\u00E1ndez", "fernandez", true},
        {"C\u0327akmak", "Cakmak", true},               // decomposed cedilla
        {"Siobh\u00E1n", "Siobhan", true},
        {"Jo\u0303nsdo\u0301ttir", "Jonsdottir", true}, // decomposed, as macOS copies it
        {"Zo\u00EB", "Zoe", true},                      // a diaeresis the keyboard lacks
        {"M\u00FCller", "Muller", false},
        {"M\u00FCller", "Mu\u0308ller", true},
        {"J\u00F6rg", "Jorg", false},
        {"Kr\u00E4mer", "Kramer", false},
        {"Stra\u00DF", "Strass", false},
        {"\u01D6", "\u00FC", true},                     // ü with a macron (pinyin) is ü
        {"\u00C6r\u00F8", "Aero", false},              // æ is a letter of its own
        {"\u041A\u0438\u0439", "\u041A\u0438\u0438", false}, // Cyrillic stays as it is
    };
    for (const auto& c : cases) {
        const QString stored = foldForSearch(QString::fromUtf8(c.stored));
        const QString typed = foldForSearch(QString::fromUtf8(c.typed));
        EXPECT_EQ(stored == typed, c.same) << c.stored << " / " << c.typed;
    }
}

TEST(FoldForSearch, PlainLettersFoldAsTheFullWayWould)
{
    // Printable ASCII and the Latin-1 letters take a shorter way; it must end where the full
    // way ends, which a dropped zero-width space forces.
    for (char16_t c = 0x21; c <= 0xff; ++c) {
        if (c >= 0x7f && c < 0xc0)
            continue;
        const QString one(QChar{c});
        EXPECT_EQ(foldForSearch(one), foldForSearch(one + QChar(0x200b))) << int(c);
        const QString inWords = QStringLiteral("a ") + one + QStringLiteral(" b");
        EXPECT_EQ(foldForSearch(inWords), QStringLiteral("a ") + foldForSearch(one) + QStringLiteral(" b")) << int(c);
    }
}

TEST(SharedSearchFold, FoldsEachSharedTextOnce)
{
    const QString name = QStringLiteral("M\u00DCLLER");
    const QString same = name; // shares the storage, as the store's repeated values do
    SharedSearchFold fold;
    const QString a = fold(name);
    const QString b = fold(same);
    EXPECT_EQ(a, QStringLiteral("m\u00FCller"));
    EXPECT_EQ(a.constData(), b.constData());
}
