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
        {"\u00D6ZLEM \u00C7ELIK", "\u00F6zlem \u00E7elik"},
        {"\u039D\u0399\u039A\u039F\u039B\u0391\u039F\u03A3", "\u03BD\u03B9\u03BA\u03BF\u03BB\u03B1\u03BF\u03C3"},
        {"\u015Eahin", "\u015Fahin"},
        {"Nguy\u1EC4n", "nguy\u1EC5n"},
        {"\uFB01scher", "fischer"},               // a ligature as its letters
        {"A\u00A8B", "a \u0308b"},                // a spacing diaeresis keeps its own blank
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(foldForSearch(text), QString::fromUtf8(c.folded)) << c.text;
    }
}

TEST(FoldForSearch, PlainLettersFoldAsTheFullWayWould)
{
    // Printable ASCII and the Latin-1 letters take a shorter way; it must end where composing
    // and case folding end.
    for (char16_t c = 0x21; c <= 0xff; ++c) {
        if (c >= 0x7f && c < 0xc0)
            continue;
        const QString one(QChar{c});
        EXPECT_EQ(foldForSearch(one), one.normalized(QString::NormalizationForm_KC).toCaseFolded()) << int(c);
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
