#pragma once

#include "presentation/communication/group_screen.h"

namespace velun {

// The group screens that show their list first (youth, member categories): count,
// description, filter panel and e-mail to all in the app bar; the two extra check boxes
// "Nur veraltete Beiträge" and "Nur FamRS nicht aktiv"; member cards that open the member.
class AppBarGroupScreen : public GroupScreen {
    Q_OBJECT
public:
    QCheckBox* onlyOutdatedBox() const { return onlyOutdatedBox_; }
    QCheckBox* onlyWithoutFamRsBox() const { return onlyWithoutFamRsBox_; }
    QToolButton* filterButton() const { return filterButton_; }

    void showCount();
    void showInfo();

protected:
    AppBarGroupScreen(ProviderContainer& container, QColor accent, QColor accentLight, QWidget* parent);
    // Adds the app-bar buttons; the screen's constructor calls it before init().
    void addButtons();

    virtual QString countText(qsizetype count) const = 0;
    virtual QString infoTitle() const = 0;
    virtual QString infoDescription() const = 0;
    // The panel's first rows, above "Zusätzlich eingrenzen".
    virtual void buildPanelTop(QVBoxLayout* panel) = 0;
    // The card's line below the name, when it has one.
    virtual std::optional<GroupCardLine> detailLine(const MemberData& member) const = 0;

    void buildPanel(QVBoxLayout* panel) override;
    bool passesScreenFilters(const MemberData& member, const QDateTime& now) const override;
    bool screenFiltersActive() const override;
    void clearScreenFilters() override;
    QList<GroupCardLine> cardLines(const MemberData& member) const override;
    QList<GroupCardButton> cardButtons(const MemberData& member) const override;
    void afterRebuild() override;

private:
    bool onlyOutdated_ = false;
    bool onlyWithoutFamRs_ = false;
    QCheckBox* onlyOutdatedBox_ = nullptr;
    QCheckBox* onlyWithoutFamRsBox_ = nullptr;
    QToolButton* filterButton_ = nullptr;
};

} // namespace velun
