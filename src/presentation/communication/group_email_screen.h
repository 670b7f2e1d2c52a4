#pragma once

#include "presentation/communication/group_screen.h"

namespace velun {

// One e-mail to any group of the active mode's members that the filters put together: every
// address in BCC, the subject of "group" and no text.
class GroupEmailScreen : public GroupScreen {
    Q_OBJECT
public:
    explicit GroupEmailScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QCheckBox* outdatedBox() const { return outdatedBox_; }

protected:
    QString title(bool lf) const override;
    QList<ChoiceControl> controls() const override;
    void buildPanel(QVBoxLayout* panel) override;
    bool passesScreenFilters(const MemberData& member, const QDateTime& now) const override;
    bool screenFiltersActive() const override { return onlyOutdated_; }
    void clearScreenFilters() override;
    QList<GroupCardLine> cardLines(const MemberData& member) const override;
    QList<GroupCardButton> cardButtons(const MemberData& member) const override;
    std::optional<QString> emailTemplate(const SettingsData&) const override { return std::nullopt; }
    QString subjectKey() const override { return QStringLiteral("group"); }
    QString emptyText() const override;
    void sendEmailToMembers(const MemberSelection& members) override;
    void afterRebuild() override;

private:
    bool onlyOutdated_ = false;
    QCheckBox* outdatedBox_ = nullptr;
};

} // namespace velun
