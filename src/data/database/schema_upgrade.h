#pragma once

#include "data/database/database_schema.h"

#include <QString>
#include <QStringList>

namespace velun {

class Connection;

// Brings a file of an older schema version to the current one, step by step: step N runs
// when `fromVersion` is below N (and N is not above `toVersion`, which the store leaves at
// the current version). A file of a newer version passes unchanged. The version is stored by
// the caller only after this returned. No step assumes that an earlier run of it completed,
// so after a failure the next opening can run the same steps again.
void upgradeSchema(Connection& c, int fromVersion, int toVersion = DatabaseSchema::version);

// The tables a file of `version` (1 to the current one) holds: those every version had and
// those that the steps up to `version` made.
QStringList tablesOfVersion(int version);

// Runs an "ALTER TABLE t ADD COLUMN c ..." text unless table t already has a column c
// (whatever its declaration). A text that is no such statement is refused with
// "Kein ADD-COLUMN-Statement: " and the text.
void safeAddColumn(Connection& c, const QString& alterStatement);

} // namespace velun
