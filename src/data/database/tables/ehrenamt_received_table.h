/*
 * Declares the ehrenamt_received table, in which a submitted month and the outcome of its review
 * share one row. The applicant's name, year and month are required on insert, while the columns
 * about checking are nullable and can be filled in later. The person is identified by name only,
 * since the list has no member number, so two spellings of one name count as two people.
 */
#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// Volunteer-allowance months received for review, one per person and month.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_EHRENAMT_RECEIVED_COLUMNS(C)                                                                             \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(lastName, "last_name", Text, NotNull, NoDefault, NoConstraint)                                                   \
    C(firstName, "first_name", Text, NotNull, NoDefault, NoConstraint)                                                 \
    C(ogName, "og_name", Text, Nullable, NoDefault, NoConstraint)                                                      \
    C(artDesEhrenamts, "art_des_ehrenamts", Text, Nullable, NoDefault, NoConstraint)                                   \
    C(year, "year", Int, NotNull, NoDefault, NoConstraint)                                                             \
    C(month, "month", Int, NotNull, NoDefault, NoConstraint)                                                           \
    C(daysJson, "days_json", Text, NotNull, Lit("'[]'"), NoConstraint)                                                 \
    C(applicantSignature, "applicant_signature", Text, Nullable, NoDefault, NoConstraint)                              \
    C(reisekostenDate, "reisekosten_date", DateTime, Nullable, NoDefault, NoConstraint)                                \
    C(status, "status", Text, NotNull, Lit("'eingegangen'"), NoConstraint)                                             \
    C(checkedSignature, "checked_signature", Text, Nullable, NoDefault, NoConstraint)                                  \
    C(checkedDate, "checked_date", DateTime, Nullable, NoDefault, NoConstraint)                                        \
    C(exportedBy, "exported_by", Text, Nullable, NoDefault, NoConstraint)                                              \
    C(sourceFileName, "source_file_name", Text, Nullable, NoDefault, NoConstraint)                                     \
    C(receivedAt, "received_at", DateTime, NotNull, Now, NoConstraint)                                                 \
    C(updatedAt, "updated_at", DateTime, NotNull, Now, NoConstraint)

// status starts as 'eingegangen' (received), so a row inserted without a status enters at that
// step. The column list does not tie status to checked_signature or checked_date, so code that
// moves a row on has to write the columns that belong together in the same update. received_at and
// updated_at both default to Now; a later edit should write only updated_at, or the time of
// receipt is lost.
VELUN_DECLARE_TABLE(EhrenamtReceivedTable, EhrenamtReceivedData, EhrenamtReceivedCompanion, "ehrenamt_received",
    VELUN_EHRENAMT_RECEIVED_COLUMNS)

} // namespace velun
