#pragma once

#include "presentation/communication/group_exclusion_screen.h"

namespace velun {

// The active mode's members whose data is due for confirmation (never confirmed, or more
// than 365 days ago): one e-mail to all, or a call, e-mail or message to one.
class OutdatedDataScreen : public GroupExclusionScreen {
    Q_OBJECT
public:
    explicit OutdatedDataScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // "dd.MM.yyyy", or "Unbekannt" without a date.
    static QString formatDate(const std::optional<QDateTime>& date);

protected:
    QString title(bool lf) const override;
    std::optional<ExportHandOver> exportHandOver(bool lf) const override;
    bool companyInLf() const override { return false; }
    GroupCardLine statusLine(const MemberData& member) const override;
    std::optional<QString> emailTemplate(const SettingsData& settings) const override
    {
        return settings.outdatedDataEmailTemplate;
    }
    QString subjectKey() const override { return QStringLiteral("outdatedData"); }
    std::optional<QString> messageText(const MemberData& member) const override;
};

} // namespace velun
