#pragma once

#include <QToolButton>

namespace velun {

// A tool button that opens its menu at once, from a click, Space or assistive tools: its
// accessible press and "show menu" actions both open the menu. (Qt's own interface of an
// instantly popping tool button answers "show menu" without opening anything.)
class MenuButton : public QToolButton {
    Q_OBJECT
public:
    explicit MenuButton(QWidget* parent = nullptr);

    // Opens the menu from the event loop, so a caller waiting for an answer (a bus request of
    // a screen reader) gets it before the menu's own loop runs.
    void openMenuLater();
};

} // namespace velun
