/*
 * Declares the import_records table, the log that data tables can point to through their
 * import_record_id columns. The type, file name, date, count and status of a run have no default,
 * so a row can be inserted only once all of them are known. A failed run needs a record_count too,
 * for example 0, and can put its reason in the nullable error_message.
 */
#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// One row per import run.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_IMPORT_RECORDS_COLUMNS(C)                                                                                \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(importType, "import_type", Text, NotNull, NoDefault, NoConstraint)                                               \
    C(fileName, "file_name", Text, NotNull, NoDefault, NoConstraint)                                                   \
    C(ogName, "og_name", Text, Nullable, NoDefault, NoConstraint)                                                      \
    C(importDate, "import_date", DateTime, NotNull, NoDefault, NoConstraint)                                           \
    C(recordCount, "record_count", Int, NotNull, NoDefault, NoConstraint)                                              \
    C(status, "status", Text, NotNull, NoDefault, NoConstraint)                                                        \
    C(errorMessage, "error_message", Text, Nullable, NoDefault, NoConstraint)                                          \
    C(dataMode, "data_mode", Text, NotNull, Lit("'og'"), NoConstraint)                                                 \
    C(createdAt, "created_at", DateTime, NotNull, Now, NoConstraint)

// import_date comes from the caller and created_at from the Now default, so the two may differ: a
// run dated 31 January and inserted on 3 February keeps both days. The import_record_id columns
// elsewhere carry NoConstraint, so no foreign key is declared on them and deleting a run here does
// not by itself clear them.
VELUN_DECLARE_TABLE(
    ImportRecordsTable, ImportRecordData, ImportRecordsCompanion, "import_records", VELUN_IMPORT_RECORDS_COLUMNS)

} // namespace velun
