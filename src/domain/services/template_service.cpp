/*
 * Fills placeholders by one text replacement after another, each working on the result of the
 * last, so their order is part of the behaviour. Members and movement rows have parallel
 * functions, and the subject function picks one of them and then adds the sender values. An absent
 * value is put in as empty text, which makes its placeholder vanish, while a placeholder that no
 * step handles stays in the text.
 */
#include "domain/services/template_service.h"

#include "core/utils/white_space_trim.h"
#include "domain/models/salutations.h"
#include "domain/services/member_category_service.h"

namespace velun {

namespace {

QString orEmpty(const std::optional<QString>& s)
{
    return s.value_or(QString());
}

void put(QString& text, QStringView placeholder, const QString& value)
{
    // Replaces every occurrence, and the case must match. The braces are part of the search text,
    // so "{{ogName}}" does not touch "{{ogNameMember}}".
    text.replace(placeholder.toString(), value);
}

// The placeholders a subject without member or movement loses, in order.
const QStringView memberPlaceholders[] = {
    u"{{firstName}}",
    u"{{lastName}}",
    u"{{company}}",
    u"{{location}}",
    u"{{street}}",
    u"{{postalCode}}",
    u"{{city}}",
    u"{{email}}",
    u"{{mobile}}",
    u"{{phone}}",
    u"{{salutation}}",
    u"{{ogNameMember}}",
    u"{{contributionGroup}}",
    u"{{famRs}}",
    u"{{mteSince}}",
    u"{{jubileeYears}}",
    u"{{anrede}}",
};

} // namespace

QString TemplateService::anrede(const std::optional<QString>& gender, const SettingsData& settings)
{
    const Salutations salutations = Salutations::fromJson(settings.salutations);
    // The starting value also covers an absent gender and one that none of the tests below
    // recognises.
    QString key = QStringLiteral("divers");
    if (MemberCategoryService::isDiversGender(gender))
        key = QStringLiteral("divers");
    else if (MemberCategoryService::isFemaleGender(gender))
        key = QStringLiteral("female");
    else if (MemberCategoryService::isMaleGender(gender))
        key = QStringLiteral("male");
    // With the female text "  Liebe Kollegin " the result is "Liebe Kollegin"; if that text is
    // blank, the divers text is used instead.
    const QString text = trimWhiteSpace(salutations.value(key)).toString();
    if (!text.isEmpty())
        return text;
    return trimWhiteSpace(salutations.value(QStringLiteral("divers"))).toString();
}

QString TemplateService::famRsText(const std::optional<QString>& famRs)
{
    if (!famRs)
        return QStringLiteral("Nein");
    const QString v = trimWhiteSpace(*famRs).toString().toLower();
    // " NEIN " becomes "nein" and gives "Nein"; "1" gives "Ja", as does any other text not listed
    // here.
    return v.isEmpty() || v == u"0" || v == u"nein" ? QStringLiteral("Nein") : QStringLiteral("Ja");
}

QString TemplateService::signatureText(const SettingsData& settings)
{
    return orEmpty(settings.emailSignature);
}

QString TemplateService::fillTemplate(const QString& text, const MemberData& m, const SettingsData& settings,
    std::optional<int> jubileeYears, const std::optional<QString>& signature)
{
    QString out = text;
    put(out, u"{{anrede}}", anrede(m.gender, settings));
    put(out, u"{{firstName}}", m.firstName);
    put(out, u"{{lastName}}", m.lastName);
    put(out, u"{{company}}", orEmpty(m.company1));
    put(out, u"{{location}}", orEmpty(m.location1));
    put(out, u"{{street}}", orEmpty(m.street));
    put(out, u"{{postalCode}}", orEmpty(m.postalCode));
    put(out, u"{{city}}", orEmpty(m.city));
    // The second address is used only when the private one is absent.
    put(out, u"{{email}}", m.emailPrivate ? *m.emailPrivate : orEmpty(m.emailAih));
    put(out, u"{{mobile}}", orEmpty(m.mobilePrivate));
    put(out, u"{{phone}}", orEmpty(m.phonePrivate));
    put(out, u"{{salutation}}", orEmpty(m.salutation));
    put(out, u"{{ogNameMember}}", orEmpty(m.ogName));
    put(out, u"{{contributionGroup}}", orEmpty(m.contributionGroup));
    put(out, u"{{famRs}}", famRsText(m.famRs));
    put(out, u"{{mteSince}}", m.mteSince ? m.mteSince->toString(QStringLiteral("dd.MM.yyyy")) : QString());
    // Without years the placeholder is left standing in the text.
    if (jubileeYears)
        put(out, u"{{jubileeYears}}", QString::number(*jubileeYears));
    // The signature gets its sender values before it is put in, so only its own placeholders are
    // filled: in "{{myName}} {{signature}}" the first one stays. Being the last step, it also
    // keeps member placeholders inside the signature from being replaced.
    if (signature)
        put(out, u"{{signature}}", fillSignature(*signature, settings));
    return out;
}

QString TemplateService::fillSignature(const QString& text, const SettingsData& s)
{
    QString out = text;
    put(out, u"{{wahlbetrieb}}", orEmpty(s.lfWahlbetrieb));
    put(out, u"{{ogName}}", orEmpty(s.ogName));
    put(out, u"{{myName}}", orEmpty(s.ogPersonName));
    put(out, u"{{position}}", orEmpty(s.ogPosition));
    put(out, u"{{ogMobile}}", orEmpty(s.ogMobile));
    // The sender's address is the reply address of the settings.
    put(out, u"{{ogEmail}}", orEmpty(s.replyEmail));
    put(out, u"{{ogWebsite}}", orEmpty(s.ogWebsite));
    return out;
}

QString TemplateService::fillSubject(
    const QString& subject, const SettingsData* settings, const MemberData* member, const MovementData* movement)
{
    // The fill functions take a reference, so a default row is used when the caller has no
    // settings.
    static const SettingsData noSettings {};
    QString out = subject;
    // A member takes precedence when both a member and a movement are passed.
    if (member) {
        out = fillTemplate(out, *member, settings ? *settings : noSettings);
    } else if (movement) {
        out = fillTemplateForMovement(out, *movement, settings ? *settings : noSettings);
    } else {
        for (QStringView p : memberPlaceholders)
            put(out, p, QString());
    }
    // Without settings the sender placeholders stay in the subject.
    if (settings)
        out = fillSignature(out, *settings);
    return out;
}

QString TemplateService::fillTemplateForMovement(const QString& text, const MovementData& mv,
    const SettingsData& settings, const std::optional<QString>& signature)
{
    QString out = text;
    // No gender is passed for a movement, so the divers salutation is used.
    put(out, u"{{anrede}}", anrede(std::nullopt, settings));
    put(out, u"{{firstName}}", mv.firstName);
    put(out, u"{{lastName}}", mv.lastName);
    put(out, u"{{company}}", orEmpty(mv.company1));
    put(out, u"{{location}}", orEmpty(mv.location1));
    put(out, u"{{street}}", orEmpty(mv.street));
    put(out, u"{{postalCode}}", orEmpty(mv.postalCode));
    put(out, u"{{city}}", orEmpty(mv.city));
    put(out, u"{{email}}", orEmpty(mv.emailPrivate));
    put(out, u"{{mobile}}", orEmpty(mv.mobilePrivate));
    put(out, u"{{phone}}", orEmpty(mv.phonePrivate));
    // These five get no value from a movement; they are emptied so that they do not show in the
    // message.
    put(out, u"{{salutation}}", QString());
    put(out, u"{{ogNameMember}}", QString());
    put(out, u"{{contributionGroup}}", QString());
    put(out, u"{{famRs}}", QString());
    put(out, u"{{mteSince}}", QString());
    if (signature)
        put(out, u"{{signature}}", fillSignature(*signature, settings));
    return out;
}

} // namespace velun
