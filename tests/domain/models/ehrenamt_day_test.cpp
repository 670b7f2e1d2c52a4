/*
 * Pins down how a list of days is read from and written to JSON text, when a day has content or is
 * complete, and how days add up to a capped amount. Decoding is strict about types but lenient
 * about unknown categories, and damaged text yields an empty list. Most tests walk through tables
 * of inputs and expected results. Order and repeated days are kept throughout, because totals
 * count entries and not distinct day numbers.
 */
#include "domain/models/ehrenamt_day.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace velun;
using Cat = EhrenamtCategory;

TEST(EhrenamtDay, DecodesTheDayListByItsRules)
{
    // The fields are day number, category, reason and marker; this is what an object with nothing
    // but a day decodes to.
    const EhrenamtDay day5 { 5, std::nullopt, "", false };
    struct Case {
        const char* text;
        QList<EhrenamtDay> days;
    };
    // A wrong type in any known field empties the whole list, whereas null in the optional fields
    // means the same as leaving them out. A category that is a string but not exactly le4 or gt4
    // keeps the day and drops the category, so "LE4" and " le4" give none. Fractions are cut
    // toward zero (7.9 gives 7, -2.5 gives -2), and no range is enforced, as day 40 shows.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"null", {}},
        {R"({"day":5})", {}},            // an object, not a list
        {"[{\"day\":5", {}},             // not JSON
        {"[]", {}},
        {R"([{"day":5}])", {day5}},
        {R"([3, {"day":5}, "x", [1], null])", {day5}}, // what is no object is skipped
        {R"([{"day":5},{"day":"5"}])", {}},            // one bad object empties the list
        {R"([{"day":5,"marker":1}])", {}},
        {R"([{"day":5,"reason":7}])", {}},
        {R"([{"day":5,"category":4}])", {}},
        {R"([{"reason":"x"}])", {}},
        {R"([{"day":null}])", {}},
        {R"([{"day":1e300}])", {}},                    // no day number holds it
        {R"([{"day":7.9}])", {{7, std::nullopt, "", false}}},
        {R"([{"day":-2.5}])", {{-2, std::nullopt, "", false}}},
        {R"([{"day":40,"category":null,"reason":null,"marker":null,"extra":[1]}])", {{40, std::nullopt, "", false}}},
        {R"([{"day":1,"category":"le4"},{"day":2,"category":"gt4"},{"day":3,"category":"LE4"},{"day":4,"category":" le4"}])",
            {{1, Cat::bisVier, "", false}, {2, Cat::ueberVier, "", false}, {3, std::nullopt, "", false},
                {4, std::nullopt, "", false}}},
        {R"([{"day":9,"reason":"  Sitzung ","marker":true},{"day":9,"category":"gt4"}])",
            {{9, std::nullopt, "  Sitzung ", true}, {9, Cat::ueberVier, "", false}}}, // kept twice, untrimmed
    };
    for (const Case& c : cases)
        EXPECT_EQ(EhrenamtDay::decodeList(QString::fromUtf8(c.text)), c.days) << c.text;

    // tryDecodeList tells nothing stored from unreadable text: an empty text is an empty list,
    // while "null" or a bad object gives nullopt. decodeList returns an empty list for both.
    EXPECT_EQ(EhrenamtDay::tryDecodeList(""), QList<EhrenamtDay>());
    EXPECT_EQ(EhrenamtDay::tryDecodeList("null"), std::nullopt);
    EXPECT_EQ(EhrenamtDay::tryDecodeList(R"([{"day":"5"}])"), std::nullopt);
}

TEST(EhrenamtDay, EncodesCompactlyAndReadsBackInOrder)
{
    // Day 12 stands before day 3 and day 3 occurs twice, so sorting or merging would show up in
    // the comparison.
    const QList<EhrenamtDay> days {
        {12, Cat::ueberVier, QStringLiteral("Schulung „Tarif“ – Köln"), false},
        {3, std::nullopt, "", true},
        {3, Cat::bisVier, "Sitzung", false},
    };
    const QString text = EhrenamtDay::encodeList(days);
    // All four keys are written in a fixed order, even when the category is null or the reason is
    // empty, and non-ASCII characters stay unescaped.
    EXPECT_EQ(text,
        QStringLiteral(R"([{"day":12,"category":"gt4","reason":"Schulung „Tarif“ – Köln","marker":false},)"
                       R"({"day":3,"category":null,"reason":"","marker":true},)"
                       R"({"day":3,"category":"le4","reason":"Sitzung","marker":false}])"));
    EXPECT_EQ(EhrenamtDay::decodeList(text), days);
    EXPECT_EQ(EhrenamtDay::encodeList({}), "[]");
}

TEST(EhrenamtDay, ContentAndCompleteness)
{
    struct Case {
        EhrenamtDay day;
        bool content;
        bool complete;
    };
    // Content needs a category, a marker or a reason that is not blank. Complete needs both a
    // category and a reason that is not blank, and no marker.
    const Case cases[] = {
        {{1, std::nullopt, "", false}, false, false},
        {{1, std::nullopt, "   ", false}, false, false},
        {{1, std::nullopt, "", true}, true, false},
        {{1, Cat::bisVier, "", false}, true, false},
        {{1, std::nullopt, "Sitzung", false}, true, false},
        {{1, Cat::ueberVier, " Sitzung ", false}, true, true},
        {{1, Cat::ueberVier, "Sitzung", true}, true, false}, // marked is never complete
        {{1, Cat::bisVier, "  ", false}, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.day.hasContent(), c.content) << c.day.reason.toStdString() << c.day.marker;
        EXPECT_EQ(c.day.isComplete(), c.complete) << c.day.reason.toStdString() << c.day.marker;
    }
}

TEST(EhrenamtTotals, CountsDaysAndCapsTheAmount)
{
    // Numbers the days on from 1 across the three groups. The gt4 days are marked and the empty
    // ones have a reason but no category, so the cases also show that a marker does not stop a day
    // from counting and a reason alone does not make it count.
    const auto days = [](int le4, int gt4, int empty) {
        QList<EhrenamtDay> out;
        int n = 1;
        for (int i = 0; i < le4; ++i)
            out.append({n++, Cat::bisVier, "", false});
        for (int i = 0; i < gt4; ++i)
            out.append({n++, Cat::ueberVier, "", true});
        for (int i = 0; i < empty; ++i)
            out.append({n++, std::nullopt, "Grund", true});
        return out;
    };
    struct Case {
        int le4, gt4, empty;
        EhrenamtTotals totals;
        int capped;
    };
    // A le4 day adds 5 and a gt4 day adds 10, so 3 and 7 days give 15 + 70 = 85, capped to 80. The
    // uncapped sum stays in the totals: 31 of each give 155 + 310 = 465. Exactly 80 passes
    // unchanged, and 15 le4 days with four empty ones stay at 75.
    const Case cases[] = {
        {0, 0, 0, {0, 0, 0}, 0},
        {3, 7, 0, {3, 7, 85}, 80},
        {16, 0, 0, {16, 0, 80}, 80},
        {15, 0, 4, {15, 0, 75}, 75},
        {0, 8, 0, {0, 8, 80}, 80},
        {31, 31, 0, {31, 31, 465}, 80},
    };
    for (const Case& c : cases) {
        const EhrenamtTotals t = EhrenamtTotals::fromDays(days(c.le4, c.gt4, c.empty));
        EXPECT_EQ(t, c.totals) << c.le4 << "/" << c.gt4;
        EXPECT_EQ(t.euroCapped(), c.capped) << c.le4 << "/" << c.gt4;
    }
    // One day number entered twice counts twice.
    EXPECT_EQ(EhrenamtTotals::fromDays({{4, Cat::bisVier, "", false}, {4, Cat::bisVier, "", false}}).euro, 10);
}
