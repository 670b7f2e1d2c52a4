#pragma once

#include "presentation/dashboard/dashboard_targets.h"

#include <QFrame>
#include <QStringList>
#include <functional>

class QPushButton;
class QVBoxLayout;

namespace velun {

class PrideLogoTapper;
class ProviderContainer;
class ReorderColumn;

// The side menu of the home screen: header with logo and data date, the switch between the
// data modes, the items of the active mode's menu layout (editable), settings and manual.
// Built anew each time it opens.
class SideMenu : public QFrame {
    Q_OBJECT
public:
    SideMenu(ProviderContainer& container, std::function<void(const ScreenFactory&)> open,
        std::function<void()> close, QWidget* parent = nullptr);

    // The items shown, in order (in edit mode also the hidden ones).
    QStringList itemIds() const { return itemIds_; }
    QWidget* item(const QString& id) const;
    // Taps an item as the user would.
    void activate(const QString& id);
    QString headerTitle() const;
    // The item's badge: its number, "•" for a dot, or empty.
    QString badgeText(const QString& id) const;
    // The group name and "Stand: MM/yy", or "Keine Daten", or nothing.
    QStringList dataInfo() const;
    QPushButton* ogSegment() const { return og_; }
    QPushButton* wbSegment() const { return wb_; }
    QPushButton* editToggle() const { return editToggle_; }
    QPushButton* resetButton() const { return reset_; }
    ReorderColumn* reorderColumn() const { return reorder_; }
    QWidget* visibilityToggle(const QString& id) const;
    PrideLogoTapper* logo() const { return logo_; }
    // Puts the keyboard focus on the first control of the menu.
    void focusFirst();

protected:
    // Escape closes the menu.
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void rebuild();
    void scheduleRebuild();
    void updateBadges();

    ProviderContainer& container_;
    std::function<void(const ScreenFactory&)> open_;
    std::function<void()> close_;
    QWidget* body_;
    QStringList itemIds_;
    QHash<QString, QWidget*> items_;
    QHash<QString, QWidget*> toggles_;
    QStringList dataInfo_;
    QString title_;
    QPushButton* og_ = nullptr;
    QPushButton* wb_ = nullptr;
    QPushButton* editToggle_ = nullptr;
    QPushButton* reset_ = nullptr;
    ReorderColumn* reorder_ = nullptr;
    PrideLogoTapper* logo_ = nullptr;
    bool rebuildPending_ = false;
};

} // namespace velun
