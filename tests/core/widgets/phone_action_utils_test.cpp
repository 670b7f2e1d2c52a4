/*
 * Follows a call or message from the number fields of a contact to the link that is launched.
 * Blank fields and repeated numbers drop out first; one remaining number is used at once, several
 * open a chooser. The work is asynchronous: each action returns a future, and a test either awaits
 * it or first answers the chooser. Launched links are recorded by the fake platform, while
 * failures appear as messages on the screen.
 */
#include "core/errors/app_exception.h"
#include "core/widgets/number_choice_dialog.h"
#include "core/widgets/phone_action_utils.h"
#include "core/widgets/snack_bar_host.h"
#include "fake_platform.h"
#include "test_support.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace velun;

namespace {

// Shown parent for choosers and messages. Destroying it takes the open chooser along, which one
// test uses on purpose.
struct Screen {
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    Screen()
    {
        widget->resize(400, 600);
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    }
    // Waits up to two seconds, since the chooser need not be there when the action returns. Gives
    // null if none appears, so callers assert on it.
    NumberChoiceDialog* chooser() const
    {
        test::processEventsUntil([&] { return widget->findChild<NumberChoiceDialog*>() != nullptr; }, 2000);
        return widget->findChild<NumberChoiceDialog*>();
    }
    // Every message shown or waiting, in order.
    QStringList messages() const
    {
        QStringList out;
        for (auto* host : widget->findChildren<SnackBarHost*>()) {
            // Takes the current text of each host that is showing; a hidden host adds nothing.
            if (host->isShowing())
                out.append(host->current().text);
        }
        return out;
    }
};

QStringList entries(NumberChoiceDialog* d)
{
    QStringList out;
    auto* list = d->findChild<QListWidget*>(QStringLiteral("numbers"));
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

// Picks a number by a click on its row. It returns nothing because ASSERT and FAIL can only be
// used in void functions.
void choose(NumberChoiceDialog* d, const QString& number)
{
    auto* list = d->findChild<QListWidget*>(QStringLiteral("numbers"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == number) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
            return;
        }
    }
    FAIL() << number.toStdString();
}

// Fully encoded, so a space in a message text shows up as %20 and the comparison sees the link as
// it goes out.
QStringList launched(const test::RecordingUrlLauncher& l)
{
    QStringList out;
    for (const QUrl& u : l.launched)
        out.append(u.toString(QUrl::FullyEncoded));
    return out;
}

using Fields = QList<std::optional<QString>>;

} // namespace

TEST(PhoneActionUtils, NoNumberDoesNothing)
{
    test::FakePlatform platform;
    Screen screen;
    // A missing, a blank and an empty field all count as no number.
    auto f = PhoneActionUtils::call(screen.widget.get(), Fields{std::nullopt, QStringLiteral("  "), QStringLiteral("")});
    test::await(f);
    EXPECT_EQ(screen.widget->findChild<NumberChoiceDialog*>(), nullptr);
    EXPECT_TRUE(platform.urlLauncher->asked.isEmpty());
    EXPECT_TRUE(screen.messages().isEmpty());
}

TEST(PhoneActionUtils, OneNumberCallsWithoutAsking)
{
    test::FakePlatform platform;
    Screen screen;
    // The mobile field repeats the phone number: still one number.
    test::await(PhoneActionUtils::call(screen.widget.get(),
                                       Fields{QStringLiteral("+49 (30) 12-34"), QStringLiteral("+49 (30) 12-34")}));
    EXPECT_EQ(screen.widget->findChild<NumberChoiceDialog*>(), nullptr);
    // Spaces, brackets and the dash are dropped for dialling, the leading plus stays.
    EXPECT_EQ(launched(*platform.urlLauncher), QStringList{"tel:+49301234"});
    EXPECT_TRUE(screen.messages().isEmpty());
}

TEST(PhoneActionUtils, SeveralNumbersAreOfferedOnce)
{
    test::FakePlatform platform;
    Screen screen;
    // The third field holds two numbers split at the slash. Together the fields give 030 1234,
    // 0171 5556667 and 030 1234 again; the repeat is dropped and the first occurrence sets the
    // order.
    auto f = PhoneActionUtils::call(screen.widget.get(), Fields{QStringLiteral("030 1234"), std::nullopt,
                                                                QStringLiteral("0171 5556667 / 030 1234")});
    NumberChoiceDialog* d = screen.chooser();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Nummer anrufen"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Nummer anrufen"));
    EXPECT_EQ(entries(d), (QStringList{"030 1234", "0171 5556667"}));
    choose(d, QStringLiteral("0171 5556667"));
    test::await(f);
    EXPECT_EQ(launched(*platform.urlLauncher), QStringList{"tel:01715556667"});
    EXPECT_TRUE(screen.messages().isEmpty());
}

TEST(PhoneActionUtils, DismissingTheChoiceDoesNothing)
{
    test::FakePlatform platform;
    Screen screen;
    // Two different numbers are needed, as a single one would be used without a chooser.
    auto f = PhoneActionUtils::message(screen.widget.get(), Fields{QStringLiteral("030 1"), QStringLiteral("0171 2")},
                                       QStringLiteral("whatsapp"), QStringLiteral("Hallo"));
    NumberChoiceDialog* d = screen.chooser();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Nummer für Nachricht"));
    QTest::keyClick(d, Qt::Key_Escape);
    test::await(f);
    EXPECT_TRUE(platform.urlLauncher->asked.isEmpty());
    EXPECT_TRUE(screen.messages().isEmpty());
}

TEST(PhoneActionUtils, ScreenClosedWhileChoosing)
{
    test::FakePlatform platform;
    // Held by pointer so that the screen can be destroyed in the middle of the test.
    auto screen = std::make_unique<Screen>();
    auto f = PhoneActionUtils::call(screen->widget.get(), Fields{QStringLiteral("030 1"), QStringLiteral("0171 2")});
    ASSERT_NE(screen->chooser(), nullptr);
    // The action is still waiting for a choice. Its future must finish all the same, without a
    // launch and without using the deleted widget.
    screen.reset();
    test::processEventsUntil([&] { return f.isFinished(); }, 2000);
    EXPECT_TRUE(f.isFinished());
    EXPECT_TRUE(platform.urlLauncher->asked.isEmpty());
}

TEST(PhoneActionUtils, FailedCallShowsTheNumberAsWritten)
{
    test::FakePlatform platform;
    // With its scheme taken out, the fake reports that tel links can't be opened.
    platform.urlLauncher->launchable.remove(QStringLiteral("tel"));
    Screen screen;
    test::await(PhoneActionUtils::call(screen.widget.get(), Fields{QStringLiteral("030 12-34")}));
    EXPECT_TRUE(platform.urlLauncher->launched.isEmpty());
    // The user reads 030 12-34 as it was entered, not the dialled form 0301234, and can copy it by
    // hand.
    EXPECT_EQ(screen.messages(), QStringList{"Anruf nicht möglich (kein Telefon-Programm). Nummer: 030 12-34"});

    // A messenger that is not installed falls back to its web link and reports nothing.
    Screen other;
    test::await(PhoneActionUtils::message(other.widget.get(), Fields{QStringLiteral("0171 2")},
                                          QStringLiteral("telegram"), QStringLiteral("Hallo Du")));
    EXPECT_EQ(launched(*platform.urlLauncher), QStringList{"https://t.me/01712?text=Hallo%20Du"});
    EXPECT_TRUE(other.messages().isEmpty());
}

TEST(PhoneActionUtils, MessageAndWhatsAppUseTheChosenNumber)
{
    test::FakePlatform platform;
    platform.urlLauncher->launchable.insert(QStringLiteral("whatsapp"));
    platform.urlLauncher->launchable.insert(QStringLiteral("sgnl"));
    Screen screen;
    // Both actions get the same fields, so the differing links come from the choice made each
    // time.
    const Fields fields{QStringLiteral("030 1"), QStringLiteral("+49 171 2")};

    auto f = PhoneActionUtils::whatsApp(screen.widget.get(), fields, QStringLiteral("Alles Gute!"));
    NumberChoiceDialog* d = screen.chooser();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Nummer für WhatsApp"));
    choose(d, QStringLiteral("+49 171 2"));
    test::await(f);

    // The first chooser is still around for a moment after its click. Without this wait chooser()
    // could return the old one instead of the new.
    test::processEventsUntil([&] { return screen.widget->findChild<NumberChoiceDialog*>() == nullptr; }, 2000);
    f = PhoneActionUtils::message(screen.widget.get(), fields, QStringLiteral("signal"), QStringLiteral("weg"));
    d = screen.chooser();
    ASSERT_NE(d, nullptr);
    choose(d, QStringLiteral("030 1"));
    test::await(f);
    // The recorder keeps both launches in order: +49 171 2 becomes +491712 with the encoded text,
    // 030 1 becomes 0301 in a link that carries no text.
    EXPECT_EQ(launched(*platform.urlLauncher),
              (QStringList{"whatsapp://send?phone=+491712&text=Alles%20Gute!", "sgnl://signal.me/#p/0301"}));
}

namespace {

// Fails in the question whether a link can be opened, through the future and not by a direct
// throw. Launching would succeed, so an error message can only stem from that question.
class ThrowingLauncher : public UrlLauncher {
public:
    QFuture<bool> canLaunch(const QUrl&) override
    {
        return QtFuture::makeExceptionalFuture<bool>(
            std::make_exception_ptr(AppException(QStringLiteral("Kein Zugriff auf die Links"))));
    }
    QFuture<bool> launch(const QUrl&, LaunchMode) override { return QtFuture::makeReadyFuture(true); }
};

} // namespace

TEST(PhoneActionUtils, LauncherFailureIsShown)
{
    // The registry is shared by the whole process: it is emptied first so that just this launcher
    // is found, and again at the end so that later tests don't get it.
    PluginRegistry::instance().clear();
    PluginRegistry::instance().set<UrlLauncher>(std::make_shared<ThrowingLauncher>());
    Screen screen;
    test::await(PhoneActionUtils::call(screen.widget.get(), Fields{QStringLiteral("030 1")}));
    EXPECT_EQ(screen.messages(), QStringList{"Fehler: Kein Zugriff auf die Links"});
    PluginRegistry::instance().clear();
}
