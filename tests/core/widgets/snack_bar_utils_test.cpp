/*
 * Raises messages through the SnackBarUtils calls and inspects the SnackBarHost that ends up
 * showing them. The widget passed in decides whether a message is shown at all, while the window
 * on top decides where: the plain window, an open sheet or a dialog over it. A host shows one
 * message and queues the rest; its timer or dismissCurrent ends the current one and brings up the
 * next. When a sheet closes, its messages pass to the host of the window beneath.
 */
#include "core/widgets/snack_bar_utils.h"

#include "core/errors/app_exception.h"
#include "core/utils/file_share_utils.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"
#include "fake_platform.h"
#include "test_support.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace velun;

namespace {

struct ShownWindow {
    QWidget window;
    // Has to stay below window, because members are initialised in the order of declaration and
    // this one takes the window as its parent. The window also deletes it.
    QWidget* screen = new QWidget(&window);
    ShownWindow()
    {
        window.resize(800, 600);
        screen->resize(800, 600);
        window.show();
    }
    // Looks at direct children only, so a host nested deeper, such as one inside a sheet, is not
    // taken for the window's own. The result is null as long as the window has none.
    SnackBarHost* host() { return window.findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly); }
};

} // namespace

TEST(SnackBarUtils, KindsHaveTheirColoursAndTheStandardDuration)
{
    ShownWindow w;
    struct Case {
        void (*show)(QWidget*, const QString&);
        const char* colour;
    };
    const Case cases[] = {
        {&SnackBarUtils::showSuccessSnackBar, "#4caf50"},
        {&SnackBarUtils::showWarningSnackBar, "#ff9800"},
        {&SnackBarUtils::showErrorSnackBar, "#f44336"},
    };
    for (const auto& c : cases) {
        c.show(w.screen, QStringLiteral("Hinweis <b>nicht fett</b>"));
        auto* host = w.host();
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(host->isShowing());
        EXPECT_EQ(host->current().background.name(), c.colour);
        EXPECT_EQ(host->current().durationMs, 4000);
        EXPECT_EQ(host->timer()->interval(), 4000);
        EXPECT_TRUE(host->timer()->isActive());
        EXPECT_EQ(host->textLabel()->text(), "Hinweis <b>nicht fett</b>");
        // Plain text keeps the label from reading the tags as markup, so a message that quotes
        // user data appears exactly as passed.
        EXPECT_EQ(host->textLabel()->textFormat(), Qt::PlainText);
        EXPECT_FALSE(host->actionButton()->isVisible());
        EXPECT_TRUE(host->isVisible());
        // bottom() is the last row inside the widget, one less than top plus height. In a window
        // 600 high with a gap of 12 that is 600 - 12 - 1 = 587.
        EXPECT_EQ(host->geometry().bottom(), w.window.height() - 12 - 1);
        // Leaves the host empty for the next kind; otherwise its message would queue up behind
        // this one and current() would still give the old colour.
        host->dismissCurrent();
        EXPECT_FALSE(host->isVisible());
    }
}

TEST(SnackBarUtils, MessagesQueueUpInOrderAndLeaveAfterTheirTime)
{
    ShownWindow w;
    SnackBarUtils::showSuccessSnackBar(w.screen, "eins");
    SnackBarUtils::showErrorSnackBar(w.screen, "zwei");
    SnackBarUtils::showWarningSnackBar(w.screen, "drei");
    auto* host = w.host();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(w.window.findChildren<SnackBarHost*>().size(), 1);
    QStringList seen;
    while (host->isShowing()) {
        seen << host->textLabel()->text();
        host->timer()->setInterval(1); // let the display time run out quickly
        host->timer()->start();
        // Waits for the next text or for the end of the queue. This works because neighbouring
        // texts differ; two equal ones in a row would look like no change.
        ASSERT_TRUE(test::processEventsUntil([&] { return !host->isShowing() || host->textLabel()->text() != seen.last(); }, 2000));
    }
    EXPECT_EQ(seen, (QStringList{"eins", "zwei", "drei"}));
}

TEST(SnackBarUtils, ErrorTextAfterAPrefixIsTheExceptionsSentence)
{
    ShownWindow w;
    try {
        throw ImportException(QStringLiteral("CSV-Datei ist leer"));
    } catch (const std::exception& e) {
        SnackBarUtils::showErrorSnackBar(w.screen, QStringLiteral("Fehler beim Import: ") + errorText(e));
    }
    EXPECT_EQ(w.host()->textLabel()->text(), "Fehler beim Import: CSV-Datei ist leer");
}

TEST(SnackBarUtils, DroppedWhenTheScreenIsNotShown)
{
    SnackBarUtils::showErrorSnackBar(nullptr, "nichts");

    QWidget hidden;
    auto* child = new QWidget(&hidden);
    SnackBarUtils::showErrorSnackBar(child, "verworfen");
    EXPECT_TRUE(hidden.findChildren<SnackBarHost*>().isEmpty());

    // A popped screen is detached at once, before it is deleted.
    QWidget window;
    auto* home = new QWidget;
    auto* nav = new Navigator(home, &window);
    // The host exists before any message is sent, so the checks below can tell a dropped message
    // from a host that was never made.
    new SnackBarHost(&window);
    window.show();
    auto* screen = new QWidget;
    auto* inner = new QLabel("x", screen);
    nav->push(screen);
    nav->pop();
    SnackBarUtils::showErrorSnackBar(inner, "zu spät");
    EXPECT_FALSE(window.findChild<SnackBarHost*>()->isShowing());
    // The same host takes a message from the screen that stayed, which shows that the detached
    // widget was the reason for the drop above.
    SnackBarUtils::showErrorSnackBar(home, "noch da");
    EXPECT_TRUE(window.findChild<SnackBarHost*>()->isShowing());
}

namespace {

// True when the message lies inside the window on top and nothing of that window covers it.
void expectSeenOn(SnackBarHost* host, QWidget* top)
{
    // A fatal assertion leaves only this helper, not the test that called it.
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), top);
    EXPECT_EQ(host->window(), top);
    EXPECT_TRUE(host->isVisible());
    const QRect onScreen(host->mapToGlobal(QPoint(0, 0)), host->size());
    EXPECT_TRUE(QRect(top->mapToGlobal(QPoint(0, 0)), top->size()).contains(onScreen));
    for (const QPoint corner : { host->rect().topLeft(), host->rect().center(), host->rect().bottomRight() }) {
        // childAt gives the topmost visible child at a point, so a widget stacked over the message
        // would be found in its place. It gives null where the window has no child at all.
        QWidget* hit = top->childAt(host->mapTo(top, corner));
        EXPECT_TRUE(hit == host || host->isAncestorOf(hit)) << (hit ? hit->metaObject()->className() : "nothing");
    }
}

// A sheet that fills its lower half with a widget of its own, like the member sheets.
struct OpenSheet {
    explicit OpenSheet(QWidget* over)
        : sheet(new BottomSheet(over, 0.55))
    {
        auto* column = new QVBoxLayout(sheet);
        auto* page = new QLabel("Inhalt", sheet);
        page->setMinimumHeight(400);
        page->setAutoFillBackground(true);
        column->addWidget(page);
        sheet->open();
        // Lets the sheet show and lay itself out before a test measures positions in it.
        QApplication::processEvents();
    }
    // Tests declare the OpenSheet after the ShownWindow, so it is destroyed first, while the
    // screen it was opened over still exists.
    ~OpenSheet() { delete sheet; }
    BottomSheet* sheet;
    SnackBarHost* host() const { return sheet->findChild<SnackBarHost*>(); }
};

} // namespace

TEST(SnackBarUtils, MessageWhileASheetIsOpenStandsAboveTheSheet)
{
    ShownWindow w;
    OpenSheet open(w.screen);
    ASSERT_TRUE(open.sheet->isVisible());
    // From the screen beneath (a write that the sheet started) and from the sheet itself.
    SnackBarUtils::showErrorSnackBar(w.screen, "Fehler: von unten");
    expectSeenOn(open.host(), open.sheet);
    EXPECT_EQ(open.host()->textLabel()->text(), "Fehler: von unten");
    EXPECT_TRUE(w.host() == nullptr || !w.host()->isShowing());
    // Frees the host, so that the next message shows at once instead of waiting in the queue.
    open.host()->dismissCurrent();
    SnackBarUtils::showWarningSnackBar(open.sheet->findChild<QLabel*>(), "vom Blatt");
    expectSeenOn(open.host(), open.sheet);

    // What the sheet adds while the message shows does not cover it.
    auto* late = new QLabel("später", open.sheet);
    // Spans the whole sheet and was added after the host, which puts it above the host by default.
    // The check below passes only if the host comes back on top.
    late->setGeometry(open.sheet->rect());
    late->setAutoFillBackground(true);
    late->show();
    expectSeenOn(open.host(), open.sheet);

    // A dialog opened over the sheet takes the next message.
    QDialog dialog(open.sheet);
    dialog.resize(300, 200);
    // open() returns at once and makes the dialog modal, so it becomes the active modal widget in
    // place of the sheet.
    dialog.open();
    SnackBarUtils::showSuccessSnackBar(w.screen, "gespeichert");
    expectSeenOn(dialog.findChild<SnackBarHost*>(), &dialog);
}

TEST(SnackBarUtils, MessagesOfAClosingSheetMoveToTheWindowBeneath)
{
    ShownWindow w;
    OpenSheet open(w.screen);
    SnackBarUtils::showErrorSnackBar(w.screen, "eins");
    SnackBarUtils::showSuccessSnackBar(w.screen, "zwei");
    ASSERT_NE(open.host(), nullptr);
    // start(1500) also sets the interval, so at most 1500 of the 4000 milliseconds can be left
    // when the sheet closes.
    open.host()->timer()->start(1500); // part of its time has passed
    open.sheet->accept();
    ASSERT_TRUE(test::processEventsUntil([&] { return w.host() && w.host()->isShowing(); }, 2000));
    EXPECT_EQ(w.host()->textLabel()->text(), "eins");
    EXPECT_LT(w.host()->timer()->interval(), SnackBarHost::kStandardDurationMs); // what was left of its time
    // Both messages moved in their order: the first one shows and the second waits behind it.
    EXPECT_EQ(w.host()->queued(), 1);
    EXPECT_TRUE(w.host()->isVisible());
    EXPECT_FALSE(open.host()->isShowing());
    w.host()->dismissCurrent();
    EXPECT_EQ(w.host()->textLabel()->text(), "zwei");
    EXPECT_EQ(w.host()->current().background.name(), "#4caf50");
}

TEST(SnackBarUtils, DownloadsMessageStaysAndOffersToOpenTheFolder)
{
    test::FakePlatform platform;
    // Makes the save dialog fail, which sends the export down the path that writes into Downloads.
    platform.filePicker->failSave = true;
    const QString home = test::freshDir("notice-home");
    QDir().mkpath(home + "/Downloads");
    // The environment belongs to the whole process, so the old value is kept and put back at the
    // end for later tests.
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home.toUtf8());
    const QString out = home + "/opened.txt";
    const QString script = home + "/opener.sh";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes to a temporary name and then renames it, so the wait below, which only
        // looks for the file's existence, cannot catch it half written. arg() fills in every %1.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(out).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    FileShareUtils::setOpenCommand(script);

    ShownWindow w;
    // Takes the name liste.pdf, so the export has to move on to liste_1.pdf. The temporary QFile
    // closes at the end of the statement and leaves an empty file.
    QFile(home + "/Downloads/liste.pdf").open(QIODevice::WriteOnly);
    EXPECT_TRUE(test::await(FileShareUtils::saveOrShare(w.screen, "pdf", "liste.pdf")));
    auto* host = w.host();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->textLabel()->text(),
        "Gespeichert in Downloads/liste_1.pdf, weil sich der Speichern-Dialog nicht öffnen ließ.");
    // A duration of 0 means no timer runs: the message stays until one of its buttons ends it.
    EXPECT_EQ(host->current().durationMs, 0);
    EXPECT_FALSE(host->timer()->isActive());
    EXPECT_TRUE(host->actionButton()->isVisible());
    EXPECT_EQ(host->actionButton()->text(), "Öffnen");
    EXPECT_TRUE(host->closeButton()->isVisible());

    host->actionButton()->click();
    EXPECT_FALSE(host->isShowing());
    EXPECT_TRUE(test::processEventsUntil([&] { return QFileInfo::exists(out); }, 10000));
    QFile opened(out);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(opened.readAll()), home + "/Downloads"); // the folder, not the file

    FileShareUtils::setOpenCommand({});
    qputenv("HOME", savedHome);
}
