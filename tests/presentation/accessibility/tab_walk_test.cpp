// Every screen and dialog walked by keys alone, as a keyboard user does, from its first control:
// Tab comes round to where it began, and on the way meets every control that Shift+Tab meets.

#include "presentation/dashboard/dashboard_screen.h"
#include "presentation/dashboard/widgets/side_menu.h"
#include "accessibility_probe.h"
#include "every_screen.h"
#include "screen_harness.h"

#include <QAbstractButton>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <gtest/gtest.h>

using namespace velun;
using namespace velun::test;

namespace {

bool isStop(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

QString nameOf(QWidget* w)
{
    const QString name = accessibleNameOf(w);
    return name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name;
}

// The first control of `root`: its first stop in the window's Tab order, or, where that order
// does not lead into it, the first made.
QWidget* firstStop(QWidget* root)
{
    QWidget* window = root->window();
    int steps = 0;
    for (QWidget* w = window->nextInFocusChain(); w && w != window && ++steps < 5000; w = w->nextInFocusChain()) {
        if (root->isAncestorOf(w) && isStop(w))
            return w;
    }
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (isStop(w))
            return w;
    }
    return nullptr;
}

// A screen may build some of its controls anew as the keyboard moves: what was met is kept with
// its name, and only as long as it lives.
struct Walk {
    QList<QPointer<QWidget>> met;
    QStringList names;
    QString trouble;
};

// The controls of `root` that Tab (or Shift+Tab) meets from `first` until it is back there.
// A list moves among the buttons of its row before it lets go: a key that leaves the focus
// where it was is pressed again, a few times.
Walk walk(QWidget* root, QWidget* first, bool forward)
{
    Walk out;
    first->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    QApplication::processEvents();
    // A control may hand the focus on to one inside it.
    QWidget* at = QApplication::focusWidget();
    if (!at || !(at == first || first->isAncestorOf(at))) {
        out.trouble = nameOf(first) + QStringLiteral(" takes no focus");
        return out;
    }
    first = at;
    out.met << first;
    out.names << nameOf(first);
    const QString key = forward ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab");
    int still = 0;
    for (int i = 0; i < 600; ++i) {
        QTest::keyClick(at, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget* now = QApplication::focusWidget();
        if (!now) {
            out.trouble = key + QStringLiteral(" from ") + nameOf(at) + QStringLiteral(" leaves no control with the focus");
            return out;
        }
        if (now == at) {
            if (++still > 40) {
                out.trouble = key + QStringLiteral(" does not leave ") + nameOf(at);
                return out;
            }
            continue;
        }
        still = 0;
        at = now;
        if (now == first)
            return out;
        if (!root->isAncestorOf(now))
            continue;
        if (const qsizetype again = out.met.indexOf(now); again >= 0) {
            const QStringList ring = out.names.mid(again);
            out.trouble = key + QStringLiteral(" goes round without coming back to ") + nameOf(first)
                + QStringLiteral(": ") + ring.join(QStringLiteral(" → ")) + QStringLiteral(" → ") + nameOf(now);
            return out;
        }
        out.met << now;
        out.names << nameOf(now);
    }
    out.trouble = key + QStringLiteral(" does not come back to ") + nameOf(first);
    return out;
}

// What keeps a keyboard user from a control of `root`: a ring that Tab does not leave, and the
// controls that only Shift+Tab reaches.
QStringList tabWalkProblems(QWidget* root)
{
    const QPointer<QWidget> first = firstStop(root);
    if (!first)
        return {};
    const Walk ahead = walk(root, first, true);
    if (!first)
        return { QStringLiteral("the first control went while Tab moved") };
    const Walk back = walk(root, first, false);
    QStringList problems;
    for (const QString& trouble : { ahead.trouble, back.trouble }) {
        if (!trouble.isEmpty())
            problems << trouble;
    }
    QStringList missed;
    for (qsizetype i = 0; i < back.met.size(); ++i) {
        if (back.met[i] && !ahead.met.contains(back.met[i]))
            missed << back.names[i];
    }
    if (!missed.isEmpty())
        problems << QStringLiteral("only Shift+Tab reaches ") + missed.join(QStringLiteral(", "));
    return problems;
}

// A button of `root` that opens a part of the screen, by its name.
QAbstractButton* buttonNamed(QWidget* root, const QString& name)
{
    for (auto* b : root->findChildren<QAbstractButton*>()) {
        if (b->isVisible() && accessibleNameOf(b) == name)
            return b;
    }
    return nullptr;
}

} // namespace

// Every screen as it opens, and those with a filter area with it open, and the side menu.
TEST(TabWalk, EveryScreenIsOneWayRound)
{
    ScreenHarness h("tab-walk-screens");
    fillStore(h);
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    QStringList problems;
    const auto check = [&](const QString& where, QWidget* root) {
        for (const QString& p : tabWalkProblems(root))
            problems << where + QStringLiteral(": ") + p;
    };
    for (const auto& [name, make] : everyScreen(h)) {
        QWidget* screen = h.push(make());
        waitUntilLoaded(screen);
        const QString where = QString::fromUtf8(name);
        check(where, screen);
        if (QAbstractButton* filter = buttonNamed(screen, QStringLiteral("Filter"))) {
            // Opened as a user opens it, and walked again, also after a filter was chosen.
            filter->click();
            ScreenHarness::settle(50);
            check(where + QStringLiteral(" mit Filter"), screen);
        }
        if (auto* home = qobject_cast<DashboardScreen*>(screen)) {
            home->openMenu();
            ScreenHarness::settle(50);
            check(QStringLiteral("Seitenmenü"), home->sideMenu());
        }
        h.navigator()->pop();
        QApplication::processEvents();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

TEST(TabWalk, EveryDialogIsOneWayRound)
{
    ScreenHarness h("tab-walk-dialogs");
    fillStore(h);
    QStringList problems;
    for (const auto& [name, make] : everyDialog(h)) {
        QDialog* dialog = make();
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog)) << name;
        waitUntilLoaded(dialog);
        for (const QString& p : tabWalkProblems(dialog))
            problems << QString::fromUtf8(name) + QStringLiteral(": ") + p;
        dialog->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
