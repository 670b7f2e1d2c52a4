#pragma once

namespace velun {

class Connection;

// Brings a file of an older (or newer) schema version to the current one; runs on opening
// for every stored version but 0 and the current. The version is stored by the caller only
// after this returned.
void upgradeSchema(Connection& c, int fromVersion);

} // namespace velun
