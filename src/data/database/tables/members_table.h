/*
 * Declares the members table, which keeps both data sets side by side and tells them apart by
 * data_mode. Besides the key, an insert must supply the member number, both names and imported_at;
 * the other columns are nullable or have a default, so a sparse import row can still be stored.
 * Code that reads contact data, dates or group names therefore has to expect null.
 * address_changed_at and email_changed_at are Text, unlike the DateTime columns around them, so
 * they need parsing before they can be compared as dates.
 */
#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// Members of both data sets, one row per member number and data mode.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_MEMBERS_COLUMNS(C)                                                                                       \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(memberId, "member_id", Text, NotNull, NoDefault, NoConstraint)                                                   \
    C(lastName, "last_name", Text, NotNull, NoDefault, NoConstraint)                                                   \
    C(firstName, "first_name", Text, NotNull, NoDefault, NoConstraint)                                                 \
    C(street, "street", Text, Nullable, NoDefault, NoConstraint)                                                       \
    C(postalCode, "postal_code", Text, Nullable, NoDefault, NoConstraint)                                              \
    C(city, "city", Text, Nullable, NoDefault, NoConstraint)                                                           \
    C(state, "state", Text, Nullable, NoDefault, NoConstraint)                                                         \
    C(birthDate, "birth_date", DateTime, Nullable, NoDefault, NoConstraint)                                            \
    C(gender, "gender", Text, Nullable, NoDefault, NoConstraint)                                                       \
    C(famRs, "fam_rs", Text, Nullable, NoDefault, NoConstraint)                                                        \
    C(sbv, "sbv", Text, Nullable, NoDefault, NoConstraint)                                                             \
    C(velunAppId, "velun_app_id", Text, Nullable, NoDefault, NoConstraint)                                             \
    C(emailPrivate, "email_private", Text, Nullable, NoDefault, NoConstraint)                                          \
    C(emailAih, "email_aih", Text, Nullable, NoDefault, NoConstraint)                                                  \
    C(phonePrivate, "phone_private", Text, Nullable, NoDefault, NoConstraint)                                          \
    C(mobilePrivate, "mobile_private", Text, Nullable, NoDefault, NoConstraint)                                        \
    C(mobilePrivate2, "mobile_private2", Text, Nullable, NoDefault, NoConstraint)                                      \
    C(company1, "company1", Text, Nullable, NoDefault, NoConstraint)                                                   \
    C(location1, "location1", Text, Nullable, NoDefault, NoConstraint)                                                 \
    C(preferredLocation, "preferred_location", Text, Nullable, NoDefault, NoConstraint)                                \
    C(workLocation, "work_location", Text, Nullable, NoDefault, NoConstraint)                                          \
    C(activity, "activity", Text, Nullable, NoDefault, NoConstraint)                                                   \
    C(entryDate, "entry_date", DateTime, Nullable, NoDefault, NoConstraint)                                            \
    C(exitDate, "exit_date", DateTime, Nullable, NoDefault, NoConstraint)                                              \
    C(mteSince, "mte_since", DateTime, Nullable, NoDefault, NoConstraint)                                              \
    C(recruiterLastName, "recruiter_last_name", Text, Nullable, NoDefault, NoConstraint)                               \
    C(recruiterFirstName, "recruiter_first_name", Text, Nullable, NoDefault, NoConstraint)                             \
    C(contributionGroup, "contribution_group", Text, Nullable, NoDefault, NoConstraint)                                \
    C(contributionGroupSince, "contribution_group_since", DateTime, Nullable, NoDefault, NoConstraint)                 \
    C(addressChangedAt, "address_changed_at", Text, Nullable, NoDefault, NoConstraint)                                 \
    C(emailChangedAt, "email_changed_at", Text, Nullable, NoDefault, NoConstraint)                                     \
    C(ogName, "og_name", Text, Nullable, NoDefault, NoConstraint)                                                      \
    C(salutation, "salutation", Text, Nullable, NoDefault, NoConstraint)                                               \
    C(dataMode, "data_mode", Text, NotNull, Lit("'og'"), NoConstraint)                                                 \
    C(isActive, "is_active", Bool, NotNull, Lit("1"), NoConstraint)                                                    \
    C(isInExitProcess, "is_in_exit_process", Bool, NotNull, Lit("0"), NoConstraint)                                    \
    C(importedAt, "imported_at", DateTime, NotNull, NoDefault, NoConstraint)                                           \
    C(importRecordId, "import_record_id", Int, Nullable, NoDefault, NoConstraint)                                      \
    C(createdAt, "created_at", DateTime, NotNull, Now, NoConstraint)                                                   \
    C(updatedAt, "updated_at", DateTime, NotNull, Now, NoConstraint)

// The trailing SQL names are the pair that identifies a member: number 1001 may exist once under
// 'og' and once under 'lf', but not twice under one mode. They are strings that repeat names from
// the column list, so renaming either column there means changing it here too. member_id is text,
// so '0123' and '123' are different members, and an import must write the number the same way each
// time to hit the existing row. Without explicit flags, a new row is active and not in an exit
// process.
VELUN_DECLARE_TABLE(
    MembersTable, MemberData, MembersCompanion, "members", VELUN_MEMBERS_COLUMNS, "member_id", "data_mode")

} // namespace velun
