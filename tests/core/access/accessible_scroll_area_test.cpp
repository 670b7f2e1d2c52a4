#include "core/access/accessible_scroll_area.h"

#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace velun;

// A screen reader counts a scroll area's children, the scroll bar hides (its screen was
// left), and the reader then asks for the child it counted: it gets none, and the program
// goes on. The toolkit's own interface read past its list there and crashed.
TEST(AccessibleScrollArea, AChildCountedBeforeTheScrollBarHidIsNone)
{
    installAccessibleScrollAreas();
    QScrollArea area;
    auto* content = new QWidget;
    content->setMinimumSize(100, 2000);
    area.setWidget(content);
    area.resize(200, 150);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&area);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Client);
    ASSERT_EQ(iface->childCount(), 2); // the viewport and the vertical bar
    EXPECT_EQ(iface->child(0)->object(), area.viewport());
    EXPECT_EQ(iface->indexOfChild(iface->child(1)), 1);

    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(iface->childCount(), 1);
    EXPECT_EQ(iface->child(1), nullptr);
    EXPECT_EQ(iface->child(-1), nullptr);
    EXPECT_EQ(iface->child(0)->object(), area.viewport());

    area.hide();
    EXPECT_EQ(iface->child(1), nullptr);
    EXPECT_NE(iface->child(0), nullptr);
}
