// Tab stops put in a row again after their screen made some of them later.

#include "core/access/tab_order.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velun;

namespace {

// The names of the stops Tab meets from `first` until it is back there (at most 20).
QStringList tabRound(QWidget* first)
{
    first->setFocus(Qt::TabFocusReason);
    QStringList names { first->objectName() };
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == first)
            return names;
        names << QApplication::focusWidget()->objectName();
    }
    return names << QStringLiteral("(no way back)");
}

} // namespace

// A box with its label, handing its focus to the box (a compound), made after everything else and
// put in its place: Tab meets it there once, and goes on round, as Shift+Tab does backwards.
TEST(TabOrder, AStopMadeLaterInsideACompoundIsMetOnceInItsPlace)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    QList<QWidget*> buttons;
    for (const char* name : { "a", "b", "c" }) {
        auto* b = new QPushButton(QString::fromLatin1(name), &window);
        b->setObjectName(QString::fromLatin1(name));
        column->addWidget(b);
        buttons << b;
    }
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    auto* part = new QWidget(&window);
    auto* row = new QHBoxLayout(part);
    auto* compound = new QWidget(part);
    auto* inner = new QHBoxLayout(compound);
    auto* box = new QCheckBox(compound);
    box->setObjectName(QStringLiteral("box"));
    auto* label = new QLabel(QStringLiteral("Nur geänderte Daten"), compound);
    label->setBuddy(box);
    inner->addWidget(box);
    inner->addWidget(label);
    compound->setFocusProxy(box);
    row->addWidget(compound);
    column->insertWidget(1, part);
    part->show();
    chainTabStops({ buttons[0], part, buttons[1] });

    EXPECT_EQ(tabRound(buttons[0]), (QStringList { "a", "box", "b", "c" }));
    EXPECT_EQ(tabRound(buttons[2]), (QStringList { "c", "a", "box", "b" }));
}
