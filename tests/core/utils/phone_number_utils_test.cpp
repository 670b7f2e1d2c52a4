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
        {"017 12 / 030 45", {"017 12", "030 45"}},
        {"+49 17 12 +49 30 45", {"+49 17 12", "+49 30 45"}},   // split before the second plus
        {"017 12  030 45", {"017 12", "030 45"}},              // two blanks
        {"017 12 45", {"017 12 45"}},                          // single blanks stay
        {"017/12;030,45", {"017", "12", "030", "45"}},
        {"017 | 030\n0171", {"017", "030", "0171"}},
        {"0171 //; 0172", {"0171", "0172"}},                   // a run is one separator
        {"0171\t\t0172", {"0171", "0172"}},                    // any whitespace counts
        {QString::fromUtf8("0171\u00A0\u00A00172"), {"0171", "0172"}}, // no-break spaces too
        {"/ 0171 /", {"0171"}},                                // empty parts dropped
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
    EXPECT_EQ(splitIntoTwoNumbers(QStringLiteral("017 12 / 030 45")), Pair(QStringLiteral("017 12"), QStringLiteral("030 45")));
    EXPECT_EQ(splitIntoTwoNumbers(QStringLiteral("01;02,03")), Pair(QStringLiteral("01"), QStringLiteral("02 / 03")));
}

TEST(NumberForLink, KeepsPlusAndDigitsOfTheFirstNumber)
{
    struct Case { const char* phone; const char* number; };
    const Case cases[] = {
        {"+49 (17) 12-45", "+49171245"},
        {"0171 / 0172", "0171"},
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
    EXPECT_EQ(collectPhoneNumbers({QStringLiteral("030 1234"), std::nullopt, QStringLiteral("0171 55 / 030 1234"),
                                   QStringLiteral("  "), QStringLiteral("0171 55")}),
              (QStringList{"030 1234", "0171 55"}));
    EXPECT_TRUE(collectPhoneNumbers({std::nullopt, QStringLiteral("")}).isEmpty());
    // Only equal texts count as one number; the same digits written apart stay two entries.
    EXPECT_EQ(collectPhoneNumbers({QStringLiteral("0301234"), QStringLiteral("030-1234")}),
              (QStringList{"0301234", "030-1234"}));
}
