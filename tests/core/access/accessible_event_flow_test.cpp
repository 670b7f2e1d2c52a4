// What reaches a screen reader when much changes at once: nothing of what does not show, a name
// only when it changed, nothing of a control shown and hidden again in one go, and a message
// after the rest, once its window has the keyboard.

#include "core/access/accessible_event_flow.h"
#include "core/access/accessible_interfaces.h"
#include "accessibility_probe.h"
#include "test_support.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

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
    auto* dialog = new QDialog(w.window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAccessibleName(QStringLiteral("Speichern unter"));
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    dialog->resize(200, 100);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    ok->setFocus();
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
TEST(AccessibleEventFlow, MessageWaitsLongerForAReaderBehindButNotForEver)
{
    const struct {
        const char* what;
        bool dialogStaysOpen;
        int renames;
        qint64 notBeforeMs;
        qint64 byMs;
    } cases[] = {
        { "a dialog keeps the keyboard", true, 0, 7000, 12000 },
        { "the reader stays behind", false, 60, 28000, 36000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenReader reader;
        TwoPages w;
        auto* dialog = new QDialog(w.window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAccessibleName(QStringLiteral("Speichern unter"));
        auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
        dialog->resize(200, 100);
        dialog->open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        ok->setFocus();
        // A screen reader that keeps asking about what it was told.
        QTimer asking;
        QObject::connect(&asking, &QTimer::timeout, [] { noteListenerRequest(); });
        asking.start(50);
        noteListenerRequest();
        const int mark = reader.mark();
        QElapsedTimer clock;
        clock.start();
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
        ASSERT_TRUE(processEventsUntil(heard, int(c.byMs + 2000)));
        EXPECT_GE(clock.elapsed(), c.notBeforeMs);
        EXPECT_LE(clock.elapsed(), c.byMs);
    }
}
