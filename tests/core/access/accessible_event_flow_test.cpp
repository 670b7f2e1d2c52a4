// What reaches a screen reader when much changes at once: nothing of what does not show, a name
// only when it changed, nothing of a control shown and hidden again in one go, and a message
// after the rest, once its window has the keyboard.

#include "core/access/accessible_event_flow.h"
#include "core/access/accessible_interfaces.h"
#include "accessibility_probe.h"
#include "test_support.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace velun;
using namespace velun::test;

namespace {

QStringList told(const QList<Heard>& heard, QAccessible::Event type)
{
    QStringList out;
    for (const Heard& h : heard) {
        if (h.type == type)
            out << h.name;
    }
    return out;
}

// A window with two pages, the first shown, and a button on each.
struct TwoPages {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QStackedWidget* pages = new QStackedWidget(window.get());
    QPushButton* front = new QPushButton(QStringLiteral("Vorne"));
    QPushButton* behind = new QPushButton(QStringLiteral("Hinten"));

    TwoPages()
    {
        window->setAccessibleName(QStringLiteral("Fenster"));
        (new QVBoxLayout(window.get()))->addWidget(pages);
        for (QPushButton* button : { front, behind }) {
            auto* page = new QWidget;
            (new QVBoxLayout(page))->addWidget(button);
            pages->addWidget(page);
        }
        window->resize(400, 300);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        front->setFocus();
        QApplication::processEvents();
    }
};

// A save dialog over the window, open with the keyboard on its button.
QDialog* openSaveDialog(QWidget* window)
{
    auto* dialog = new QDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAccessibleName(QStringLiteral("Speichern unter"));
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    dialog->resize(200, 100);
    dialog->open();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    ok->setFocus();
    return dialog;
}

// The flow's clock, moved on by the test.
std::atomic<qint64> now { 0 };

struct OwnClock {
    OwnClock()
    {
        now = 1'000'000;
        setAccessibleEventFlowClock([] { return now.load(); });
    }
    ~OwnClock() { setAccessibleEventFlowClock(nullptr); }
};

} // namespace

// A page behind another is renamed many times over and gets a new label: a screen reader hears
// none of it, and the name the button ends with once, when the page shows.
TEST(AccessibleEventFlow, WhatDoesNotShowTellsNothingUntilItShows)
{
    ScreenReader reader;
    TwoPages w;
    // The page behind has shown once: a listener knows its button by the name it had then.
    w.pages->setCurrentIndex(1);
    QApplication::processEvents();
    w.pages->setCurrentIndex(0);
    QApplication::processEvents();
    const int mark = reader.mark();
    for (int i = 1; i <= 30; ++i)
        w.behind->setText(QStringLiteral("Hinten %1").arg(i));
    auto* added = new QLabel(QStringLiteral("Neu dazu"), w.behind->parentWidget());
    w.behind->parentWidget()->layout()->addWidget(added);
    QApplication::processEvents();
    EXPECT_EQ(told(reader.heardSince(mark), QAccessible::NameChanged), QStringList());

    const int shown = reader.mark();
    w.pages->setCurrentIndex(1);
    EXPECT_TRUE(processEventsUntil([&] { return !told(reader.heardSince(shown), QAccessible::NameChanged).isEmpty(); }, 2000));
    EXPECT_EQ(told(reader.heardSince(shown), QAccessible::NameChanged), QStringList { QStringLiteral("Hinten 30") });
}

// A name set again as it was is no news; a new one is, once.
TEST(AccessibleEventFlow, NameToldOnlyWhenItChanged)
{
    ScreenReader reader;
    TwoPages w;
    const struct {
        QString name;
        int times;
    } steps[] = { { QStringLiteral("Speichern"), 5 }, { QStringLiteral("Gespeichert"), 2 }, { QStringLiteral("Gespeichert"), 3 } };
    const QStringList expected[] = { { QStringLiteral("Speichern") }, { QStringLiteral("Gespeichert") }, {} };
    for (int i = 0; i < 3; ++i) {
        const int mark = reader.mark();
        for (int n = 0; n < steps[i].times; ++n)
            w.front->setAccessibleName(steps[i].name);
        QApplication::processEvents();
        EXPECT_EQ(told(reader.heardSince(mark), QAccessible::NameChanged), expected[i]) << steps[i].name.toStdString();
    }
}

// A control shown and hidden again before the window is drawn was never there for a listener;
// one hidden and shown again is told once that it shows; one that stays shown is told so.
TEST(AccessibleEventFlow, ShownAndHiddenInOneGoTellsNothing)
{
    ScreenReader reader;
    TwoPages w;
    auto* spinner = new QLabel(QStringLiteral("Lädt"), w.front->parentWidget());
    w.front->parentWidget()->layout()->addWidget(spinner);
    spinner->hide();
    QApplication::processEvents();
    const int mark = reader.mark();
    spinner->show();
    spinner->hide();
    w.front->hide();
    w.front->show();
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(told(reader.heardSince(mark), QAccessible::ObjectShow), QStringList { QStringLiteral("Vorne") });

    const int again = reader.mark();
    spinner->show();
    EXPECT_TRUE(processEventsUntil([&] {
        return told(reader.heardSince(again), QAccessible::ObjectShow) == QStringList { QStringLiteral("Lädt") };
    }));
}

// A message told while a dialog has the keyboard, and while many other things are told, is
// heard once, after them, when its window has the keyboard back and the screen reader has
// stopped asking about what came before.
TEST(AccessibleEventFlow, MessageHeardOnceTheWindowHasTheKeyboardAndTheRestIsOut)
{
    ScreenReader reader;
    TwoPages w;
    QDialog* dialog = openSaveDialog(w.window.get());
    // A screen reader that reads what it is told, as over the accessibility bus.
    QTimer asking;
    QObject::connect(&asking, &QTimer::timeout, [] { noteListenerRequest(); });
    asking.start(50);
    noteListenerRequest();
    const int mark = reader.mark();
    tellMessage(w.front, QStringLiteral("PDF exportiert"));
    for (int i = 0; i < 60; ++i)
        w.front->setAccessibleName(QStringLiteral("Vorne %1").arg(i));
    processEventsUntil([] { return false; }, 200);
    EXPECT_FALSE(told(reader.heardSince(mark), QAccessible::ObjectShow).contains(QStringLiteral("PDF exportiert")));

    dialog->accept();
    w.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    w.front->setFocus();
    // Still reading what came before: the message waits.
    processEventsUntil([] { return false; }, 200);
    EXPECT_FALSE(told(reader.heardSince(mark), QAccessible::ObjectShow).contains(QStringLiteral("PDF exportiert")));
    asking.stop();
    ASSERT_TRUE(processEventsUntil(
        [&] { return told(reader.heardSince(mark), QAccessible::ObjectShow).contains(QStringLiteral("PDF exportiert")); },
        5000));
    processEventsUntil([] { return false; }, 200);
    const QList<Heard> heard = reader.heardSince(mark);
    EXPECT_EQ(told(heard, QAccessible::ObjectShow).count(QStringLiteral("PDF exportiert")), 1);
    qsizetype message = -1, lastRename = -1;
    for (qsizetype i = 0; i < heard.size(); ++i) {
        if (heard[i].type == QAccessible::ObjectShow && heard[i].name == QStringLiteral("PDF exportiert"))
            message = i;
        if (heard[i].type == QAccessible::NameChanged && heard[i].name.startsWith(QStringLiteral("Vorne")))
            lastRename = i;
    }
    EXPECT_GT(message, lastRename);
}

// How long a message waits when what it waits for does not come: for its window a few seconds,
// as the user may be in another program; for a screen reader that is still working through all
// it was told much longer, as it would drop the message among the rest; but never for ever.
// Measured by a clock the test moves on, a second at a time.
TEST(AccessibleEventFlow, MessageWaitsLongerForAReaderBehindButNotForEver)
{
    constexpr qint64 kStepMs = 1000;
    const struct {
        const char* what;
        bool dialogStaysOpen;
        int renames;
        qint64 boundMs;
    } cases[] = {
        { "a dialog keeps the keyboard", true, 0, 8000 },
        { "the reader stays behind", false, 60, 30000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const OwnClock clock;
        ScreenReader reader;
        TwoPages w;
        QDialog* dialog = openSaveDialog(w.window.get());
        // A screen reader that keeps asking about what it was told.
        noteListenerRequest();
        const int mark = reader.mark();
        tellMessage(w.front, QStringLiteral("PDF exportiert"));
        for (int i = 0; i < c.renames; ++i)
            w.front->setAccessibleName(QStringLiteral("Vorne %1").arg(i));
        if (!c.dialogStaysOpen) {
            dialog->accept();
            w.window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
            w.front->setFocus();
        }
        const auto heard = [&] {
            return told(reader.heardSince(mark), QAccessible::ObjectShow).contains(QStringLiteral("PDF exportiert"));
        };
        const qint64 start = now;
        // Not before the bound: the flow looks again every 50 ms of real time, and each step gives
        // it that long.
        while (!heard() && now - start < c.boundMs) {
            now += kStepMs;
            noteListenerRequest();
            processEventsUntil(heard, 60);
        }
        EXPECT_EQ(now - start, c.boundMs);
        // At the bound, whatever the reader does.
        EXPECT_TRUE(processEventsUntil(heard, 5000));
    }
}

// A button that goes out of use while it works hands the keyboard on to the next control; where
// it went is told only if it stays there: not when the button takes it back after its save
// dialog, but when the button is gone for good, or stays out of use.
TEST(AccessibleEventFlow, FocusHandedOnByABusyControlIsToldOnlyIfItStays)
{
    enum class Then { DialogAndBack, Gone, StaysBusy };
    const struct {
        const char* what;
        Then then;
        bool backHeard;
    } cases[] = {
        { "the save dialog, then the button takes the keyboard back", Then::DialogAndBack, false },
        { "the button is gone", Then::Gone, true },
        { "the button stays busy", Then::StaysBusy, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const OwnClock clock;
        ScreenReader reader;
        TwoPages w;
        auto* busy = new QPushButton(QStringLiteral("Als PDF exportieren"), w.front->parentWidget());
        w.front->parentWidget()->layout()->addWidget(busy);
        w.front->setText(QStringLiteral("Zurück"));
        QWidget::setTabOrder(busy, w.front);
        busy->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        const int mark = reader.mark();
        busy->setEnabled(false);
        ASSERT_TRUE(w.front->hasFocus());
        processEventsUntil([] { return false; }, 120);
        EXPECT_FALSE(told(reader.heardSince(mark), QAccessible::Focus).contains(QStringLiteral("Zurück")));
        switch (c.then) {
        case Then::DialogAndBack: {
            QDialog* dialog = openSaveDialog(w.window.get());
            processEventsUntil([] { return false; }, 120);
            dialog->accept();
            w.window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
            busy->setEnabled(true);
            busy->setFocus(Qt::OtherFocusReason);
            break;
        }
        case Then::Gone:
            delete busy;
            break;
        case Then::StaysBusy:
            now += 8000;
            break;
        }
        const auto heardBack = [&] { return told(reader.heardSince(mark), QAccessible::Focus).contains(QStringLiteral("Zurück")); };
        if (c.backHeard) {
            EXPECT_TRUE(processEventsUntil(heardBack, 2000));
        } else {
            processEventsUntil([] { return false; }, 200);
            EXPECT_FALSE(heardBack());
            EXPECT_TRUE(told(reader.heardSince(mark), QAccessible::Focus).contains(QStringLiteral("Als PDF exportieren")));
        }
    }
}
