/*
 * Holds the placeholder menus offered by the template editors. Each list is a function-local
 * static, built on the first call and returned by const reference, so it is shared by all callers
 * and stays valid until the program ends. Two of the functions choose between two lists by `lf`;
 * the others have a single list.
 */
#include "presentation/settings/widgets/template_variable.h"

namespace velun {

namespace {
// Labels such as "Straße" are not ASCII, so the literals are read as UTF-8.
TemplateVariable var(const char* placeholder, const char* label)
{
    return {QString::fromUtf8(placeholder), QString::fromUtf8(label)};
}
} // namespace

const QList<TemplateVariable>& memberTemplateVariables(bool lf)
{
    static const QList<TemplateVariable> og{
        var("{{anrede}}", "Anrede (nach Geschlecht)"),
        var("{{firstName}}", "Vorname"),
        var("{{lastName}}", "Nachname"),
        var("{{street}}", "Straße"),
        var("{{postalCode}}", "PLZ"),
        var("{{city}}", "Stadt"),
        var("{{company}}", "Unternehmen"),
        var("{{location}}", "Betrieb"),
        var("{{email}}", "Email"),
        var("{{mobile}}", "Handy"),
        var("{{phone}}", "Telefon"),
        var("{{famRs}}", "Familienrechtsschutz (Ja/Nein)"),
        var("{{mteSince}}", "MTE seit (Datum)"),
        var("{{signature}}", "Signatur"),
    };
    // Repeats the entries of `og` and adds {{salutation}}, {{ogNameMember}} and
    // {{contributionGroup}} between them. An entry meant for both modes has to be added to both
    // lists.
    static const QList<TemplateVariable> wb{
        var("{{anrede}}", "Anrede (nach Geschlecht)"),
        var("{{firstName}}", "Vorname"),
        var("{{lastName}}", "Nachname"),
        var("{{salutation}}", "Briefanrede"),
        var("{{street}}", "Straße"),
        var("{{postalCode}}", "PLZ"),
        var("{{city}}", "Stadt"),
        var("{{company}}", "Unternehmen"),
        var("{{location}}", "Betrieb"),
        var("{{ogNameMember}}", "OG-Name des Mitglieds"),
        var("{{email}}", "Email"),
        var("{{mobile}}", "Handy"),
        var("{{phone}}", "Telefon"),
        var("{{contributionGroup}}", "Beitragsgruppe"),
        var("{{famRs}}", "Familienrechtsschutz (Ja/Nein)"),
        var("{{mteSince}}", "MTE seit (Datum)"),
        var("{{signature}}", "Signatur"),
    };
    return lf ? wb : og;
}

// Neither list offers {{signature}}, so the menu cannot put the signature inside itself.
const QList<TemplateVariable>& signatureTemplateVariables(bool lf)
{
    static const QList<TemplateVariable> og{
        var("{{ogName}}", "OG-Name"),   var("{{position}}", "Amt"),      var("{{ogMobile}}", "OG-Handy"),
        var("{{ogEmail}}", "OG-Email"), var("{{ogWebsite}}", "Website"),
    };
    // Puts {{wahlbetrieb}} before the five entries of `og`, six in all. `og` must be declared
    // first, since the lambda copies from it; a change there reaches both modes.
    static const QList<TemplateVariable> wb = [] {
        QList<TemplateVariable> list{var("{{wahlbetrieb}}", "Wahlbetrieb-Name")};
        list.append(og);
        return list;
    }();
    return lf ? wb : og;
}

const QList<TemplateVariable>& templateSubjectVariables()
{
    static const QList<TemplateVariable> list{var("{{firstName}}", "Vorname"), var("{{lastName}}", "Nachname"),
                                              var("{{ogName}}", "OG-Name"), var("{{position}}", "Amt")};
    return list;
}

// Leaves out the name placeholders of templateSubjectVariables, as a mail to a whole group has no
// single first or last name.
const QList<TemplateVariable>& groupSubjectVariables()
{
    static const QList<TemplateVariable> list{var("{{ogName}}", "OG-Name"), var("{{position}}", "Amt")};
    return list;
}

// The only menu here with {{jubileeYears}}.
const QList<TemplateVariable>& jubileeMessageVariables()
{
    static const QList<TemplateVariable> list{var("{{firstName}}", "Vorname"), var("{{lastName}}", "Nachname"),
                                              var("{{jubileeYears}}", "Jubiläumsjahre"),
                                              var("{{signature}}", "Signatur")};
    return list;
}

} // namespace velun
