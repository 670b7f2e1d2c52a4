/*
 * Forwards the frame's pressed signal to the callback given at construction, which must not be
 * empty.
 */
#include "presentation/ehrenamt/widgets/clickable_frame.h"

namespace velun {

ClickableFrame::ClickableFrame(std::function<void()> onClick, QWidget* parent) : PressableFrame(parent)
{
    connect(this, &PressableFrame::pressed, this, [onClick = std::move(onClick)] { onClick(); });
}

} // namespace velun
