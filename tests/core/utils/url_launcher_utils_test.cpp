#include "core/utils/url_launcher_utils.h"

#include <gtest/gtest.h>

using namespace velun;

TEST(EmailSeparatorPreference, KeepsCommaAndSemicolonAndReadsAnythingElseAsAuto)
{
    EXPECT_EQ(emailSeparatorPreference(), "auto");
    const struct {
        std::optional<QString> in;
        const char* stored;
    } cases[] = {
        {QStringLiteral("semicolon"), "semicolon"}, {QStringLiteral("comma"), "comma"},
        {QStringLiteral("auto"), "auto"},           {QStringLiteral("Semicolon"), "auto"},
        {QStringLiteral(";"), "auto"},              {QString(), "auto"},
        {std::nullopt, "auto"},
    };
    for (const auto& c : cases) {
        setEmailSeparatorPreference(QStringLiteral("semicolon"));
        setEmailSeparatorPreference(c.in);
        EXPECT_EQ(emailSeparatorPreference(), c.stored) << c.in.value_or("<none>").toStdString();
    }
}
