#include "core/utils/bulk_email_utils.h"

#include "core/utils/url_launcher_utils.h"

namespace velun {

bool mailtoExceedsLimit(const QStringList& addresses, const std::optional<QString>& body, const QString& subject)
{
    // After encoding every character is ASCII, so the length in characters is the length in bytes.
    return buildMailtoLink(QString(), subject, body, addresses).size() > kMailtoLengthLimit;
}

} // namespace velun
