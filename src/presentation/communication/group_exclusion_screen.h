#pragma once

#include "presentation/communication/group_screen.h"

namespace velun {

// The panel-layout screens that leave out certain contribution groups until their box is
// ticked (members without family legal protection, members with outdated data). The boxes
// are offered in "og" only; in "lf" those groups are never listed.
class GroupExclusionScreen : public GroupScreen {
    Q_OBJECT
public:
    // "Senioren / Pensionäre", "Verwitwet", "Elternzeit", "Mindestbeitrag".
    QCheckBox* exclusionBox(int index) const { return boxes_.value(index); }
    const GroupExclusion& exclusion() const { return exclusion_; }

protected:
    struct Texts {
        QIcon infoIcon;
        QString infoLine;
        QColor messageColor;
    };
    GroupExclusionScreen(ProviderContainer& container, const FutureProvider<QList<MemberData>>& cell,
        Frame frame, Texts texts, QWidget* parent);

    // Whether "Unternehmen" is offered in "lf" too.
    virtual bool companyInLf() const = 0;
    // The tinted line of a card: its icon and text.
    virtual GroupCardLine statusLine(const MemberData& member) const = 0;

    QList<ChoiceControl> controls() const override;
    void buildPanel(QVBoxLayout* panel) override;
    bool passesScreenFilters(const MemberData& member, const QDateTime& now) const override;
    bool screenFiltersActive() const override { return exclusion_.any(); }
    bool screenFiltersDrop() const override { return true; } // the exclusion always applies
    void clearScreenFilters() override;
    QList<GroupCardLine> cardLines(const MemberData& member) const override;
    QList<GroupCardButton> cardButtons(const MemberData& member) const override;
    QList<std::optional<QString>> messageNumbers(const MemberData& member) const override;
    void afterRebuild() override;

private:
    Texts texts_;
    GroupExclusion exclusion_;
    QList<QCheckBox*> boxes_;
    QWidget* exclusionArea_ = nullptr;
};

} // namespace velun
