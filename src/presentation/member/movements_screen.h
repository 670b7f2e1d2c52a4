#pragma once

#include "core/state/providers.h"
#include "presentation/member/widgets/movement_card.h"

#include <QWidget>

class QTabWidget;

namespace velun {

class AppBar;
class MovementList;

// The group's movements of the active mode: in "og" three tabs (entries, changes of local
// group, exits), in "lf" the exits alone. `initialTab` (0, 1 or 2) is the tab shown first.
class MovementsScreen : public QWidget {
    Q_OBJECT
public:
    MovementsScreen(ProviderContainer& container, int initialTab, QWidget* parent = nullptr);
    ~MovementsScreen() override;

    AppBar* appBar() const { return bar_; }
    // Null in "lf", where no tabs are shown.
    QTabWidget* tabs() const { return tabs_; }
    // The lists shown, in tab order (in "lf" only the exits).
    QList<MovementList*> lists() const;
    MovementList* currentList() const;

    // What a card's buttons do.
    void runAction(MovementCard::Action action, const MovementData& movement);

private:
    void rebuild();
    void sendWelcome(const MovementData& movement, bool byEmail);

    ProviderContainer& container_;
    int initialTab_;
    QString builtFor_;
    AppBar* bar_;
    QWidget* body_ = nullptr;
    QTabWidget* tabs_ = nullptr;
};

} // namespace velun
