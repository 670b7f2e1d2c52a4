#include "core/platform/plugin_registry.h"
#include "core/utils/url_launcher_utils.h"
#include "member_fixtures.h"
#include "plugins/desktop_url_launcher.h"
#include "presentation/communication/group_email_screen.h"
#include "presentation/member/member_card_screen.h"
#include "presentation/member/widgets/contact_button.h"
#include "screen_harness.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

using namespace velun;
using test::ScreenHarness;

namespace {

// The desktop's helpers as stand-ins, alone on PATH: `xdg-mime` names a program for every
// scheme, names none, or hangs; `xdg-open` writes down the link and succeeds, fails, or hangs.
// Without a script the helper is missing. A hanging helper writes down its process id first,
// so that what is left of it is ended with the test.
class StandInOpeners {
public:
    enum class Mime { missing, names, namesNone, hangs };
    enum class Open { missing, opens, fails, hangs };

    StandInOpeners(Mime mime, Open open)
        : path_(qgetenv("PATH")), browser_(qgetenv("BROWSER"))
    {
        switch (mime) {
        case Mime::missing: break;
        case Mime::names: script("xdg-mime", "echo handler.desktop"); break;
        case Mime::namesNone: script("xdg-mime", "exit 1"); break;
        case Mime::hangs: script("xdg-mime", hang("xdg-mime")); break;
        }
        switch (open) {
        case Open::missing: break;
        case Open::opens: script("xdg-open", "printf '%s\\n' \"$1\" >> " + dir_.filePath("opened").toUtf8()); break;
        case Open::fails:
            script("xdg-open", "printf '%s\\n' \"$1\" >> " + dir_.filePath("opened").toUtf8() + "; exit 1");
            break;
        case Open::hangs: script("xdg-open", hang("xdg-open")); break;
        }
        qputenv("PATH", dir_.path().toUtf8());
        qunsetenv("BROWSER");
        PluginRegistry::instance().set<UrlLauncher>(std::make_shared<DesktopUrlLauncher>());
    }

    ~StandInOpeners()
    {
        for (const char* helper : {"xdg-mime", "xdg-open"}) {
            QFile pid(dir_.filePath(QString::fromLatin1(helper) + ".pid"));
            if (pid.open(QIODevice::ReadOnly))
                ::kill(pid.readAll().trimmed().toInt(), SIGKILL);
        }
        qputenv("PATH", path_);
        if (!browser_.isEmpty())
            qputenv("BROWSER", browser_);
        PluginRegistry::instance().clear();
    }

    // The links the stand-in opener was given.
    QStringList opened() const
    {
        QFile f(dir_.filePath("opened"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QByteArray hang(const char* helper) const
    {
        return "echo $$ > " + dir_.filePath(QString::fromLatin1(helper) + ".pid").toUtf8() + "; exec /bin/sleep 600";
    }

    void script(const char* name, const QByteArray& body)
    {
        QFile f(dir_.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir dir_;
    QByteArray path_;
    QByteArray browser_;
};

// The longest time the event loop went without turning while `f` ran.
class Stall {
public:
    Stall()
    {
        clock_.start();
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.restart());
        });
        tick_.start(20);
    }
    qint64 longest() const { return longest_; }

private:
    QTimer tick_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

MemberData ada()
{
    MemberData m;
    m.memberId = QStringLiteral("4711");
    m.firstName = QStringLiteral("Ada");
    m.lastName = QStringLiteral("Berg");
    m.dataMode = QStringLiteral("og");
    m.isActive = true;
    m.isInExitProcess = false;
    m.importedAt = QDateTime::currentDateTime();
    m.emailPrivate = QStringLiteral("ada@privat.example");
    m.mobilePrivate = QStringLiteral("0170 333");
    return m;
}

ContactButton* contact(MemberCardScreen* card, const QString& name)
{
    for (ContactButton* b : card->contactButtons()) {
        if (b->toolTip() == name)
            return b;
    }
    return nullptr;
}

struct Screens {
    ScreenHarness h;
    MemberCardScreen* card = nullptr;
    GroupEmailScreen* group = nullptr;

    explicit Screens(const QString& name) : h(name)
    {
        test::insertMembers(*h.database(), {test::memberRow("4711", "Ada", "Berg", [](MembersCompanion& m) {
                                               m.emailPrivate = QStringLiteral("ada@privat.example");
                                               m.mobilePrivate = QStringLiteral("0170 333");
                                           })});
        test::await(h.database()->getSettings());
        group = h.push(new GroupEmailScreen(h.container()));
        test::processEventsUntil([&] { return group->stateName() == u"list"; });
        card = h.push(new MemberCardScreen(h.container(), ada()));
        ScreenHarness::settle();
    }
};

const QString mailNotOpened = QStringLiteral("E-Mail nicht möglich (kein E-Mail-Programm).");
const QString cardMailNotOpened = mailNotOpened + QStringLiteral(" Adresse: ada@privat.example");
const QString mailFailed = QStringLiteral("E-Mail nicht möglich (das E-Mail-Programm konnte den Entwurf nicht öffnen).");
const QString cardMailFailed = mailFailed + QStringLiteral(" Adresse: ada@privat.example");
const QString messageNotOpened = QStringLiteral("Nachricht nicht möglich (kein Nachrichten-Programm). Nummer: 0170 333");

} // namespace

// An opener that fails, or none at all: the member's "E-Mail" and "Nachricht" and the group's
// "Email" say that no program took the link; where a mail program is named and fails, they say
// that it failed.
TEST(DesktopUrlLauncher, ALinkNoProgramTookIsSaid)
{
    using Mime = StandInOpeners::Mime;
    using Open = StandInOpeners::Open;
    struct Case {
        const char* what;
        Mime mime;
        Open open;
        QStringList tried; // the links the opener was given, each from its start
        bool mailFails = false; // a mail program is named, and opening fails
    };
    const Case cases[] = {
        {"an opener that fails", Mime::names, Open::fails,
            {"mailto:ada@privat.example", "whatsapp://send?phone=0170333", "https://wa.me/0170333", "mailto:?"}, true},
        {"no opener and no handler", Mime::missing, Open::missing, {}},
        {"handlers named by none", Mime::namesNone, Open::fails, {"https://wa.me/0170333"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInOpeners openers(c.mime, c.open);
        Screens s(QStringLiteral("launcher-fails"));
        ContactButton* mail = contact(s.card, QStringLiteral("E-Mail"));
        ContactButton* message = contact(s.card, QStringLiteral("Nachricht"));
        ASSERT_TRUE(mail && message);
        QTest::mouseClick(mail, Qt::LeftButton);
        EXPECT_TRUE(s.h.waitForMessage(c.mailFails ? cardMailFailed : cardMailNotOpened))
            << s.h.messages().join(u'\n').toStdString();
        QTest::mouseClick(message, Qt::LeftButton);
        EXPECT_TRUE(s.h.waitForMessage(messageNotOpened)) << s.h.messages().join(u'\n').toStdString();
        s.h.navigator()->pop();
        ScreenHarness::settle();
        QTest::mouseClick(s.group->emailButton(), Qt::LeftButton);
        EXPECT_TRUE(s.h.waitForMessage(c.mailFails ? mailFailed : mailNotOpened))
            << s.h.messages().join(u'\n').toStdString();
        // The desktop's opener itself was asked, and its failure heard.
        const QStringList opened = openers.opened();
        ASSERT_EQ(opened.size(), c.tried.size()) << opened.join(u'\n').toStdString();
        for (int i = 0; i < opened.size(); ++i)
            EXPECT_TRUE(opened[i].startsWith(c.tried[i])) << opened[i].toStdString();
    }
}

// A helper that hangs freezes nothing: the window keeps turning while the launcher waits for it.
// A hanging query for the mail program leaves the opener to try, which opens the draft; an
// opener that hangs is taken at its word.
TEST(DesktopUrlLauncher, AHangingHelperFreezesNothing)
{
    using Mime = StandInOpeners::Mime;
    using Open = StandInOpeners::Open;
    {
        StandInOpeners openers(Mime::hangs, Open::opens);
        Screens s(QStringLiteral("launcher-mime-hangs"));
        ContactButton* mail = contact(s.card, QStringLiteral("E-Mail"));
        ASSERT_NE(mail, nullptr);
        Stall stall;
        QTest::mouseClick(mail, Qt::LeftButton);
        ASSERT_TRUE(test::processEventsUntil([&] { return !openers.opened().isEmpty(); }, 30000));
        EXPECT_TRUE(openers.opened().first().startsWith("mailto:ada@privat.example")) << openers.opened().first().toStdString();
        EXPECT_LT(stall.longest(), 500);
        ScreenHarness::settle();
        EXPECT_FALSE(s.h.messages().contains(cardMailNotOpened));
    }
    {
        StandInOpeners openers(Mime::names, Open::hangs);
        Screens s(QStringLiteral("launcher-open-hangs"));
        Stall stall;
        const QFuture<bool> sent = UrlLauncherUtils::sendEmail(QStringLiteral("ada@privat.example"));
        ASSERT_TRUE(test::processEventsUntil([&] { return sent.isFinished(); }, 30000));
        EXPECT_TRUE(sent.result());
        EXPECT_LT(stall.longest(), 500);
    }
}
