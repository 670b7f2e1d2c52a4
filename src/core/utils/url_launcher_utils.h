#pragma once

#include <QString>

#include <optional>

namespace velun {

// The process-wide recipient separator of group e-mails: stores "comma" or "semicolon"
// unchanged and "auto" for anything else (nothing included). The root keeps it in step
// with the settings.
void setEmailSeparatorPreference(std::optional<QString> value);
// "auto" until a preference was set.
QString emailSeparatorPreference();

} // namespace velun
