#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QFrame;
class QScrollArea;

namespace velun {

class AppBar;
class ExpansionTile;
class ProviderContainer;

// "Benutzerhandbuch": the manual's sections as collapsible cards, in the variant of the
// active data mode, followed by the version line. Read-only.
class UserManualScreen : public QWidget {
    Q_OBJECT
public:
    explicit UserManualScreen(ProviderContainer& container, QWidget* parent = nullptr);

    AppBar* appBar() const { return bar_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The section tiles, in the order shown.
    const QList<ExpansionTile*>& sectionTiles() const { return tiles_; }

private:
    void rebuild();
    // `icon` is the section's symbol character.
    ExpansionTile* buildSection(const QColor& accent, const QString& text, const QString& icon, const QString& title,
                                QWidget* parent);

    ProviderContainer& container_;
    AppBar* bar_;
    QScrollArea* scroll_;
    QList<ExpansionTile*> tiles_;
};

} // namespace velun
