// The stand-in bridge of the screen tests hears what a dialog tells as it shows and closes: a
// widget deleted under it can only show as a crash while it listens.

#include "accessibility_probe.h"
#include "screen_harness.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <gtest/gtest.h>

using namespace velun::test;

TEST(AccessibilityProbe, HearsADialogShowAndClose)
{
    ScreenHarness h("probe-listens");
    const int before = accessibilityEventsSeen();
    auto* dialog = new QDialog(h.window());
    new QLabel(QStringLiteral("Text"), dialog);
    dialog->setWindowTitle(QStringLiteral("Frage"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->close();
    QApplication::processEvents();
    EXPECT_TRUE(QAccessible::isActive());
    EXPECT_GT(accessibilityEventsSeen(), before);
}
