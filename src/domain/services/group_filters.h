#pragma once

#include "data/database/tables/members_table.h"
#include "data/database/tables/settings_table.h"
#include "domain/models/member_selection.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace velun {

// The rules the group screens share, free of widgets so that each is checked on its own.

// One choice of a group screen's filter panel.
enum class ChoiceKind {
    single,     // a drop-down whose first entry ("Alle ...") clears the choice
    occupation, // "Berufsgruppe": several values, its field names them
    multi,      // several values through MultiSelectFilterField
    missing,    // "Fehlende Daten": fixed kinds, a member lacking one of them passes
};

struct ChoiceControl {
    QString label;
    ChoiceKind kind = ChoiceKind::single;
    std::optional<QString> MemberData::*field = nullptr; // null for the missing-data kinds
    QString allText;                                     // first entry / text with nothing chosen
    bool inOg = true;
    bool inLf = true;

    bool shownIn(bool lf) const { return lf ? inLf : inOg; }
};

// The member search: every blank-separated term of the folded text (foldForSearch) must be found
// in the folded first name, last name, "first last" or member number (one term: first name, last
// name or number). A text of blanks only filters nothing.
bool matchesMemberSearch(const MemberData& member, const QString& text);
// The same with the text split once: its folded terms (none: everyone passes).
QStringList memberSearchTerms(const QString& text);
bool matchesMemberSearchTerms(const MemberData& member, const QStringList& terms);

// The folded first name, last name and member number of the members of one list (all of them, or
// those of a selection), made once so that a keystroke only compares. Answers as
// matchesMemberSearchTerms and matchesListSearch do for a member it covers, by its position in
// the list.
class MemberNameIndex {
public:
    explicit MemberNameIndex(const QList<MemberData>& members);
    explicit MemberNameIndex(const MemberSelection& members);
    // Whether the index was made for this very list (the same rows, not equal ones).
    bool isFor(const QList<MemberData>& members) const;
    // Whether the member at this position of the list was indexed.
    bool covers(qsizetype position) const { return covered_.at(std::size_t(position)) != 0; }
    bool matchesTerms(qsizetype position, const QStringList& terms) const;
    bool matchesListText(qsizetype position, const QString& foldedText) const;

private:
    const MemberData* rows_;
    qsizetype size_;
    // Three per position: first name, last name, number. Repeated names share one folded text.
    QList<QString> texts_;
    std::vector<char> covered_;
};

// The list search over shown rows: `foldedText` (the typed text through foldForSearch) inside
// the folded "first last" or member number.
bool matchesListSearch(const MemberData& member, const QString& foldedText);

// The distinct non-empty values of a field, in plain code-unit order (umlauts after "z").
QStringList offeredValues(const QList<MemberData>& members, std::optional<QString> MemberData::*field);
QStringList offeredValues(const MemberSelection& members, std::optional<QString> MemberData::*field);

// Whether the member passes one choice; an empty choice lets everyone through.
bool passesChoice(const MemberData& member, const ChoiceControl& control, const QStringList& chosen);

// The addresses of a group e-mail in member order: the AIH address, or the private one
// when there is no AIH address. Empty addresses are dropped, repeats stay.
QStringList groupEmailAddresses(const QList<MemberData>& members);
QStringList groupEmailAddresses(const MemberSelection& members);

// The recipient of a single e-mail (the AIH address unless absent); nothing without either.
std::optional<QString> singleEmailRecipient(const MemberData& member);

// The body of a group e-mail: the template with the five member placeholders emptied and the
// sender's signature filled in; any other placeholder stays as written.
QString groupEmailBody(const std::optional<QString>& templateText, const SettingsData& settings);

// Contribution not confirmed for over 365 days; a member without a date does not count.
bool isOutdatedContribution(const MemberData& member, const QDateTime& now);

// The contribution groups left out of the legal-protection and outdated-data lists unless
// their box is ticked.
struct GroupExclusion {
    bool seniors = false;    // "Senioren / Pensionäre"
    bool widowed = false;    // "Verwitwet"
    bool parental = false;   // "Elternzeit"
    bool minimumFee = false; // "Mindestbeitrag"

    bool any() const { return seniors || widowed || parental || minimumFee; }
    bool operator==(const GroupExclusion&) const = default;
};

// A member passes when its contribution group hits no row whose box is unticked.
bool passesGroupExclusion(const MemberData& member, const GroupExclusion& boxes);

} // namespace velun
