#include "core/utils/phone_number_utils.h"

#include <gtest/gtest.h>

using namespace velun;

TEST(SplitPhoneNumbers, TableOfTexts)
{
    struct Case { std::optional<QString> text; QStringList numbers; };
    const Case cases[] = {
        {std::nullopt, {}},
        {"", {}},
        {" \t \n ", {}},
        {"030 1234", {"030 1234"}},
        {"0231 1234567 / 0171 9876543", {"0231 1234567", "0171 9876543"}},
        {"0171/1234567", {"0171/1234567"}},                    // area code / number: one number
        {"0160 / 1234567", {"0160 / 1234567"}},
        {"+49 171/1234567", {"+49 171/1234567"}},
        {"0151/0150261", {"0151/0150261"}},
        {"017 12 / 030 45", {"017 12 / 030 45"}},              // too few digits before the slash
        {"01711234567/1234", {"01711234567/1234"}},            // no new number after it
        {"01711234567/(0341) 48", {"01711234567", "(0341) 48"}},
        {"0171/1234567/0160 7654321", {"0171/1234567", "0160 7654321"}},
        {"0171 2223334 oder 0160 1234567", {"0171 2223334", "0160 1234567"}},
        {"0341 9112106 Oder +49 170 0299922", {"0341 9112106", "+49 170 0299922"}},
        {"0341 9112106 und 0170 0299922", {"0341 9112106", "0170 0299922"}},
        {"0341 9112106 bzw. 0170 0299922", {"0341 9112106", "0170 0299922"}},
        {"0231-9726603 (abends) oder 0171 9876543", {"0231-9726603 (abends)", "0171 9876543"}},
        {"0171 oder 0160", {"0171 oder 0160"}},                // no whole number before the word
        {"0341 9112106 Bodenseeweg", {"0341 9112106 Bodenseeweg"}}, // "oder" inside a word
        {"0341 9112106 oder", {"0341 9112106 oder"}},          // a word with no number after it stays
        {"oder 0341 9112106", {"oder 0341 9112106"}},
        {"03034 bzw.\r \r 7", {"03034 bzw.", "7"}},            // the wide gap parts, the word stays
        {"0231-9726603 (abends)", {"0231-9726603 (abends)"}},
        {"+49 17 12 +49 30 45", {"+49 17 12", "+49 30 45"}},   // split before the second plus
        {"017 12  030 45", {"017 12", "030 45"}},              // two blanks
        {"017 12 45", {"017 12 45"}},                          // single blanks stay
        {"017/12;030,45", {"017/12", "030", "45"}},            // ; and , part always
        {"017 | 030\n0171", {"017", "030", "0171"}},
        {"0171 //; 0172", {"0171", "0172"}},                   // a run is one separator
        {"0171\t\t0172", {"0171", "0172"}},                    // any whitespace counts
        {QString::fromUtf8("0171\u00A0\u00A00172"), {"0171", "0172"}}, // no-break spaces too
        {"/ 0171 /", {"0171"}},                                // stray slashes dropped
        {"0171/ +49 30", {"0171", "+49 30"}},
        {"+4917+4930", {"+4917+4930"}},                        // a plus without blank before it
        {"  +49 171  ", {"+49 171"}},                          // leading blanks before "+" split off nothing
        {" (030) 12-34.5", {"(030) 12-34.5"}},                 // one number, one leading blank
        {"0171 23 ", {"0171 23"}},
        {"0171 +49", {"0171", "+49"}},
        {"0171 \t23", {"0171", "23"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitPhoneNumbers(c.text), c.numbers) << c.text.value_or("<none>").toStdString();
}

TEST(SplitIntoTwoNumbers, FirstAndRest)
{
    using Pair = std::pair<std::optional<QString>, std::optional<QString>>;
    EXPECT_EQ(splitIntoTwoNumbers(std::nullopt), Pair(std::nullopt, std::nullopt));
    EXPECT_EQ(splitIntoTwoNumbers(QStringLiteral("  ")), Pair(std::nullopt, std::nullopt));
    EXPECT_EQ(splitIntoTwoNumbers(QStringLiteral("0171 23")), Pair(QStringLiteral("0171 23"), std::nullopt));
    EXPECT_EQ(splitIntoTwoNumbers(QStringLiteral("0171 1234567 / 030 45")),
        Pair(QStringLiteral("0171 1234567"), QStringLiteral("030 45")));
    EXPECT_EQ(splitIntoTwoNumbers(QStringLiteral("0171/1234567")), Pair(QStringLiteral("0171/1234567"), std::nullopt));
    EXPECT_EQ(splitIntoTwoNumbers(QStringLiteral("01;02,03")), Pair(QStringLiteral("01"), QStringLiteral("02 / 03")));
}

TEST(NumberForLink, KeepsPlusAndDigitsOfTheFirstNumber)
{
    struct Case { const char* phone; const char* number; };
    const Case cases[] = {
        {"+49 (17) 12-45", "+49171245"},
        {"0171 / 0172", "01710172"},           // area code / number
        {"0171 2223334 oder 0160 1234567", "01712223334"},
        {"Tel. 030-12 34 (priv)", "0301234"},
        {"+49 17 12 +49 30 45", "+491712"},
        {"  ", ""},
        {"abc", ""},
        {"١٢٣", ""},        // only ASCII digits are taken
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberForLink(QString::fromUtf8(c.phone)), QString::fromUtf8(c.number)) << c.phone;
}

TEST(CollectPhoneNumbers, FieldOrderEachNumberOnce)
{
    // The mobile field repeats the phone field: offered once.
    EXPECT_EQ(collectPhoneNumbers({QStringLiteral("030 1234"), std::nullopt, QStringLiteral("0171 5556667 / 030 1234"),
                                   QStringLiteral("  "), QStringLiteral("0171 5556667")}),
              (QStringList{"030 1234", "0171 5556667"}));
    EXPECT_TRUE(collectPhoneNumbers({std::nullopt, QStringLiteral("")}).isEmpty());
    // Only equal texts count as one number; the same digits written apart stay two entries.
    EXPECT_EQ(collectPhoneNumbers({QStringLiteral("0301234"), QStringLiteral("030-1234")}),
              (QStringList{"0301234", "030-1234"}));
}
