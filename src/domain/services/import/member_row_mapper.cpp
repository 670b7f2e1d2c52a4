/*
 * Turns the rows of a member import file into insert sets, with the column search done once up
 * front. The constructor resolves each key of the two tables to a column and stores it beside a
 * pointer to the companion member it fills, and map then walks those pairs for every row. Five
 * fields stay outside the tables because their values get a fallback or are converted on the way.
 */
#include "domain/services/import/member_row_mapper.h"

#include "core/utils/phone_number_utils.h"

namespace velun {

namespace {

// Ties a mapping key to the companion member that takes its value. A further field that is copied
// as read needs just one more table line, since the constructor and map loop over whatever is
// listed.
struct TextKey {
    const char* key;
    Value<QString> MembersCompanion::*slot;
};
struct DateKey {
    const char* key;
    Value<QDateTime> MembersCompanion::*slot;
};

// Fields taken as read (trimmed, NULL when empty).
constexpr TextKey plainTexts[] = {
    { "street", &MembersCompanion::street },
    { "postalCode", &MembersCompanion::postalCode },
    { "city", &MembersCompanion::city },
    { "state", &MembersCompanion::state },
    { "gender", &MembersCompanion::gender },
    { "velunAppId", &MembersCompanion::velunAppId },
    { "emailPrivate", &MembersCompanion::emailPrivate },
    { "emailAih", &MembersCompanion::emailAih },
    { "phonePrivate", &MembersCompanion::phonePrivate },
    { "company1", &MembersCompanion::company1 },
    { "location1", &MembersCompanion::location1 },
    { "preferredLocation", &MembersCompanion::preferredLocation },
    { "workLocation", &MembersCompanion::workLocation },
    { "activity", &MembersCompanion::activity },
    { "recruiterLastName", &MembersCompanion::recruiterLastName },
    { "recruiterFirstName", &MembersCompanion::recruiterFirstName },
    { "contributionGroup", &MembersCompanion::contributionGroup },
    { "ogName", &MembersCompanion::ogName }, // the row's own group, not the import's
    { "salutation", &MembersCompanion::salutation },
};

constexpr DateKey dateKeys[] = {
    { "birthDate", &MembersCompanion::birthDate },
    { "entryDate", &MembersCompanion::entryDate },
    { "exitDate", &MembersCompanion::exitDate },
    { "mteSince", &MembersCompanion::mteSince },
};

} // namespace

MemberRowMapper::MemberRowMapper(
    const QStringList& headers, const ColumnMapping& mapping, QString dataMode, ImportFileKind kind)
    : lookup_(headers, mapping, kind)
    , dataMode_(std::move(dataMode))
{
    // These columns are kept by name because map treats their values individually.
    memberId_ = lookup_.column(QStringLiteral("memberId"));
    lastName_ = lookup_.column(QStringLiteral("lastName"));
    firstName_ = lookup_.column(QStringLiteral("firstName"));
    famRs_ = lookup_.column(QStringLiteral("famRs"));
    mobile_ = lookup_.column(QStringLiteral("mobilePrivate"));
    for (const TextKey& t : plainTexts)
        texts_.push_back({ t.slot, lookup_.column(QLatin1String(t.key)) });
    for (const DateKey& d : dateKeys)
        dates_.push_back({ d.slot, lookup_.column(QLatin1String(d.key)) });
}

MembersCompanion MemberRowMapper::map(const QStringList& row, qint64 importRecordId, const QDateTime& importedAt) const
{
    // The views point into the strings of `row` and copy no text, so `row` and `cells` must both
    // outlive the call below.
    const QList<QStringView> cells(row.begin(), row.end());
    return map(RowView(cells), importRecordId, importedAt);
}

MembersCompanion MemberRowMapper::map(RowView row, qint64 importRecordId, const QDateTime& importedAt) const
{
    MembersCompanion m;
    // Unlike the table fields, the id and the two names fall back to an empty string, so a row
    // without them still gives a value instead of NULL.
    m.memberId = lookup_.value(row, memberId_).value_or(QString());
    m.lastName = lookup_.value(row, lastName_).value_or(QString());
    m.firstName = lookup_.value(row, firstName_).value_or(QString());
    // Assigned even when the lookup finds nothing. Skipping empty cells would leave the slot out
    // of the insert set and give rows of one file differing column sets.
    for (const TextField& t : texts_)
        m.*t.slot = lookup_.value(row, t.column);
    for (const DateField& d : dates_)
        m.*d.slot = lookup_.date(row, d.column);
    m.famRs = ImportValueRules::famRs(lookup_.value(row, famRs_));
    // One cell feeds two fields: the first number goes to mobilePrivate, what the split leaves
    // over to mobilePrivate2, which has no column of its own here.
    const auto [first, others] = splitIntoTwoNumbers(lookup_.value(row, mobile_));
    m.mobilePrivate = first;
    m.mobilePrivate2 = others;
    m.dataMode = dataMode_;
    m.importedAt = importedAt;
    m.importRecordId = importRecordId;
    return m;
}

} // namespace velun
