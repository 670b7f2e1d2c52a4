#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QToolButton>
#include <functional>

class QMenu;

namespace velun {

// "Jugend", "Senioren", "Beamte", "Frauenvertretung", "SBV"; every other key "Alle Mitglieder".
QString groupFilterLabel(const QString& key);
QIcon groupFilterIcon(const QString& key, const QColor& color);
// In the WB data the seniors and civil-servants keys show as "alle".
QString coerceGroupFilterForMode(const QString& key, bool isLf);
// The keys the menu offers, in order ("senioren" and "beamte" not in the WB data).
QStringList groupFilterKeys(bool isLf);

// The group filter of the birthday and jubilee cards: the icon of the mode-adjusted key, its
// label as tooltip ("Gruppe: ..."), a menu of the keys with the chosen one checked. It keeps
// no state: the card rebuilds it with the changed key.
class GroupFilterButton : public QToolButton {
    Q_OBJECT
public:
    GroupFilterButton(const QString& value, bool isLf, const QColor& color,
        std::function<void(const QString&)> onSelected, QWidget* parent = nullptr);

    // The key shown (after the mode's adjustment).
    QString shownKey() const { return shown_; }
    // Builds the menu as a press shows it; its actions carry their keys as data.
    QMenu* buildMenu();

private:
    QString shown_;
    bool isLf_;
    QColor color_;
    std::function<void(const QString&)> onSelected_;
};

} // namespace velun
