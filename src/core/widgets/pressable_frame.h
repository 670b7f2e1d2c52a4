#pragma once

#include <QFrame>

#include <functional>
#include <optional>

namespace velun {

// A card or row that works as one button: it takes keyboard focus, acts on a
// click anywhere outside its own buttons and on Enter, Return or Space, and tells assistive
// tools that it is a button, with its label as name and a press action.
class PressableFrame : public QFrame {
    Q_OBJECT
public:
    explicit PressableFrame(QWidget* parent = nullptr);

    // Shown but not pressable (an arrangement mode): no focus, no action.
    void setPressable(bool on);
    bool isPressable() const { return pressable_; }
    // What a press does, from whatever input.
    void press();
    // The name assistive tools read when none was set: the texts of its labels.
    QString spokenText() const;
    // For a heading that opens and closes a part: tells assistive tools whether it is open.
    void setExpandedState(bool expanded);
    std::optional<bool> expandedState() const { return expanded_; }
    // For a frame as wide as what holds it (a list heading), where a ring around it would be
    // cut off: it draws its focus inside its own edge instead.
    void setFocusDrawnInside(bool on);

Q_SIGNALS:
    void pressed();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pressable_ = true;
    std::optional<bool> expanded_;
};

// Makes an existing widget (a card with buttons of its own) act as PressableFrame does: focus,
// Enter/Return/Space, a left click that none of its buttons took, and for assistive tools a
// button named `name` with a press action. Lives as long as the widget.
void makePressable(QWidget* target, const QString& name, std::function<void()> onPress);

} // namespace velun
