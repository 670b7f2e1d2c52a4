/*
 * Feeds single hand-built events to isHeaderActivation and compares each verdict with a table of
 * expected ones. No widget takes part, so the rules for mouse button, key and event type are
 * tested on their own; every table row owns its event until the test ends.
 */
#include "core/widgets/header_activation.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <memory>

using namespace velun;

namespace {

std::unique_ptr<QEvent> mouse(QEvent::Type type, Qt::MouseButton button)
{
    // The same button is passed as the cause and as the held buttons, even for a release, where a
    // real event no longer lists the released one.
    return std::make_unique<QMouseEvent>(type, QPointF(2, 2), QPointF(2, 2), button, button, Qt::NoModifier);
}

std::unique_ptr<QEvent> key(QEvent::Type type, int k)
{
    return std::make_unique<QKeyEvent>(type, k, Qt::NoModifier);
}

} // namespace

TEST(HeaderActivation, LeftReleaseAndTheConfirmingKeysToggle)
{
    struct Case {
        const char* what;
        std::unique_ptr<QEvent> event;
        bool toggles;
    };
    Case cases[] = {
        {"left release", mouse(QEvent::MouseButtonRelease, Qt::LeftButton), true},
        {"left press", mouse(QEvent::MouseButtonPress, Qt::LeftButton), false},
        {"right release", mouse(QEvent::MouseButtonRelease, Qt::RightButton), false},
        {"double click", mouse(QEvent::MouseButtonDblClick, Qt::LeftButton), false},
        {"space", key(QEvent::KeyPress, Qt::Key_Space), true},
        {"return", key(QEvent::KeyPress, Qt::Key_Return), true},
        {"enter", key(QEvent::KeyPress, Qt::Key_Enter), true},
        {"tab", key(QEvent::KeyPress, Qt::Key_Tab), false},
        {"space released", key(QEvent::KeyRelease, Qt::Key_Space), false},
        {"focus in", std::make_unique<QFocusEvent>(QEvent::FocusIn), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isHeaderActivation(c.event.get()), c.toggles) << c.what;
}
