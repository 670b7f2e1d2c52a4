/*
 * Checks how TemplateService replaces {{...}} placeholders in message bodies, subjects and
 * signatures, with data from settings, a member or a movement. The helpers hand each test its own
 * copies of the settings and the member, so a test can change one field without disturbing the
 * others. Much of the contract lies in which placeholders survive: the expected strings keep some
 * of them literally, and a later step or another argument has to fill those. Body, subject and
 * signature each fill a different set.
 */
#include "domain/services/template_service.h"

#include <gtest/gtest.h>

using namespace velun;

namespace {

// With nullptr the salutations field keeps its default, which stands for "nothing stored" and
// differs from stored text that is not JSON. emailSignature is left unset, and the signature test
// relies on that to get an empty signature.
SettingsData settingsWith(const char* salutationsJson = nullptr)
{
    SettingsData s;
    if (salutationsJson)
        s.salutations = QString::fromUtf8(salutationsJson);
    s.ogName = QStringLiteral("OG Nord");
    s.ogPersonName = QStringLiteral("Eva Sender");
    s.ogPosition = QStringLiteral("Vorsitzende");
    s.ogMobile = QStringLiteral("0170 1");
    s.replyEmail = QStringLiteral("og@example.org");
    s.ogWebsite = QStringLiteral("https://og.example.org");
    s.lfWahlbetrieb = QStringLiteral("Werk 3");
    return s;
}

// The values are picked so that a mix-up shows. The member's "OG Süd" differs from "OG Nord" in
// the settings, there are two mobile numbers of which the first is expected, and "Ja " carries a
// blank that has to vanish. emailPrivate stays unset, so {{email}} falls back to emailAih.
MemberData weber()
{
    MemberData m;
    m.memberId = QStringLiteral("4711");
    m.firstName = QStringLiteral("Karl");
    m.lastName = QStringLiteral("Weber");
    m.gender = QStringLiteral("männlich");
    m.company1 = QStringLiteral("Bahn");
    m.location1 = QStringLiteral("Werk");
    m.street = QStringLiteral("Weg 1");
    m.postalCode = QStringLiteral("12345");
    m.city = QStringLiteral("Stadt");
    m.emailAih = QStringLiteral("k@aih.example");
    m.mobilePrivate = QStringLiteral("0171");
    m.mobilePrivate2 = QStringLiteral("0172");
    m.phonePrivate = QStringLiteral("030");
    m.salutation = QStringLiteral("Herr");
    m.ogName = QStringLiteral("OG Süd");
    m.contributionGroup = QStringLiteral("Vollzahler");
    m.famRs = QStringLiteral("Ja ");
    m.mteSince = QDateTime(QDate(2021, 3, 3), QTime(10, 0));
    return m;
}

// Each text uses another mix of name placeholders, so the result tells which key was chosen and
// also that placeholders inside a salutation are filled.
const char* salutations = R"({"male":"Sehr geehrter Herr {{lastName}}","female":"Liebe {{firstName}}","divers":"Hallo {{firstName}} {{lastName}}"})";

} // namespace

TEST(TemplateService, EveryMemberPlaceholder)
{
    const SettingsData s = settingsWith(salutations);
    const QString all = "{{anrede}}|{{firstName}}|{{lastName}}|{{company}}|{{location}}|{{street}}|{{postalCode}}|"
                        "{{city}}|{{email}}|{{mobile}}|{{phone}}|{{salutation}}|{{ogNameMember}}|"
                        "{{contributionGroup}}|{{famRs}}|{{mteSince}}|{{jubileeYears}}|{{memberId}}|{{ogName}}";
    // The last three placeholders stay as written: {{jubileeYears}} because no number is passed,
    // {{memberId}} and {{ogName}} because a body does not fill them, although member and settings
    // hold values for both.
    EXPECT_EQ(TemplateService::fillTemplate(all, weber(), s),
        "Sehr geehrter Herr Weber|Karl|Weber|Bahn|Werk|Weg 1|12345|Stadt|k@aih.example|0171|030|Herr|OG Süd|"
        "Vollzahler|Ja|03.03.2021|{{jubileeYears}}|{{memberId}}|{{ogName}}");
    EXPECT_EQ(TemplateService::fillTemplate("{{jubileeYears}} Jahre", weber(), s, 25), "25 Jahre");

    // Absent values become empty; an empty but present private address is used as it is.
    MemberData bare;
    bare.firstName = QStringLiteral("X");
    // The missing famRs is the exception among the absent values: it reads "Nein", not empty.
    EXPECT_EQ(TemplateService::fillTemplate("[{{email}}|{{mteSince}}|{{company}}|{{famRs}}]", bare, s), "[|||Nein]");
    MemberData emptyPrivate = weber();
    emptyPrivate.emailPrivate = QString();
    EXPECT_EQ(TemplateService::fillTemplate("[{{email}}]", emptyPrivate, s), "[]");
    EXPECT_EQ(TemplateService::fillTemplate("", weber(), s), "");
    EXPECT_EQ(TemplateService::fillTemplate("Kein Platzhalter", weber(), s), "Kein Platzhalter");
}

TEST(TemplateService, SalutationPerGender)
{
    // A null gender means the field is absent, a null json that no salutations are stored.
    struct Case {
        const char* gender;
        const char* json;
        const char* expected;
    };
    // Letter case does not matter, and a gender that is unknown, empty or absent gets the divers
    // text. A text of blanks counts as missing: for "m" the male text "  " is passed over, and "
    // Guten Tag " from divers comes out trimmed.
    const Case cases[] = {
        { "m", salutations, "Sehr geehrter Herr Weber" },
        { "männlich", salutations, "Sehr geehrter Herr Weber" },
        { "W", salutations, "Liebe Karl" },
        { "weiblich", salutations, "Liebe Karl" },
        { "D", salutations, "Hallo Karl Weber" },
        { "Divers", salutations, "Hallo Karl Weber" },
        { "x", salutations, "Hallo Karl Weber" },
        { "", salutations, "Hallo Karl Weber" },
        { nullptr, salutations, "Hallo Karl Weber" },
        { "m", R"({"male":"  ","divers":" Guten Tag "})", "Guten Tag" }, // empty key: the divers text
        { "w", R"({"divers":""})", "" },
        { "m", nullptr, "" }, // nothing stored: nothing built in
        { "m", "kein json", "" },
    };
    for (const auto& c : cases) {
        MemberData m = weber();
        // nullopt and an empty string are kept apart here, so both ways of having no gender are
        // tested.
        m.gender = c.gender ? std::optional<QString>(QString::fromUtf8(c.gender)) : std::nullopt;
        EXPECT_EQ(TemplateService::fillTemplate("{{anrede}}", m, settingsWith(c.json)), QString::fromUtf8(c.expected))
            << (c.gender ? c.gender : "<absent>");
    }
}

TEST(TemplateService, FamRsValues)
{
    // Text is trimmed and compared without regard to case. Something unknown such as "x" counts as
    // yes; the no values are "0", "nein" and blank text.
    for (const char* yes : { "1", "ja", "Ja ", "x" })
        EXPECT_EQ(TemplateService::famRsText(QString::fromUtf8(yes)), "Ja") << yes;
    for (const char* no : { "0", "Nein", " nein ", "", "  " })
        EXPECT_EQ(TemplateService::famRsText(QString::fromUtf8(no)), "Nein") << no;
    EXPECT_EQ(TemplateService::famRsText(std::nullopt), "Nein");
}

TEST(TemplateService, SignatureIsFilledLastAndNeverLeftInADraft)
{
    SettingsData s = settingsWith(salutations);
    // {{firstName}} is there to prove the order: if the signature went in before the member
    // placeholders were filled, it would come out as "Karl".
    const QString sig = "{{myName}}, {{position}} – {{ogName}} {{wahlbetrieb}} {{ogMobile}} {{ogEmail}} "
                        "{{ogWebsite}} {{firstName}}";
    EXPECT_EQ(TemplateService::fillTemplate("Hallo\n{{signature}}", weber(), s, std::nullopt, sig),
        "Hallo\nEva Sender, Vorsitzende – OG Nord Werk 3 0170 1 og@example.org https://og.example.org "
        "{{firstName}}"); // member placeholders inside a signature stay
    // Without a signature argument the placeholder stays; callers pass the stored one or "".
    EXPECT_EQ(TemplateService::fillTemplate("{{signature}}", weber(), s), "{{signature}}");
    EXPECT_EQ(TemplateService::fillTemplate("Gruß{{signature}}", weber(), s, std::nullopt,
                  TemplateService::signatureText(s)),
        "Gruß");
    // signatureText returns the stored text unfilled; its placeholders are replaced only when the
    // signature is put into a body or passed to fillSignature.
    s.emailSignature = QStringLiteral("{{myName}}");
    EXPECT_EQ(TemplateService::signatureText(s), "{{myName}}");

    SettingsData unset;
    // Unset sender fields become empty while the text between them stays, hence the bare comma and
    // blank.
    EXPECT_EQ(TemplateService::fillSignature("{{myName}}, {{position}}", unset), ", ");
    // Sender placeholders written in the body itself are not filled by fillTemplate.
    EXPECT_EQ(TemplateService::fillTemplate("{{myName}}", weber(), s), "{{myName}}");
}

TEST(TemplateService, SubjectsAndMovements)
{
    const SettingsData s = settingsWith(salutations);
    // Neither member nor movement: member placeholders go, the blanks around them stay.
    EXPECT_EQ(TemplateService::fillSubject("Hallo {{firstName}} von {{ogName}}", &s), "Hallo  von OG Nord");
    // Without settings there is no source for {{ogName}}, so it stays, while the member
    // placeholders, here including {{jubileeYears}}, are emptied.
    EXPECT_EQ(TemplateService::fillSubject("{{anrede}}{{jubileeYears}}{{famRs}}{{ogName}}", nullptr),
        "{{ogName}}");
    const MemberData m = weber();
    // Once a member is given, {{jubileeYears}} stays, unlike in the call without one. A subject
    // does not fill {{signature}} either.
    EXPECT_EQ(TemplateService::fillSubject("{{lastName}} {{jubileeYears}} {{signature}} {{ogName}}", &s, &m),
        "Weber {{jubileeYears}} {{signature}} OG Nord");

    // No gender is set, so the divers salutation applies.
    MovementData mv;
    mv.firstName = QStringLiteral("Neu");
    mv.lastName = QStringLiteral("Eintritt");
    mv.emailPrivate = QStringLiteral("neu@example.org");
    mv.company1 = QStringLiteral("Bahn");
    const QString body = "{{anrede}}|{{firstName}} {{lastName}}|{{company}}|{{location}}|{{email}}|{{salutation}}"
                         "{{ogNameMember}}{{contributionGroup}}{{famRs}}{{mteSince}}|{{jubileeYears}}|{{signature}}";
    // Fields a movement does not supply become empty. That includes {{famRs}}, which would read
    // "Nein" for a member without a value. The signature's own {{ogName}} is filled from the
    // settings.
    EXPECT_EQ(TemplateService::fillTemplateForMovement(body, mv, s, QStringLiteral("{{ogName}}")),
        "Hallo Neu Eintritt|Neu Eintritt|Bahn||neu@example.org||{{jubileeYears}}|OG Nord");
    EXPECT_EQ(TemplateService::fillSubject("Willkommen {{firstName}} {{signature}}", &s, nullptr, &mv),
        "Willkommen Neu {{signature}}");
}
