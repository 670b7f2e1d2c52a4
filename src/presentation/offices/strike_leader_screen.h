#pragma once

#include "presentation/offices/widgets/office_list_screen.h"
#include "presentation/offices/widgets/strike_leader_card.h"

#include <map>

namespace velun {

// "Streikleiter": the local group's strike leaders with their notes.
class StrikeLeaderScreen : public OfficeListScreen {
    Q_OBJECT
public:
    explicit StrikeLeaderScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QList<StrikeLeaderCard*> cards() const;
    void exportList() override;
    void emailAll() override;
    void openAddScreen() override;

protected:
    void rebuild() override;

private:
    void move(qint64 id, bool up);

    // Each card's expansion and note text, by strike leader, so a reorder keeps them with theirs.
    std::map<qint64, StrikeLeaderCard::State> states_;
};

} // namespace velun
