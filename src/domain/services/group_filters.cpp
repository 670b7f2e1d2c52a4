/*
 * Decides which members pass a group screen's search, choices and exclusion boxes, and gathers the
 * addresses and text for its e-mails. Search text is folded first and then compared either with a
 * member folded on the spot or with a MemberNameIndex, which folds names once and answers by list
 * position. The other checks look at a single member and share no state. An index fits only the
 * list it was built from, so isFor and covers come before its match methods.
 */
#include "domain/services/group_filters.h"

#include "domain/services/data_validation_service.h"
#include "domain/services/template_service.h"
#include "domain/services/missing_contact_filter.h"
#include "core/utils/search_fold.h"

#include <algorithm>

namespace velun {

// Folding comes before splitting, and runs of blanks give no empty terms: " a  b " yields two
// terms, blanks alone yield none.
QStringList memberSearchTerms(const QString& text)
{
    return foldForSearch(text).split(u' ', Qt::SkipEmptyParts);
}

bool matchesMemberSearchTerms(const MemberData& m, const QStringList& terms)
{
    if (terms.isEmpty())
        return true;
    const QString first = foldForSearch(m.firstName);
    const QString last = foldForSearch(m.lastName);
    const QString number = foldForSearch(m.memberId);
    // A single term from memberSearchTerms holds no blank and so cannot span both names, which
    // spares building the joined name.
    if (terms.size() == 1) {
        const QString& t = terms.first();
        return first.contains(t) || last.contains(t) || number.contains(t);
    }
    const QString full = first + u' ' + last;
    // Each term may hit a different text, so the order in which first name, last name and number
    // are typed does not matter.
    return std::all_of(terms.begin(), terms.end(), [&](const QString& t) {
        return first.contains(t) || last.contains(t) || full.contains(t) || number.contains(t);
    });
}

bool matchesMemberSearch(const MemberData& m, const QString& text)
{
    return matchesMemberSearchTerms(m, memberSearchTerms(text));
}

MemberNameIndex::MemberNameIndex(const QList<MemberData>& members)
    : MemberNameIndex(MemberSelection(members))
{
}

// The arrays are sized for the whole source list, not for the selection, so a position in the list
// serves directly as index: position 2 owns slots 6, 7 and 8. Positions outside the selection keep
// empty texts and a covered_ flag of 0.
MemberNameIndex::MemberNameIndex(const MemberSelection& members)
    : rows_(members.source().constData())
    , size_(members.source().size())
    , texts_(members.source().size() * 3)
    , covered_(std::size_t(members.source().size()), 0)
{
    // A group screen searches its group only: the rest of the list is not folded.
    SharedSearchFold fold;
    QString* t = texts_.data();
    for (qsizetype i = 0; i < members.size(); ++i) {
        const qsizetype p = members.positionAt(i);
        const MemberData& m = members.source().at(p);
        t[p * 3] = fold(m.firstName);
        t[p * 3 + 1] = fold(m.lastName);
        t[p * 3 + 2] = foldForSearch(m.memberId);
        covered_[std::size_t(p)] = 1;
    }
}

// Compares address and length only, without looking at a row, so an equal list stored elsewhere
// does not count.
bool MemberNameIndex::isFor(const QList<MemberData>& members) const
{
    return members.constData() == rows_ && members.size() == size_;
}

// Needs a position inside the list. One that is not covered has empty texts and fails every
// non-empty term, so ask covers first.
bool MemberNameIndex::matchesTerms(qsizetype position, const QStringList& terms) const
{
    // A term holds no blank, so it is found in "first last" exactly when it is found in the
    // first or the last name.
    const QString* t = texts_.constData() + position * 3;
    return std::all_of(terms.begin(), terms.end(),
        [t](const QString& term) { return t[0].contains(term) || t[1].contains(term) || t[2].contains(term); });
}

bool MemberNameIndex::matchesListText(qsizetype position, const QString& foldedText) const
{
    if (foldedText.isEmpty())
        return true;
    const QString* t = texts_.constData() + position * 3;
    if (t[2].contains(foldedText))
        return true;
    // Text without a blank cannot reach across the joint between the names, so the joined string
    // is built only for input such as "anna mei".
    if (!foldedText.contains(u' '))
        return t[0].contains(foldedText) || t[1].contains(foldedText);
    return (t[0] + u' ' + t[1]).contains(foldedText);
}

// The text is sought in one piece, blanks included, so unlike the term search it depends on first
// name before last name.
bool matchesListSearch(const MemberData& m, const QString& foldedText)
{
    if (foldedText.isEmpty())
        return true;
    return foldForSearch(m.firstName + u' ' + m.lastName).contains(foldedText)
        || foldForSearch(m.memberId).contains(foldedText);
}

namespace {

template <class Members>
QStringList distinctValues(const Members& members, std::optional<QString> MemberData::*field)
{
    QSet<QString> seen;
    for (const MemberData& m : members) {
        const auto& v = m.*field;
        if (v && !v->isEmpty())
            seen.insert(*v);
    }
    QStringList out(seen.begin(), seen.end());
    // The set has no dependable order; sorting gives the same list every time.
    std::sort(out.begin(), out.end());
    return out;
}

template <class Members> QStringList emailAddresses(const Members& members)
{
    QStringList out;
    for (const MemberData& m : members) {
        // Presence decides, not content: an AIH address that is present but empty still hides the
        // private one, and the member then adds nothing.
        const std::optional<QString>& a = m.emailAih ? m.emailAih : m.emailPrivate;
        if (a && !a->isEmpty())
            out << *a;
    }
    return out;
}

} // namespace

QStringList offeredValues(const QList<MemberData>& members, std::optional<QString> MemberData::*field)
{
    return distinctValues(members, field);
}

QStringList offeredValues(const MemberSelection& members, std::optional<QString> MemberData::*field)
{
    return distinctValues(members, field);
}

bool passesChoice(const MemberData& m, const ChoiceControl& control, const QStringList& chosen)
{
    if (chosen.isEmpty())
        return true;
    // Must come before the field is read, because the missing-data kinds carry a null member
    // pointer.
    if (control.kind == ChoiceKind::missing)
        return matchesMissingFilter(m, chosen);
    const auto& v = m.*(control.field);
    // Once something is chosen, a member without a value fails; several chosen values are
    // alternatives.
    return v && chosen.contains(*v);
}

QStringList groupEmailAddresses(const QList<MemberData>& members)
{
    return emailAddresses(members);
}

QStringList groupEmailAddresses(const MemberSelection& members)
{
    return emailAddresses(members);
}

std::optional<QString> singleEmailRecipient(const MemberData& m)
{
    return m.emailAih ? m.emailAih : m.emailPrivate;
}

QString groupEmailBody(const std::optional<QString>& templateText, const SettingsData& settings)
{
    QString body = templateText.value_or(QString());
    // The member placeholders go before the signature is put in, so this loop never touches the
    // signature's own text.
    for (const char* p : { "{{firstName}}", "{{lastName}}", "{{memberId}}", "{{company}}", "{{location}}" })
        body.replace(QLatin1String(p), QString());
    return body.replace(QStringLiteral("{{signature}}"),
        TemplateService::fillSignature(TemplateService::signatureText(settings), settings));
}

bool isOutdatedContribution(const MemberData& m, const QDateTime& now)
{
    // The comparison is strict: a date exactly one span old still counts as current.
    return m.mteSince && *m.mteSince < now.addSecs(-DataValidationService::outdatedSpanSeconds);
}

bool passesGroupExclusion(const MemberData& m, const GroupExclusion& boxes)
{
    if (!m.contributionGroup)
        return true;
    // The words below are matched as parts of the lower-cased group, so they must be written in
    // lower case themselves.
    const QString group = m.contributionGroup->toLower();
    auto hits = [&group](std::initializer_list<const char16_t*> words) {
        return std::any_of(words.begin(), words.end(), [&](const char16_t* w) { return group.contains(QStringView(w)); });
    };
    // Each unticked box can reject on its own: a group naming both "rentner" and "mindestbeitrag"
    // needs both boxes ticked.
    if (!boxes.seniors && hits({ u"pensionär", u"rentner" }))
        return false;
    if (!boxes.widowed && hits({ u"verwitwet", u"witwe", u"witwer", u"hinterbliebene" }))
        return false;
    if (!boxes.parental && hits({ u"elternzeit" }))
        return false;
    if (!boxes.minimumFee && hits({ u"mindestbeitrag" }))
        return false;
    return true;
}

} // namespace velun
