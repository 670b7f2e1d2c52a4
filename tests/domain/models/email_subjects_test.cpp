/*
 * Checks two small JSON-backed text maps, e-mail subjects and salutations, which share their
 * parsing rules. Members that are not strings or are empty are dropped, the order of entries is
 * kept, and unreadable text becomes an empty map instead of an error. Subjects add a lookup that
 * trims and falls back to built-in texts, while salutations return what is stored.
 */
#include "domain/models/email_subjects.h"
#include "domain/models/salutations.h"

#include <gtest/gtest.h>

using namespace velun;

TEST(EmailSubjects, ResolveFallsBackToBuiltInSubjects)
{
    // With nothing stored, each known key resolves to its built-in text, and a key without one
    // gives an empty text.
    const EmailSubjects none = EmailSubjects::fromJson(std::nullopt);
    EXPECT_EQ(none.resolve("birthday"), "Herzlichen Glückwunsch zum Geburtstag");
    EXPECT_EQ(none.resolve("faction"), "Nachricht an Fraktionsmitglieder");
    EXPECT_EQ(none.resolve("auditor"), "Nachricht an Kassenprüfer");
    EXPECT_EQ(none.resolve("unknownKey"), "");

    // value returns the stored text as it is, whereas resolve trims it and treats a blank result
    // as not stored. Keys without a built-in text, such as custom, still resolve if they are
    // stored.
    const auto stored = EmailSubjects::fromJson(QString::fromUtf8(
        R"({"birthday":"   ","welcome":"  Hallo und willkommen  ","sbv":"SBV-Info","custom":"x"})"));
    EXPECT_EQ(stored.value("birthday"), "   ");                      // kept: it has characters
    EXPECT_EQ(stored.resolve("birthday"), "Herzlichen Glückwunsch zum Geburtstag"); // blank: built-in
    EXPECT_EQ(stored.resolve("welcome"), "Hallo und willkommen");     // trimmed
    EXPECT_EQ(stored.resolve("sbv"), "SBV-Info");
    EXPECT_EQ(stored.resolve("custom"), "x");
    EXPECT_EQ(stored.resolve("group"), "Nachricht an Mitglieder");
}

TEST(EmailSubjects, BuiltInTableIsComplete)
{
    // Size and both ends are fixed, so adding, removing or reordering a built-in subject has to be
    // matched here.
    const auto& table = EmailSubjects::builtInSubjects();
    ASSERT_EQ(table.size(), 16);
    EXPECT_EQ(table.first().first, "birthday");
    EXPECT_EQ(table.last(), qMakePair(QStringLiteral("sbv"), QStringLiteral("SBV")));
    EXPECT_EQ(EmailSubjects::builtInSubject("outdatedData"), EmailSubjects::builtInSubject("dataVerification"));
    EXPECT_EQ(EmailSubjects::builtInSubject("strikeLeader"), "Nachricht an Streikleiter");
}

TEST(EmailSubjects, DamagedOrForeignColumnsReadAsEmpty)
{
    // Covers blank text, JSON that is no object, and broken JSON. The last case is a valid object,
    // but none of its members is a string with characters, so nothing remains.
    const char* cases[] = {
        "", "   ", "[\"birthday\"]", "42", "\"birthday\"", "null", "{\"birthday\":", "{birthday: 'x'}",
        "{\"a\":1,\"b\":true,\"c\":null,\"d\":{},\"e\":[],\"f\":\"\"}",
    };
    for (const char* c : cases) {
        EXPECT_TRUE(EmailSubjects::fromJson(QString::fromUtf8(c)).isEmpty()) << c;
        EXPECT_TRUE(Salutations::fromJson(QString::fromUtf8(c)).isEmpty()) << c;
    }
}

TEST(EmailSubjects, SkipsNonStringMembersAndKeepsOrder)
{
    // The number under birthday is skipped without spoiling its neighbours, and resolve then falls
    // back to the built-in text.
    const auto s = EmailSubjects::fromJson(
        QString::fromUtf8(R"({"zeta":"Z","birthday":5,"alpha":"A","jugend":"Jugend ✓","mid":"M"})"));
    // The order is that of the text, not alphabetical, so zeta stays first.
    const TextEntries expected{{"zeta", "Z"}, {"alpha", "A"}, {"jugend", "Jugend ✓"}, {"mid", "M"}};
    EXPECT_EQ(s.entries(), expected);
    EXPECT_EQ(s.resolve("birthday"), "Herzlichen Glückwunsch zum Geburtstag");
}

TEST(EmailSubjects, ToJsonKeepsInsertionOrderAndRoundTrips)
{
    const EmailSubjects s(TextEntries{{"welcome", " Hallo "}, {"birthday", "Alles Gute, \"Chef\"\n"}, {"group", "Grüße"}});
    EXPECT_EQ(s.toJson(), QString::fromUtf8(R"({"welcome":" Hallo ","birthday":"Alles Gute, \"Chef\"\n","group":"Grüße"})"));
    EXPECT_EQ(EmailSubjects::fromJson(s.toJson()), s);
    EXPECT_EQ(EmailSubjects().toJson(), "{}");

    // A duplicate key keeps its first place and takes the later text, as JSON decoding does.
    const EmailSubjects dup(TextEntries{{"a", "1"}, {"b", "2"}, {"a", "3"}});
    // From a=1, b=2, a=3 the first a is overwritten in place, which gives a=3 before b=2.
    EXPECT_EQ(dup.toJson(), R"({"a":"3","b":"2"})");
    EXPECT_EQ(EmailSubjects::fromJson(QStringLiteral(R"({"a":"1","b":"2","a":"3"})")), dup);
}

TEST(Salutations, ValueIsEmptyWhenAbsentAndRoundTrips)
{
    // Unlike subjects, an absent salutation has no built-in text to fall back on.
    EXPECT_EQ(Salutations::fromJson(std::nullopt).value("female"), "");
    const auto s = Salutations::fromJson(
        QString::fromUtf8(R"({"male":"Lieber","female":"Liebe","divers":"Hallo","x":7})"));
    EXPECT_EQ(s.value("female"), "Liebe");
    EXPECT_EQ(s.value("divers"), "Hallo");
    EXPECT_EQ(s.value("x"), "");
    EXPECT_EQ(s.toJson(), R"({"male":"Lieber","female":"Liebe","divers":"Hallo"})");
    const Salutations built(TextEntries{{"female", " Liebe "}, {"male", "Lieber"}});
    EXPECT_EQ(built.value("female"), " Liebe "); // salutations are not trimmed
    EXPECT_EQ(Salutations::fromJson(built.toJson()), built);
}
