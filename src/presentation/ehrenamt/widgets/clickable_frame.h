#pragma once

#include "core/widgets/pressable_frame.h"

#include <functional>

namespace velun {

// A card or row that runs an action when pressed (anywhere outside its own buttons, or by
// keyboard or an assistive tool).
class ClickableFrame : public PressableFrame {
    Q_OBJECT
public:
    ClickableFrame(std::function<void()> onClick, QWidget* parent);
    void click() { press(); }
};

} // namespace velun
