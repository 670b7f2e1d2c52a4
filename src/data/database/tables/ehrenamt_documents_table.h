/*
 * Declares the ehrenamt_documents table from a single column list, which keeps each SQL name, its
 * nullability and its default beside the C++ field. A month can be stored before it is filled in:
 * besides the key only year and month must be supplied, because the other columns are nullable or
 * have a default.
 */
#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// The user's own volunteer-allowance months, one row per month.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_EHRENAMT_DOCUMENTS_COLUMNS(C)                                                                            \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(year, "year", Int, NotNull, NoDefault, NoConstraint)                                                             \
    C(month, "month", Int, NotNull, NoDefault, NoConstraint)                                                           \
    C(artDesEhrenamts, "art_des_ehrenamts", Text, Nullable, NoDefault, NoConstraint)                                   \
    C(daysJson, "days_json", Text, NotNull, Lit("'[]'"), NoConstraint)                                                 \
    C(reisekostenDate, "reisekosten_date", DateTime, Nullable, NoDefault, NoConstraint)                                \
    C(completed, "completed", Bool, NotNull, Lit("0"), NoConstraint)                                                   \
    C(signatureImage, "signature_image", Text, Nullable, NoDefault, NoConstraint)                                      \
    C(createdAt, "created_at", DateTime, NotNull, Now, NoConstraint)                                                   \
    C(updatedAt, "updated_at", DateTime, NotNull, Now, NoConstraint)

// days_json starts as '[]', an empty JSON array, so a new row already holds text that parses as a
// list and no null has to be handled. completed starts at 0, so a month counts as unfinished until
// a writer sets it. The day entries share one text column, so a change to their shape alters no
// column and leaves stored rows in the old shape.
VELUN_DECLARE_TABLE(EhrenamtDocumentsTable, EhrenamtDocumentData, EhrenamtDocumentsCompanion, "ehrenamt_documents",
    VELUN_EHRENAMT_DOCUMENTS_COLUMNS)

} // namespace velun
