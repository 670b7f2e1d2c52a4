#include "core/errors/app_exception.h"
#include "core/utils/url_launcher_utils.h"
#include "core/widgets/bulk_email_sender.h"
#include "core/widgets/snack_bar_host.h"
#include "fake_platform.h"
#include "test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace velun;

namespace {

struct Screen {
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    Screen()
    {
        widget->resize(400, 600);
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    }
    // Pumps events for up to 2 s until the dialog exists and returns null if it never appears, so
    // callers assert on the result before clicking.
    QDialog* dialog() const
    {
        test::processEventsUntil(
            [&] { return widget->findChild<QDialog*>(QStringLiteral("bulkEmailClipboardDialog")) != nullptr; }, 2000);
        return widget->findChild<QDialog*>(QStringLiteral("bulkEmailClipboardDialog"));
    }
    // Hosts that are not showing are skipped, so an empty list means that no message is on screen,
    // even if a host widget exists.
    QList<std::pair<QString, QColor>> messages() const
    {
        QList<std::pair<QString, QColor>> out;
        for (auto* host : widget->findChildren<SnackBarHost*>()) {
            if (host->isShowing())
                out.append({host->current().text, host->current().background});
        }
        return out;
    }
};

// The preference outlives the test that sets it; left at "semicolon" it would break the clipboard
// check in ADraftThatDoesNotOpenIsReported, which expects ", ". Resetting it in the destructor
// also covers a test that an ASSERT ends early.
struct SeparatorGuard {
    ~SeparatorGuard() { setEmailSeparatorPreference(std::nullopt); }
};

QPushButton* button(QWidget* root, const QString& text)
{
    for (auto* b : root->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Fully encoded text keeps escapes such as %40 visible, so the tests compare the link character by
// character.
QStringList launched(const test::RecordingUrlLauncher& l)
{
    QStringList out;
    for (const QUrl& u : l.launched)
        out.append(u.toString(QUrl::FullyEncoded));
    return out;
}

// 88 numbered addresses, the last one padded so that the group link with the subject
// "Info" has exactly 1800 characters; with `extra` more characters in the padding.
QStringList addressesForLength(int extra)
{
    QStringList list;
    for (int i = 0; i < 88; ++i)
        list.append(QStringLiteral("m%1@example.de").arg(i, 3, 10, QLatin1Char('0')));
    // "mailto:?subject=Info&bcc=" (25) + 88 * 17 + 87 * 3 = 1782.
    list.last().prepend(QString(18 + extra, u'x'));
    return list;
}

// Builds the expected link without the code under test, so an encoding slip there shows up as a
// difference.
QString handWrittenGroupLink(const QStringList& addresses)
{
    QStringList encoded;
    for (QString a : addresses)
        encoded.append(a.replace(QStringLiteral("@"), QStringLiteral("%40")));
    return QStringLiteral("mailto:?subject=Info&bcc=") + encoded.join(QStringLiteral("%2C"));
}

const QColor kGreen(0x4C, 0xAF, 0x50);
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kRed(0xF4, 0x43, 0x36);

} // namespace

TEST(SendBulkEmail, EmptyListOnlyWarns)
{
    test::FakePlatform platform;
    Screen screen;
    // A marker on the clipboard: finding it again at the end proves that the warning path did not
    // copy anything.
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    test::await(sendBulkEmail(screen.widget.get(), {}, QStringLiteral("Info")));
    EXPECT_EQ(screen.messages(), (QList<std::pair<QString, QColor>>{{"Keine Email-Adressen gefunden", kOrange}}));
    EXPECT_EQ(screen.widget->findChild<QDialog*>(), nullptr);
    EXPECT_TRUE(platform.urlLauncher->asked.isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("vorher"));
}

TEST(SendBulkEmail, ExactlyAtTheLimitGoesIntoBcc)
{
    test::FakePlatform platform;
    Screen screen;
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    const QStringList addresses = addressesForLength(0);
    const QString link = handWrittenGroupLink(addresses);
    // Guards the fixture itself: if the helper's arithmetic drifted, the test would no longer sit
    // on the border between the two routes.
    ASSERT_EQ(link.size(), 1800);
    test::await(sendBulkEmail(screen.widget.get(), addresses, QStringLiteral("Info")));
    EXPECT_EQ(launched(*platform.urlLauncher), QStringList{link});
    EXPECT_EQ(screen.widget->findChild<QDialog*>(), nullptr);
    EXPECT_TRUE(screen.messages().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("vorher"));
}

TEST(SendBulkEmail, OneMoreCharacterTakesTheClipboardRoute)
{
    SeparatorGuard guard;
    setEmailSeparatorPreference(QStringLiteral("semicolon"));
    test::FakePlatform platform;
    Screen screen;
    const QStringList addresses = addressesForLength(1);
    ASSERT_EQ(handWrittenGroupLink(addresses).size(), 1801);

    // "Abbrechen": no draft; the addresses stay on the clipboard.
    auto f = sendBulkEmail(screen.widget.get(), addresses, QStringLiteral("Info"));
    // Checked straight after the call, with no events processed in between, so the copy has to
    // happen before the dialog is answered.
    EXPECT_EQ(QApplication::clipboard()->text(), addresses.join(QStringLiteral("; ")));
    QDialog* d = screen.dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("88 Empfänger"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("text"))->text(),
              QStringLiteral("Die Empfängerliste ist zu lang, um sie direkt in den Entwurf zu übernehmen.\n\n"
                             "Alle 88 Adressen wurden in die Zwischenablage kopiert. Tippe im geöffneten Entwurf in "
                             "das BCC-Feld und füge sie dort ein (Einfügen / Paste)."));
    EXPECT_TRUE(button(d, QStringLiteral("Mail öffnen"))->isDefault());
    QTest::mouseClick(button(d, QStringLiteral("Abbrechen")), Qt::LeftButton);
    test::await(f);
    EXPECT_TRUE(platform.urlLauncher->asked.isEmpty());
    EXPECT_TRUE(screen.messages().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), addresses.join(QStringLiteral("; ")));

    // "Mail öffnen": a draft with subject and body but without BCC, then the hint.
    test::processEventsUntil([&] { return screen.widget->findChild<QDialog*>() == nullptr; }, 2000);
    // By now the cancelled dialog should be gone; dialog() searches by object name and could
    // otherwise return the old one.
    f = sendBulkEmail(screen.widget.get(), addresses, QStringLiteral("Info"), QStringLiteral("Hallo & tschüss"));
    d = screen.dialog();
    ASSERT_NE(d, nullptr);
    QTest::mouseClick(button(d, QStringLiteral("Mail öffnen")), Qt::LeftButton);
    test::await(f);
    // One entry, so the cancelled run launched nothing. In the body the "&" has to become %26, or
    // it would start a new link parameter, and "ü" becomes its two UTF-8 bytes, %C3%BC.
    EXPECT_EQ(launched(*platform.urlLauncher), QStringList{"mailto:?subject=Info&body=Hallo%20%26%20tsch%C3%BCss"});
    EXPECT_EQ(screen.messages(),
              (QList<std::pair<QString, QColor>>{{"Adressen kopiert – ins BCC-Feld einfügen", kGreen}}));
}

// No mail program for the link, or one that fails to open it: the screen says which, and on the
// clipboard route that the addresses are still there.
TEST(SendBulkEmail, ADraftThatDoesNotOpenIsReported)
{
    struct Case {
        const char* what;
        bool noHandler; // else a handler is named but opening fails
        bool clipboardRoute;
        const char* message;
    };
    const Case cases[] = {
        {"no handler, BCC", true, false, "E-Mail nicht möglich (kein E-Mail-Programm)."},
        {"opening fails, BCC", false, false,
         "E-Mail nicht möglich (das E-Mail-Programm konnte den Entwurf nicht öffnen)."},
        {"no handler, clipboard", true, true,
         "E-Mail nicht möglich (kein E-Mail-Programm). Die 88 Adressen sind noch in der Zwischenablage."},
        {"opening fails, clipboard", false, true,
         "E-Mail nicht möglich (das E-Mail-Programm konnte den Entwurf nicht öffnen). Die 88 Adressen sind noch in "
         "der Zwischenablage."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh platform for each case keeps a cleared handler list or a failing launch result
        // out of the next one, and lets the check on the asked links count this case alone.
        test::FakePlatform platform;
        if (c.noHandler)
            platform.urlLauncher->launchable.clear();
        else
            platform.urlLauncher->launchResult = false;
        Screen screen;
        QApplication::clipboard()->setText(QStringLiteral("vorher"));
        const QStringList addresses = c.clipboardRoute ? addressesForLength(1) : QStringList{QStringLiteral("a@x.de")};
        auto f = sendBulkEmail(screen.widget.get(), addresses, QStringLiteral("Info"));
        if (c.clipboardRoute) {
            QDialog* d = screen.dialog();
            ASSERT_NE(d, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
            QTest::mouseClick(button(d, QStringLiteral("Mail öffnen")), Qt::LeftButton);
        }
        test::await(f);
        EXPECT_EQ(platform.urlLauncher->asked.size(), 1);
        EXPECT_EQ(screen.messages(), (QList<std::pair<QString, QColor>>{{QString::fromUtf8(c.message), kRed}}));
        EXPECT_EQ(QApplication::clipboard()->text(),
                  c.clipboardRoute ? addresses.join(QStringLiteral(", ")) : QStringLiteral("vorher"));
    }
}

// Destroying the screen takes the open dialog with it as a child. The pending future must still
// finish, and without the launcher being asked, as nobody confirmed the draft.
TEST(SendBulkEmail, ScreenClosedWhileAsking)
{
    test::FakePlatform platform;
    auto screen = std::make_unique<Screen>();
    auto f = sendBulkEmail(screen->widget.get(), addressesForLength(1), QStringLiteral("Info"));
    ASSERT_NE(screen->dialog(), nullptr);
    screen.reset();
    // Waits 2 s at most, so a future that never finishes fails the next check.
    test::processEventsUntil([&] { return f.isFinished(); }, 2000);
    EXPECT_TRUE(f.isFinished());
    EXPECT_TRUE(platform.urlLauncher->asked.isEmpty());
}

namespace {

// Returns a future that already holds the exception rather than throwing from the call, so the
// error arrives where the result is read. launch() would succeed, which leaves canLaunch() as the
// single source of the failure.
class ThrowingLauncher : public UrlLauncher {
public:
    QFuture<bool> canLaunch(const QUrl&) override
    {
        return QtFuture::makeExceptionalFuture<bool>(std::make_exception_ptr(std::runtime_error("dbus weg")));
    }
    QFuture<bool> launch(const QUrl&, LaunchMode) override { return QtFuture::makeReadyFuture(true); }
};

} // namespace

TEST(SendBulkEmail, LauncherFailureIsShown)
{
    // The registry is a singleton, so it is emptied before the throwing launcher goes in and again
    // at the end, so that later tests do not find that launcher.
    PluginRegistry::instance().clear();
    PluginRegistry::instance().set<UrlLauncher>(std::make_shared<ThrowingLauncher>());
    Screen screen;
    test::await(sendBulkEmail(screen.widget.get(), {QStringLiteral("a@x.de")}, QStringLiteral("Info")));
    EXPECT_EQ(screen.messages(), (QList<std::pair<QString, QColor>>{{"Fehler: dbus weg", kRed}}));
    PluginRegistry::instance().clear();
}
