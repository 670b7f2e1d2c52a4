/*
 * Declares the movements table, which holds entries, exits and group changes in one shape.
 * movement_type is required and tells the kinds apart, while the dates, the exit reason and the
 * two group columns are nullable because a given kind fills only some of them. An entry can leave
 * exit_date null, and a change of group can fill from_og and to_og. Name, address and contact data
 * are stored in the row itself, so a movement can be shown without its member row, and later edits
 * to the member do not reach it.
 */
#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// Entries, exits and changes of local group, per data mode.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_MOVEMENTS_COLUMNS(C)                                                                                     \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(memberId, "member_id", Text, NotNull, NoDefault, NoConstraint)                                                   \
    C(memberTableId, "member_table_id", Int, Nullable, NoDefault, NoConstraint)                                        \
    C(lastName, "last_name", Text, NotNull, NoDefault, NoConstraint)                                                   \
    C(firstName, "first_name", Text, NotNull, NoDefault, NoConstraint)                                                 \
    C(street, "street", Text, Nullable, NoDefault, NoConstraint)                                                       \
    C(postalCode, "postal_code", Text, Nullable, NoDefault, NoConstraint)                                              \
    C(city, "city", Text, Nullable, NoDefault, NoConstraint)                                                           \
    C(birthDate, "birth_date", DateTime, Nullable, NoDefault, NoConstraint)                                            \
    C(emailPrivate, "email_private", Text, Nullable, NoDefault, NoConstraint)                                          \
    C(phonePrivate, "phone_private", Text, Nullable, NoDefault, NoConstraint)                                          \
    C(mobilePrivate, "mobile_private", Text, Nullable, NoDefault, NoConstraint)                                        \
    C(movementType, "movement_type", Text, NotNull, NoDefault, NoConstraint)                                           \
    C(entryDate, "entry_date", DateTime, Nullable, NoDefault, NoConstraint)                                            \
    C(exitDate, "exit_date", DateTime, Nullable, NoDefault, NoConstraint)                                              \
    C(deathDate, "death_date", DateTime, Nullable, NoDefault, NoConstraint)                                            \
    C(exitReason, "exit_reason", Text, Nullable, NoDefault, NoConstraint)                                              \
    C(isActive, "is_active", Bool, Nullable, NoDefault, NoConstraint)                                                  \
    C(fromOg, "from_og", Text, Nullable, NoDefault, NoConstraint)                                                      \
    C(toOg, "to_og", Text, Nullable, NoDefault, NoConstraint)                                                          \
    C(company1, "company1", Text, Nullable, NoDefault, NoConstraint)                                                   \
    C(location1, "location1", Text, Nullable, NoDefault, NoConstraint)                                                 \
    C(recruiterLastName, "recruiter_last_name", Text, Nullable, NoDefault, NoConstraint)                               \
    C(recruiterFirstName, "recruiter_first_name", Text, Nullable, NoDefault, NoConstraint)                             \
    C(velunAppRegistrationNr, "velun_app_registration_nr", Text, Nullable, NoDefault, NoConstraint)                    \
    C(dataMode, "data_mode", Text, NotNull, Lit("'og'"), NoConstraint)                                                 \
    C(importRecordId, "import_record_id", Int, Nullable, NoDefault, NoConstraint)                                      \
    C(createdAt, "created_at", DateTime, NotNull, Now, NoConstraint)                                                   \
    C(updatedAt, "updated_at", DateTime, NotNull, Now, NoConstraint)

// member_id is required but member_table_id is nullable, so a movement can be stored when no
// matching member row is known. is_active is nullable and has no default here, unlike in the
// members table, so it has three states: 1, 0 and null for not stated. Code must check for null
// before using it as a flag, and a query for is_active = 0 skips the null rows, because an SQL
// comparison with null is not true. A row inserted without a data_mode counts as 'og'.
VELUN_DECLARE_TABLE(MovementsTable, MovementData, MovementsCompanion, "movements", VELUN_MOVEMENTS_COLUMNS)

} // namespace velun
