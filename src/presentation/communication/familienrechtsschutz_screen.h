#pragma once

#include "presentation/communication/group_exclusion_screen.h"

namespace velun {

// The active mode's members without family legal protection, to point them to it: one
// e-mail to all, or a call, e-mail or message to one.
class FamilienrechtsschutzScreen : public GroupExclusionScreen {
    Q_OBJECT
public:
    explicit FamilienrechtsschutzScreen(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    QString title(bool) const override { return QStringLiteral("Familienrechtsschutz"); }
    bool companyInLf() const override { return true; }
    GroupCardLine statusLine(const MemberData& member) const override;
    std::optional<QString> emailTemplate(const SettingsData& settings) const override
    {
        return settings.familienrechtsschutzTemplate;
    }
    QString subjectKey() const override { return QStringLiteral("familienrechtsschutz"); }
    std::optional<QString> messageText(const MemberData& member) const override;
};

} // namespace velun
