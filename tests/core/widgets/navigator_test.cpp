/*
 * Checks the stack of screens kept by Navigator. Pushing returns a future that finishes when its
 * screen leaves, by a pop with or without a value, the back button, Escape or the end of the
 * navigator; without a value the result is an invalid QVariant. The home screen is never popped.
 */
#include "core/widgets/app_bar.h"
#include "core/widgets/navigator.h"

#include "test_support.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velun;

namespace {

// Builds a screen with an app bar on top; the bar belongs to the screen and goes with it.
QWidget* screenWithBar(const QString& title)
{
    auto* screen = new QWidget;
    auto* column = new QVBoxLayout(screen);
    column->addWidget(new AppBar(title, screen));
    column->addStretch(1);
    return screen;
}

} // namespace

TEST(Navigator, PushPopAndResults)
{
    auto* home = new QWidget;
    Navigator nav(home);
    nav.show();
    EXPECT_FALSE(nav.canPop());
    nav.pop(); // the home screen stays
    EXPECT_EQ(nav.top(), home);

    auto* first = new QWidget;
    auto firstResult = nav.push(first);
    auto* second = new QWidget;
    auto secondResult = nav.push(second);
    EXPECT_EQ(nav.depth(), 3);
    EXPECT_EQ(nav.top(), second);
    EXPECT_EQ(Navigator::of(second), &nav);

    QPointer<QWidget> gone(second);
    nav.pop(QVariant(true));
    EXPECT_EQ(nav.top(), first);
    EXPECT_TRUE(secondResult.isFinished());
    EXPECT_EQ(secondResult.result(), QVariant(true));
    EXPECT_EQ(second->parentWidget(), nullptr); // detached at once
    // A plain event loop pass may leave deferred deletions pending, so they are delivered
    // explicitly before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());

    nav.popToRoot();
    EXPECT_EQ(nav.top(), home);
    EXPECT_FALSE(firstResult.result().isValid());

    QFuture<QVariant> open;
    {
        // Destroyed with a screen still open: whoever waits for the result must get an invalid
        // value and not wait forever.
        Navigator closing(new QWidget);
        open = closing.push(new QWidget);
    }
    ASSERT_TRUE(open.isFinished());
    EXPECT_FALSE(open.result().isValid());
}

TEST(Navigator, ReachableFromADialogAndBackButtonOnlyAboveHome)
{
    auto* home = screenWithBar("Start");
    Navigator nav(home);
    nav.show();
    EXPECT_FALSE(home->findChild<AppBar*>()->backButton()->isVisible());

    auto* screen = screenWithBar("Liste");
    nav.push(screen);
    auto* bar = screen->findChild<AppBar*>();
    EXPECT_TRUE(bar->backButton()->isVisible());
    EXPECT_EQ(bar->title(), "Liste");

    // The dialog is a window of its own, so the navigator has to be found through the parents and
    // not through the window.
    auto* dialog = new QDialog(screen);
    EXPECT_EQ(Navigator::of(dialog), &nav);

    bar->backButton()->click();
    EXPECT_EQ(nav.top(), home);
    EXPECT_EQ(nav.depth(), 1);
}

TEST(Navigator, EscapeLeavesAPushedScreenAndTheBackArrowIsNamed)
{
    auto* home = screenWithBar("Start");
    Navigator nav(home);
    nav.show();
    // Key focus needs an active window; without it setFocus below might not take effect.
    QApplication::setActiveWindow(&nav);

    auto* screen = screenWithBar("Liste");
    auto* field = new QLineEdit(screen);
    screen->layout()->addWidget(field);
    auto result = nav.push(screen);
    QToolButton* back = screen->findChild<AppBar*>()->backButton();
    EXPECT_EQ(back->accessibleName(), u"Zurück");
    EXPECT_EQ(back->toolTip(), u"Zurück");

    field->setFocus();
    // The key goes to the text field, not the screen, so it has to reach the navigator from a
    // focused child.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(nav.top(), home);
    ASSERT_TRUE(result.isFinished());
    EXPECT_FALSE(result.result().isValid()) << "left like with the back arrow";

    QTest::keyClick(home, Qt::Key_Escape); // the home screen stays
    EXPECT_EQ(nav.depth(), 1);
}
