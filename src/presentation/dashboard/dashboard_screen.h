#pragma once

#include "presentation/dashboard/dashboard_targets.h"

#include <QHash>
#include <QWidget>

class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velun {

class AppBar;
class DashboardTile;
class ProviderContainer;
class ReorderColumn;
class SideMenu;

// The home screen: the active mode's cards and tile sections in the order of its layout,
// a welcome page while the mode has no members, an edit mode that hides, shows and reorders
// blocks and tiles, and the side menu.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit DashboardScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~DashboardScreen() override;

    AppBar* appBar() const { return bar_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* resetButton() const { return reset_; }
    QToolButton* menuButton() const { return menu_; }
    QToolButton* searchButton() const { return search_; }

    // "loading", "error", "welcome" or "content".
    QString stateName() const;
    // The blocks shown, top to bottom (in edit mode: those listed for arranging).
    QStringList blockIds() const { return blockIds_; }
    // The tiles shown in a section, top to bottom.
    QStringList tileIds(const QString& section) const { return sectionTiles_.value(section); }
    DashboardTile* tile(const QString& id) const { return tiles_.value(id); }
    QWidget* block(const QString& id) const { return blocks_.value(id); }
    QWidget* visibilityToggle(const QString& id) const { return toggles_.value(id); }
    ReorderColumn* blockColumn() const { return blockColumn_; }
    ReorderColumn* tileColumn(const QString& section) const { return tileColumns_.value(section); }
    QWidget* welcomePage() const { return welcome_; }

    void openMenu();
    void closeMenu();
    SideMenu* sideMenu() const { return sideMenu_; }
    // Refreshes the member count, today's birthdays and this month's jubilees.
    void refresh();
    // Opens a target over the home screen.
    void open(const ScreenFactory& target);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void updateCounts();
    void updateCard(const QString& id);
    void buildAppBar();
    QWidget* buildWelcome(const QString& mode);
    QWidget* buildContent(const QString& mode, bool editing);
    QWidget* buildCard(const QString& id, const QString& mode, bool editing);
    DashboardTile* buildTile(const QString& id, const QString& mode, bool editing);
    void activateTile(const QString& id);
    void recordToday();

    ProviderContainer& container_;
    AppBar* bar_;
    QToolButton* menu_;
    QToolButton* reset_;
    QToolButton* edit_;
    QToolButton* search_;
    QStackedWidget* pages_;
    QWidget* page_ = nullptr;
    QWidget* welcome_ = nullptr;
    QString state_;
    QStringList blockIds_;
    QHash<QString, QStringList> sectionTiles_;
    QHash<QString, DashboardTile*> tiles_;
    QHash<QString, QWidget*> blocks_;
    QHash<QString, QWidget*> toggles_;
    ReorderColumn* blockColumn_ = nullptr;
    QHash<QString, ReorderColumn*> tileColumns_;
    QWidget* scrim_ = nullptr;
    SideMenu* sideMenu_ = nullptr;
    bool rebuildPending_ = false;
    bool recordingToday_ = false;
    int scrollPosition_ = 0;
};

} // namespace velun
