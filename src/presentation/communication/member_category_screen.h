#pragma once

#include "presentation/communication/app_bar_group_screen.h"
#include "presentation/communication/member_category_meta.h"

namespace velun {

// The members of one category (seniors, civil servants, women's representation) of the
// active mode. The women's representation can add the members of gender divers.
class MemberCategoryScreen : public AppBarGroupScreen {
    Q_OBJECT
public:
    MemberCategoryScreen(ProviderContainer& container, MemberCategory category, QWidget* parent = nullptr);

    const MemberCategoryMeta& meta() const { return meta_; }
    bool includesDivers() const { return includeDivers_; }
    void setIncludeDivers(bool on);
    // The switch "Divers zuschalten"; null outside the women's representation.
    QCheckBox* diversSwitch() const { return diversSwitch_; }

protected:
    QString title(bool lf) const override;
    std::optional<ExportHandOver> exportHandOver(bool lf) const override;
    QList<ChoiceControl> controls() const override;
    bool inGroup(const MemberData& member) const override;
    bool hasGroupRule() const override { return true; }
    QString groupRuleKey() const override { return includeDivers_ ? QStringLiteral("d") : QString(); }
    std::optional<QString> emailTemplate(const SettingsData& settings) const override
    {
        return settings.*(meta_.emailTemplate);
    }
    QString subjectKey() const override { return meta_.key; }
    QString countText(qsizetype count) const override;
    QString infoTitle() const override { return meta_.label + QStringLiteral(" – Auswahl"); }
    QString infoDescription() const override;
    void buildPanelTop(QVBoxLayout* panel) override;
    std::optional<GroupCardLine> detailLine(const MemberData& member) const override;

private:
    const MemberCategoryMeta& meta_;
    bool includeDivers_ = false;
    QCheckBox* diversSwitch_ = nullptr;
    // The rule's answer for each value of the field it reads, without and with divers.
    mutable QHash<QString, bool> decidedByValue_[2];
};

} // namespace velun
