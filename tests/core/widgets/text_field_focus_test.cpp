// A text field reached by the keyboard is heard as focused before anything about its caret:
// a screen reader that meets the caret first takes the field as focused and says nothing.

#include "accessibility_probe.h"
#include "core/widgets/accessible_interfaces.h"
#include "test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace velun;
using namespace velun::test;

namespace {

// The events about `field` in the order the bridge gets them.
QList<QAccessible::Event> told;
QObject* field = nullptr;
QAccessible::UpdateHandler passOn = nullptr;

void listen(QAccessibleEvent* event)
{
    if (field && event->object() == field)
        told.append(event->type());
    if (passOn)
        passOn(event);
}

} // namespace

TEST(TextFieldFocus, FocusIsToldBeforeTheCaret)
{
    ScreenReader reader;
    installAccessibleInterfaces();
    passOn = QAccessible::installUpdateHandler(listen);
    const struct {
        const char* what;
        std::function<QWidget*(QWidget*)> make;
        Qt::Key key;
    } cases[] = {
        { "a line edit by Tab", [](QWidget* p) { return new QLineEdit(p); }, Qt::Key_Tab },
        { "a line edit with text by Tab", [](QWidget* p) { return new QLineEdit(QStringLiteral("Kassenwart"), p); },
            Qt::Key_Tab },
        { "a line edit by Shift+Tab", [](QWidget* p) { return new QLineEdit(p); }, Qt::Key_Backtab },
        { "a spin box by Tab", [](QWidget* p) { return new QSpinBox(p); }, Qt::Key_Tab },
        { "a text area by Tab", [](QWidget* p) { return new QPlainTextEdit(QStringLiteral("Notiz"), p); },
            Qt::Key_Tab },
    };
    for (const auto& c : cases) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new QPushButton(QStringLiteral("Davor"), &window);
        column->addWidget(before);
        QWidget* target = c.make(&window);
        column->addWidget(target);
        auto* after = new QPushButton(QStringLiteral("Danach"), &window);
        column->addWidget(after);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << c.what;
        QPushButton* from = c.key == Qt::Key_Tab ? before : after;
        from->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(processEventsUntil([&] { return from->hasFocus(); })) << c.what;
        told.clear();
        field = target;
        QTest::keyClick(from, c.key);
        ASSERT_TRUE(target->hasFocus()) << c.what;
        // The field does what it does on taking the focus: text reached by Tab is selected whole.
        auto* edit = qobject_cast<QLineEdit*>(target);
        ASSERT_TRUE(processEventsUntil([&] { return !edit || edit->selectedText() == edit->text(); })) << c.what;
        QApplication::processEvents();
        field = nullptr;
        ASSERT_FALSE(told.isEmpty()) << c.what;
        EXPECT_EQ(told.first(), QAccessible::Focus) << c.what << ": the first event was " << int(told.first());
        EXPECT_EQ(told.count(QAccessible::Focus), 1) << c.what;
    }
    QAccessible::installUpdateHandler(passOn);
}
