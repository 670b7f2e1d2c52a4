/*
 * Declares the phone_list_entries table, which marks members as being on the list rather than
 * copying their data. An entry holds no name or phone number, so showing it means looking up the
 * member by member_id and data_mode together.
 */
#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// The phone list of each data set.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_PHONE_LIST_ENTRIES_COLUMNS(C)                                                                            \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(memberId, "member_id", Text, NotNull, NoDefault, NoConstraint)                                                   \
    C(dataMode, "data_mode", Text, NotNull, Lit("'lf'"), NoConstraint)                                                 \
    C(hasDocuments, "has_documents", Bool, NotNull, Lit("0"), NoConstraint)                                            \
    C(delegateId, "delegate_id", Int, Nullable, NoDefault, NoConstraint)                                               \
    C(createdAt, "created_at", DateTime, NotNull, Now, NoConstraint)                                                   \
    C(updatedAt, "updated_at", DateTime, NotNull, Now, NoConstraint)

// A null delegate_id is an entry with no delegate assigned. The column carries NoConstraint, so
// deleting a delegate does not by itself clear it, and the code that deletes one has to update the
// entries as well. An entry inserted without a data_mode belongs to 'lf', the same default as in
// the delegates table.
VELUN_DECLARE_TABLE(PhoneListEntriesTable, PhoneListEntryData, PhoneListEntriesCompanion, "phone_list_entries",
    VELUN_PHONE_LIST_ENTRIES_COLUMNS)

} // namespace velun
