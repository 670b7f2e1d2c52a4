#pragma once

#include <QString>

namespace velun {

// Why a file could not be read or written, for an `errno` value, as a German sentence for the
// user. The system's own texts are English and often say little to someone saving a list.
QString fileReadErrorText(int errorNumber);
QString fileWriteErrorText(int errorNumber);

} // namespace velun
