#include "core/utils/url_launcher_utils.h"

namespace velun {

namespace {

QString& separatorPreference()
{
    static QString preference = QStringLiteral("auto");
    return preference;
}

} // namespace

void setEmailSeparatorPreference(std::optional<QString> value)
{
    if (value && (*value == QLatin1String("comma") || *value == QLatin1String("semicolon")))
        separatorPreference() = *value;
    else
        separatorPreference() = QStringLiteral("auto");
}

QString emailSeparatorPreference()
{
    return separatorPreference();
}

} // namespace velun
