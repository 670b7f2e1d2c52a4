// A text field reached by the keyboard is heard as focused before anything about its caret:
// a screen reader that meets the caret first takes the field as focused and says nothing. And
// what it holds is heard to the last character.

#include "accessibility_probe.h"
#include "core/access/accessible_interfaces.h"
#include "test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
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

// A screen reader reads a field's line run by run of its text attributes (Orca does, to find each
// run's language) and speaks the runs it found: the runs must reach the text's last character.
// Every other answer is still the field's: its text, caret, selection, and nothing of a password.
TEST(TextFieldText, RunsCoverTheWholeText)
{
    ScreenReader reader;
    installAccessibleInterfaces();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* plain = new QLineEdit(QStringLiteral("Zimmer"), &window);
    auto* one = new QLineEdit(QStringLiteral("S"), &window);
    auto* editable = new QComboBox(&window);
    editable->setEditable(true);
    editable->setEditText(QStringLiteral("mitglieder_og_2026-12-17.pdf"));
    auto* secret = new QLineEdit(QStringLiteral("geheim"), &window);
    secret->setEchoMode(QLineEdit::Password);
    for (QWidget* w : { static_cast<QWidget*>(plain), static_cast<QWidget*>(one),
             static_cast<QWidget*>(editable), static_cast<QWidget*>(secret) })
        column->addWidget(w);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const struct {
        const char* what;
        QWidget* field;
        QString heard;
    } cases[] = {
        { "a line edit", plain, QStringLiteral("Zimmer") },
        { "a line edit of one letter", one, QStringLiteral("S") },
        { "an editable drop-down's field", editable->lineEdit(), QStringLiteral("mitglieder_og_2026-12-17.pdf") },
        { "a password field", secret, QString() },
    };
    for (const auto& c : cases) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.field);
        ASSERT_NE(iface, nullptr) << c.what;
        QAccessibleTextInterface* text = iface->textInterface();
        ASSERT_NE(text, nullptr) << c.what;
        const int count = text->characterCount();
        // As Orca joins the runs: from the start of the first to the end of the last.
        int from = -1;
        int to = -1;
        for (int offset = 0; offset < count;) {
            int start = -1;
            int end = -1;
            text->attributes(offset, &start, &end);
            ASSERT_LE(start, offset) << c.what << " at " << offset;
            if (from < 0)
                from = std::max(start, offset);
            to = end;
            offset = std::max(end, offset + 1);
        }
        const QString heard = count ? text->text(from, to) : QString();
        EXPECT_EQ(heard, c.heard) << c.what;
        EXPECT_EQ(text->text(0, count), c.heard) << c.what;
    }

    // The rest as Qt answers it.
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(plain)->textInterface();
    plain->setFocus();
    plain->setSelection(1, 3);
    int start = 0;
    int end = 0;
    EXPECT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(1, 4));
    text->setSelection(0, 0, 6);
    EXPECT_EQ(plain->selectedText(), QStringLiteral("Zimmer"));
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
    text->setCursorPosition(2);
    EXPECT_EQ(text->cursorPosition(), 2);
    EXPECT_EQ(text->textAtOffset(3, QAccessible::LineBoundary, &start, &end), QStringLiteral("Zimmer"));
    EXPECT_FALSE(text->characterRect(0).isEmpty());
    QAccessible::queryAccessibleInterface(plain)->editableTextInterface()->replaceText(0, 1, QStringLiteral("T"));
    EXPECT_EQ(plain->text(), QStringLiteral("Timmer"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(plain)->text(QAccessible::Value), QStringLiteral("Timmer"));
    QAccessibleInterface* hidden = QAccessible::queryAccessibleInterface(secret);
    EXPECT_TRUE(hidden->state().passwordEdit);
    EXPECT_EQ(hidden->text(QAccessible::Value), QStringLiteral("******"));
}
