// The keyboard on every screen: Return presses the focused button, scroll areas are Tab stops
// only when nothing inside them takes the focus, and a closing dialog gives the keyboard back.

#include "accessibility_probe.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace velun;

namespace {

void showAndFocus(QWidget* window)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    QApplication::processEvents();
}

// Presses `key` where the keyboard is, as the keyboard does.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    QApplication::processEvents();
}

// A page of `lines` labels and, when asked, a button among them, in a scroll area too small
// for it, between two buttons.
struct Page {
    QWidget window;
    QPushButton* before;
    QScrollArea* area;
    QPushButton* inside = nullptr;
    QPushButton* after;

    Page(int lines, bool withButton)
    {
        auto* column = new QVBoxLayout(&window);
        before = new QPushButton(QStringLiteral("Zurück"), &window);
        column->addWidget(before);
        area = new QScrollArea(&window);
        area->setWidgetResizable(true);
        area->setAccessibleName(QStringLiteral("Seite"));
        auto* content = new QWidget(area);
        auto* lineColumn = new QVBoxLayout(content);
        for (int i = 0; i < lines; ++i) {
            lineColumn->addWidget(new QLabel(QStringLiteral("Zeile %1").arg(i), content));
            if (withButton && i == lines / 2) {
                inside = new QPushButton(QStringLiteral("Mitte"), content);
                lineColumn->addWidget(inside);
            }
        }
        area->setWidget(content);
        column->addWidget(area);
        after = new QPushButton(QStringLiteral("Weiter"), &window);
        column->addWidget(after);
        window.resize(300, 240);
    }
};

} // namespace

// Return and Enter press a focused button outside dialogs, as Space does; what the keyboard
// meets elsewhere keeps its meaning of Return.
TEST(KeyboardAccess, ReturnPressesTheFocusedButton)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* push = new QPushButton(QStringLiteral("Speichern"), &window);
    auto* tool = new QToolButton(&window);
    tool->setText(QStringLiteral("Alles quittieren"));
    tool->setFocusPolicy(Qt::StrongFocus);
    auto* chip = new QPushButton(QStringLiteral("Neu"), &window);
    chip->setCheckable(true);
    auto* field = new QLineEdit(&window);
    auto* notes = new QPlainTextEdit(&window);
    for (QWidget* w : std::initializer_list<QWidget*> { push, tool, chip, field, notes })
        column->addWidget(w);
    showAndFocus(&window);
    QSignalSpy pushes(push, &QPushButton::clicked);
    QSignalSpy tools(tool, &QToolButton::clicked);
    QSignalSpy returns(field, &QLineEdit::returnPressed);

    const struct {
        QWidget* target;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = { { push, Qt::Key_Return, Qt::NoModifier }, { push, Qt::Key_Enter, Qt::KeypadModifier },
        { tool, Qt::Key_Return, Qt::NoModifier }, { chip, Qt::Key_Return, Qt::NoModifier },
        { field, Qt::Key_Return, Qt::NoModifier }, { notes, Qt::Key_Return, Qt::NoModifier } };
    for (const auto& k : keys) {
        k.target->setFocus(Qt::TabFocusReason);
        press(k.key, k.modifiers);
    }
    EXPECT_EQ(pushes.count(), 2);
    EXPECT_EQ(tools.count(), 1);
    EXPECT_TRUE(chip->isChecked());
    EXPECT_EQ(returns.count(), 1);
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("\n"));

    // With a modifier, a button is not pressed.
    push->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(pushes.count(), 2);
}

// In a dialog, Return on a text field or a check box still presses the default button, and a
// button that is not the default presses itself rather than the default.
TEST(KeyboardAccess, DialogDefaultButtonsStillAnswerReturn)
{
    struct Case {
        const char* focus;
        bool accepted;
        int cancels;
    };
    const Case cases[] = { { "field", true, 0 }, { "box", true, 0 }, { "cancel", false, 1 }, { "ok", true, 0 } };
    for (const Case& c : cases) {
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Eintrag"));
        auto* column = new QVBoxLayout(&dialog);
        auto* field = new QLineEdit(&dialog);
        auto* box = new QCheckBox(QStringLiteral("Merken"), &dialog);
        auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), &dialog);
        cancel->setAutoDefault(false);
        auto* ok = new QPushButton(QStringLiteral("Hinzufügen"), &dialog);
        ok->setDefault(true);
        for (QWidget* w : std::initializer_list<QWidget*> { field, box, cancel, ok })
            column->addWidget(w);
        int cancels = 0;
        QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] {
            ++cancels;
            dialog.reject();
        });
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        showAndFocus(&dialog);
        const QHash<QString, QWidget*> targets { { "field", field }, { "box", box }, { "cancel", cancel }, { "ok", ok } };
        targets.value(QString::fromLatin1(c.focus))->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.focus;
        EXPECT_EQ(cancels, c.cancels) << c.focus;
        EXPECT_FALSE(box->isChecked()) << c.focus;
    }
}

// A page with something to focus is no Tab stop of its own: Tab goes from the button before it
// to what it holds, and the view follows; the page keys still scroll from there.
TEST(KeyboardAccess, ScrollAreaWithControlsIsNoTabStop)
{
    Page page(40, true);
    showAndFocus(&page.window);
    page.before->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page.inside) << test::accessibleNameOf(QApplication::focusWidget()).toStdString();
    const QRect shown = page.area->viewport()->rect();
    EXPECT_TRUE(shown.intersects(QRect(page.inside->mapTo(page.area->viewport(), QPoint()), page.inside->size())));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page.after);
    press(Qt::Key_Backtab);
    press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), page.before);

    page.inside->setFocus(Qt::TabFocusReason);
    QScrollBar* bar = page.area->verticalScrollBar();
    const int at = bar->value();
    press(Qt::Key_PageDown);
    EXPECT_GT(bar->value(), at);
}

// A page of text alone is a stop, to be scrolled with the keys.
TEST(KeyboardAccess, ScrollAreaOfTextStaysATabStop)
{
    Page page(40, false);
    showAndFocus(&page.window);
    page.before->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page.area);
    EXPECT_EQ(test::accessibleNameOf(page.area), QStringLiteral("Seite"));
    press(Qt::Key_PageDown);
    EXPECT_GT(page.area->verticalScrollBar()->value(), 0);
}

// What a page holds can change after it is shown: the next Tab goes by what it holds then.
TEST(KeyboardAccess, ScrollAreaFollowsWhatItHolds)
{
    Page page(3, false);
    showAndFocus(&page.window);
    const auto stopsFromBefore = [&] {
        QList<QWidget*> stops;
        page.before->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 10; ++i) {
            press(Qt::Key_Tab);
            if (QApplication::focusWidget() == page.before)
                break;
            stops << QApplication::focusWidget();
        }
        return stops;
    };
    auto* added = new QPushButton(QStringLiteral("Neu"), page.area->widget());
    page.area->widget()->layout()->addWidget(added);
    added->show();
    QList<QWidget*> stops = stopsFromBefore();
    EXPECT_TRUE(stops.contains(added));
    EXPECT_FALSE(stops.contains(page.area));

    // And back: with the button gone, the page is a stop again.
    delete added;
    stops = stopsFromBefore();
    EXPECT_EQ(stops.value(0), page.area);

    // Given the focus directly while it holds a control, the page hands it on.
    auto* again = new QPushButton(QStringLiteral("Nochmal"), page.area->widget());
    page.area->widget()->layout()->addWidget(again);
    again->show();
    page.before->setFocus(Qt::TabFocusReason);
    page.area->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(test::processEventsUntil([&] { return again->hasFocus(); }));
}

// A dialog that closes while a popup of it is still open (a completion list, which goes only
// with the dialog) leaves the keyboard in the window beneath it, on the control that opened it:
// the toolkit lets every activation pass while a popup is open, so it is given once the popup
// has gone. The window system hands nothing back here, as on a desktop without a window manager.
TEST(KeyboardAccess, DialogClosingBeforeItsPopupGivesTheKeyboardBack)
{
    for (const bool accept : { true, false }) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* opener = new QPushButton(QStringLiteral("CSV-Datei auswählen"), &window);
        column->addWidget(opener);
        column->addWidget(new QPushButton(QStringLiteral("Zurück"), &window));
        showAndFocus(&window);
        opener->setFocus(Qt::TabFocusReason);
        auto* dialog = new QDialog(&window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* field = new QLineEdit(dialog);
        dialog->open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        QPointer<QMenu> popup = new QMenu(field);
        popup->addAction(QStringLiteral("20240115_OG Nord_all.csv"));
        popup->popup(field->mapToGlobal(QPoint()));
        ASSERT_TRUE(test::processEventsUntil([&] { return QApplication::activePopupWidget() == popup; }, 5000));
        if (accept)
            dialog->accept();
        else
            dialog->reject();
        QApplication::processEvents();
        if (popup)
            popup->close();
        EXPECT_TRUE(test::processEventsUntil([&] { return QApplication::activeWindow() == &window; }, 5000)) << accept;
        EXPECT_EQ(QApplication::focusWidget(), opener) << accept;
    }
}

// A dialog that opens as another closes keeps the keyboard: the closing one gives it back to
// the dialog still open, not to the window beneath both.
TEST(KeyboardAccess, DialogOpeningAsAnotherClosesKeepsTheKeyboard)
{
    QWidget window;
    new QVBoxLayout(&window);
    window.layout()->addWidget(new QPushButton(QStringLiteral("Importieren"), &window));
    showAndFocus(&window);
    auto* first = new QDialog(&window);
    first->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QDialog> next;
    QObject::connect(first, &QDialog::finished, &window, [&] {
        next = new QDialog(&window);
        new QLineEdit(next);
        next->open();
    });
    first->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));
    first->accept();
    ASSERT_TRUE(test::processEventsUntil([&] { return next && QApplication::activeWindow() == next; }, 5000));
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    EXPECT_EQ(QApplication::activeWindow(), next.data());
    delete next.data();
}
