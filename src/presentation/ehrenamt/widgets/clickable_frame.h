#pragma once

#include <QFrame>

#include <functional>

namespace velun {

// A card or row that runs an action when clicked anywhere outside its own buttons.
class ClickableFrame : public QFrame {
    Q_OBJECT
public:
    ClickableFrame(std::function<void()> onClick, QWidget* parent);
    void click() { onClick_(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onClick_;
};

} // namespace velun
