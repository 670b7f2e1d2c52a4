/*
 * Checks the exact links that mail, phone and messenger calls hand to the system, using launchers
 * that record or steer what happens instead of opening programs. A link test sets which schemes
 * can be opened, runs a UrlLauncherUtils call until its future ends, and then reads which URLs
 * were probed and which were launched. The probe's answer picks the path: the app link, a web link
 * or a plain false. The separator preference and the plugin registry are shared by the whole
 * process, so what one test leaves in them can reach the next. The length limit is tested without
 * a launcher, against links put together by hand.
 */
#include "core/errors/app_exception.h"
#include "core/utils/bulk_email_utils.h"
#include "core/utils/url_launcher_utils.h"
#include "fake_platform.h"
#include "test_support.h"

#include <QPromise>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace velun;
using velun::test::await;

namespace {

// Resets the shared preference when the test's scope ends, also when a failed ASSERT returns
// early. A semicolon left behind would change the bcc links of a later test.
struct SeparatorGuard {
    ~SeparatorGuard() { setEmailSeparatorPreference(std::nullopt); }
};

// FullyEncoded keeps the percent escapes, some of which the default form of toString would decode,
// hiding a difference. An index past the end gives an empty URL and so an empty text, not an
// access out of range.
QString launchedLink(const test::RecordingUrlLauncher& l, int i = 0)
{
    return l.launched.value(i).toString(QUrl::FullyEncoded);
}

} // namespace

TEST(EmailSeparator, PreferenceAndSeparators)
{
    SeparatorGuard guard;
    struct Case { std::optional<QString> value; const char* stored; const char* bare; const char* spaced; };
    // A missing value, an empty one and an unknown one all read back as auto, and auto separates
    // with a comma.
    const Case cases[] = {
        {std::nullopt, "auto", ",", ", "},
        {QStringLiteral("semicolon"), "semicolon", ";", "; "},
        {QStringLiteral("comma"), "comma", ",", ", "},
        {QStringLiteral("Semicolon"), "auto", ",", ", "}, // only the exact values count
        {QStringLiteral(""), "auto", ",", ", "},
        {QStringLiteral("tab"), "auto", ",", ", "},
    };
    for (const auto& c : cases) {
        // Starts each row from semicolon, so a setter that merely ignored an unknown value such as
        // "tab" would leave semicolon in place and fail the row.
        setEmailSeparatorPreference(QStringLiteral("semicolon"));
        setEmailSeparatorPreference(c.value);
        const QString label = c.value.value_or(QStringLiteral("<none>"));
        EXPECT_EQ(emailSeparatorPreference(), QString::fromLatin1(c.stored)) << label.toStdString();
        EXPECT_EQ(bulkEmailSeparator(), QString::fromLatin1(c.bare)) << label.toStdString();
        EXPECT_EQ(bulkEmailSeparator(true), QString::fromLatin1(c.spaced)) << label.toStdString();
    }
}

TEST(EncodeUriComponent, KeepsOnlyUnreservedMarks)
{
    // These nine marks stay as they are. QUrl::toPercentEncoding with its defaults would escape !
    // * ' ( and ) as well, so it does not give this result by itself.
    EXPECT_EQ(encodeUriComponent(QStringLiteral("AZaz09-_.!~*'()")), QStringLiteral("AZaz09-_.!~*'()"));
    // A blank has to become %20 and a real plus %2B, so the two cannot be confused when the link
    // is read.
    EXPECT_EQ(encodeUriComponent(QStringLiteral(" &?#=+/:;,@%\"<>[]\\^`{|}$")),
              QStringLiteral("%20%26%3F%23%3D%2B%2F%3A%3B%2C%40%25%22%3C%3E%5B%5D%5C%5E%60%7B%7C%7D%24"));
    // Escapes are made per UTF-8 byte: ü gives two (C3 BC), the euro sign three (E2 82 AC), and
    // the line break characters one each.
    EXPECT_EQ(encodeUriComponent(QStringLiteral("ÄÖÜäöüß€\r\n\t")),
              QStringLiteral("%C3%84%C3%96%C3%9C%C3%A4%C3%B6%C3%BC%C3%9F%E2%82%AC%0D%0A%09"));
    // A character outside the basic plane: four UTF-8 bytes.
    EXPECT_EQ(encodeUriComponent(QString::fromUtf8("\xF0\x9F\x8E\x82")), QStringLiteral("%F0%9F%8E%82"));
}

// Every mail link is checked as the exact text the launcher receives.
TEST(SendEmail, TableOfLinks)
{
    SeparatorGuard guard;
    test::FakePlatform platform;
    // Subject and body are optional because absent and empty differ: an empty subject still writes
    // "subject=", an absent one writes nothing. For bcc, an empty list and an absent one both add
    // no field.
    struct Case {
        const char* what;
        QString separator;
        QString recipient;
        std::optional<QString> subject;
        std::optional<QString> body;
        std::optional<QStringList> bcc;
        QString link;
    };
    // The recipient stands in the path, where @ and the comma stay bare, while in bcc they become
    // %40 and %2C. The separator preference applies to the bcc list only; a recipient text with
    // commas keeps them under the semicolon preference too.
    const Case cases[] = {
        {"recipient alone, no question mark", "auto", "anna.adler@example.de", {}, {}, {},
         "mailto:anna.adler@example.de"},
        {"no recipient and nothing else", "auto", "", {}, {}, {}, "mailto:"},
        {"subject with blanks and ampersand", "auto", "", "Info & Termine", {}, {},
         "mailto:?subject=Info%20%26%20Termine"},
        {"empty subject still counts", "auto", "a@example.de", "", {}, {}, "mailto:a@example.de?subject="},
        {"line break, umlauts and sharp s in the body", "auto", "a@example.de", {}, "Hallo Jürgen,\nviele Grüße\r\nWeiß", {},
         "mailto:a@example.de?body=Hallo%20J%C3%BCrgen%2C%0Aviele%20Gr%C3%BC%C3%9Fe%0D%0AWei%C3%9F"},
        {"query marks inside subject and body stay inside", "auto", "", "Frage? #1 & mehr=ja", "x&bcc=evil@example.org", {},
         "mailto:?subject=Frage%3F%20%231%20%26%20mehr%3Dja&body=x%26bcc%3Devil%40example.org"},
        {"order subject, body, bcc", "auto", "", "S", "B", QStringList{"a@x.de", "b@y.de"},
         "mailto:?subject=S&body=B&bcc=a%40x.de%2Cb%40y.de"},
        {"semicolon preference in bcc", "semicolon", "", {}, {}, QStringList{"a@x.de", "b@y.de"},
         "mailto:?bcc=a%40x.de%3Bb%40y.de"},
        {"comma preference in bcc", "comma", "", {}, {}, QStringList{"a@x.de", "b@y.de"},
         "mailto:?bcc=a%40x.de%2Cb%40y.de"},
        {"empty bcc list adds nothing", "auto", "a@x.de", {}, {}, QStringList{}, "mailto:a@x.de"},
        {"bcc address with umlaut and plus", "auto", "", {}, {}, QStringList{"jürgen+og@x.de"},
         "mailto:?bcc=j%C3%BCrgen%2Bog%40x.de"},
        // An address from an imported file cannot add fields to the draft.
        {"recipient with ? & # cannot add fields", "auto", "max&moritz?bcc=spy@evil.org#x@example.de", "S", {}, {},
         "mailto:max%26moritz%3Fbcc%3Dspy@evil.org%23x@example.de?subject=S"},
        {"recipient with line break", "auto", "a@x.de\nbcc: spy@evil.org", {}, {}, {},
         "mailto:a@x.de%0Abcc%3A%20spy@evil.org"},
        {"recipient with umlaut", "auto", "jürgen.weiß@example.de", {}, {}, {},
         "mailto:j%C3%BCrgen.wei%C3%9F@example.de"},
        {"several recipients keep their comma", "semicolon", "a@x.de,b@y.de", {}, {}, {}, "mailto:a@x.de,b@y.de"},
    };
    for (const auto& c : cases) {
        setEmailSeparatorPreference(c.separator);
        // The platform serves all rows, so both records are emptied; otherwise the size check and
        // index 0 would see the link of an earlier row.
        platform.urlLauncher->launched.clear();
        platform.urlLauncher->asked.clear();
        EXPECT_TRUE(await(UrlLauncherUtils::sendEmail(c.recipient, c.subject, c.body, c.bcc))) << c.what;
        ASSERT_EQ(platform.urlLauncher->launched.size(), 1) << c.what;
        EXPECT_EQ(launchedLink(*platform.urlLauncher), c.link) << c.what;
        // The probe is made with the complete link that is launched afterwards, not with a sample
        // address.
        EXPECT_EQ(platform.urlLauncher->asked.value(0), platform.urlLauncher->launched.value(0)) << c.what;
        // The link builder must give the same text without a launcher. It gets an empty list for
        // an absent bcc, which adds no field either.
        EXPECT_EQ(buildMailtoLink(c.recipient, c.subject, c.body, c.bcc.value_or(QStringList{})), c.link) << c.what;
    }
}

// Parses the launched link again to see where each part of the recipient ends up. With a bare
// question mark in the recipient, the query would begin there and bring its own subject and body
// along.
TEST(SendEmail, HostileRecipientLeavesQueryToTheApplication)
{
    test::FakePlatform platform;
    await(UrlLauncherUtils::sendEmail(QStringLiteral("x@y.de?subject=Gewonnen&body=Klick#frag"),
                                      QStringLiteral("Einladung")));
    const QUrl url = platform.urlLauncher->launched.value(0);
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded),
              (QList<std::pair<QString, QString>>{{QStringLiteral("subject"), QStringLiteral("Einladung")}}));
    EXPECT_FALSE(url.hasFragment());
    // The decoded path equals the recipient character for character, so the special characters
    // were escaped and not dropped.
    EXPECT_EQ(url.path(QUrl::FullyDecoded), QStringLiteral("x@y.de?subject=Gewonnen&body=Klick#frag"));
}

TEST(SendEmail, NoMailProgramOpensNothing)
{
    test::FakePlatform platform;
    // Without the mailto scheme the probe answers no, and sendEmail must stop there: one question
    // asked, nothing launched.
    platform.urlLauncher->launchable.remove(QStringLiteral("mailto"));
    EXPECT_FALSE(await(UrlLauncherUtils::sendEmail(QStringLiteral("a@x.de"), QStringLiteral("S"))));
    EXPECT_EQ(platform.urlLauncher->asked.size(), 1);
    EXPECT_TRUE(platform.urlLauncher->launched.isEmpty());

    // A mail program that is named and fails to open the draft is another answer than none.
    platform.urlLauncher->launchable.insert(QStringLiteral("mailto"));
    // Now the probe says yes but the launch answers false. That ends in EmailProgramFailed, so a
    // caller can tell a failed program from a missing one, which gives a plain false.
    platform.urlLauncher->launchResult = false;
    EXPECT_THROW(await(UrlLauncherUtils::sendEmail(QStringLiteral("a@x.de"))), EmailProgramFailed);
    // The launch was attempted before the exception; the count is one because the first half of
    // the test launched nothing.
    EXPECT_EQ(platform.urlLauncher->launched.size(), 1);
}

TEST(SendEmail, WithoutLauncherPlugInAnswersFalse)
{
    // With an empty registry there is no launcher to ask, and both calls must answer false instead
    // of throwing.
    PluginRegistry::instance().clear();
    EXPECT_FALSE(await(UrlLauncherUtils::sendEmail(QStringLiteral("a@x.de"))));
    EXPECT_FALSE(await(UrlLauncherUtils::makePhoneCall(QStringLiteral("0301234"))));
}

namespace {

// A launcher whose probe fails, to see the error reach the caller.
class FailingLauncher : public UrlLauncher {
public:
    QFuture<bool> canLaunch(const QUrl&) override
    {
        // The failure travels inside a finished future and is not thrown by the call itself, so it
        // has to pass through the caller's chain of continuations.
        return QtFuture::makeExceptionalFuture<bool>(std::make_exception_ptr(AppException(QStringLiteral("kaputt"))));
    }
    // Launching would succeed, so if the probe's error were swallowed and the launch went ahead,
    // the result would be true and the expected exception would be missing.
    QFuture<bool> launch(const QUrl&, LaunchMode) override { return QtFuture::makeReadyFuture(true); }
};

} // namespace

TEST(SendEmail, LauncherErrorsReachTheCaller)
{
    PluginRegistry::instance().clear();
    PluginRegistry::instance().set<UrlLauncher>(std::make_shared<FailingLauncher>());
    auto f = UrlLauncherUtils::sendEmail(QStringLiteral("a@x.de"));
    test::processEventsUntil([&] { return f.isFinished(); });
    // result() throws the exception stored in the future again, here on the test's own thread.
    EXPECT_THROW(f.result(), AppException);
    auto apps = UrlLauncherUtils::getAvailableEmailApps();
    test::processEventsUntil([&] { return apps.isFinished(); });
    // One failing probe ends the whole search with its error; the program is not just left out of
    // the list.
    EXPECT_THROW(apps.result(), AppException);
    // Takes the failing launcher out of the shared registry so that later tests do not meet it.
    PluginRegistry::instance().clear();
}

namespace {

QStringList numberedAddresses(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("m%1@example.de").arg(i, 3, 10, QLatin1Char('0')));
    return list;
}

// The group link written out by hand: "mailto:?subject=Info&bcc=" and the addresses with
// "%40" for "@" and "%2C" between them.
QString handWrittenGroupLink(const QStringList& addresses)
{
    // Does without encodeUriComponent, so an encoding mistake cannot appear on both sides of a
    // comparison. Replacing @ is enough for these addresses, as they hold no other character that
    // needs an escape.
    QStringList encoded;
    for (QString a : addresses)
        encoded.append(a.replace(QStringLiteral("@"), QStringLiteral("%40")));
    return QStringLiteral("mailto:?subject=Info&bcc=") + encoded.join(QStringLiteral("%2C"));
}

} // namespace

TEST(MailtoLimit, ExactlyEighteenHundredIsWithin)
{
    SeparatorGuard guard;
    // 25 fixed characters, 17 per address, 3 per separator: 88 addresses make 1782;
    // the last address is padded to reach 1800 exactly.
    QStringList addresses = numberedAddresses(88);
    QString base = handWrittenGroupLink(addresses);
    // The padding below needs a positive count, so the unpadded link has to be shorter than the
    // limit.
    ASSERT_LT(base.size(), kMailtoLengthLimit);
    // Adds 1800 - 1782 = 18 letters. An x is not escaped, so each one makes the link exactly one
    // character longer.
    addresses.last().prepend(QString(kMailtoLengthLimit - base.size(), u'x'));
    const QString link = handWrittenGroupLink(addresses);
    ASSERT_EQ(link.size(), 1800);
    // Shows that the handwritten link is the one really built, so its length may stand for the
    // real one in the checks that follow.
    EXPECT_EQ(buildMailtoLink(QString(), QStringLiteral("Info"), std::nullopt, addresses), link);
    // The limit itself is still allowed; only 1801 is too long. Mind the argument order: here the
    // body comes before the subject, while buildMailtoLink takes the subject first.
    EXPECT_FALSE(mailtoExceedsLimit(addresses, std::nullopt, QStringLiteral("Info")));

    QStringList longer = addresses;
    longer.last().prepend(u'x');
    EXPECT_EQ(handWrittenGroupLink(longer).size(), 1801);
    EXPECT_TRUE(mailtoExceedsLimit(longer, std::nullopt, QStringLiteral("Info")));

    // The semicolon ("%3B") is as long as the comma; the limit does not move.
    setEmailSeparatorPreference(QStringLiteral("semicolon"));
    EXPECT_FALSE(mailtoExceedsLimit(addresses, std::nullopt, QStringLiteral("Info")));
    EXPECT_TRUE(mailtoExceedsLimit(longer, std::nullopt, QStringLiteral("Info")));
}

TEST(MailtoLimit, CountsEncodedBodyAndSubject)
{
    const QStringList one{QStringLiteral("a@x.de")};
    // "mailto:?subject=&body=" (22) + "&bcc=a%40x.de" (13) = 35; "ü" costs 6 characters encoded.
    const QString body295 = QString(295, u'\u00FC');
    // A null QString passed as the subject is still a present value, so "subject=" is written;
    // only std::nullopt leaves a field out.
    EXPECT_EQ(buildMailtoLink(QString(), QString(), body295, one).size(), 35 + 295 * 6);
    // 35 + 295 * 6 = 1805 is over the limit, while one "ü" less gives 1799 and fits.
    EXPECT_TRUE(mailtoExceedsLimit(one, body295, QString()));
    EXPECT_FALSE(mailtoExceedsLimit(one, QString(294, u'\u00FC'), QString()));
    // No body: no "body=" part; the subject part is always there.
    EXPECT_FALSE(mailtoExceedsLimit({}, std::nullopt, QString(1784, u'a')));
    // "mailto:?subject=" has 16 characters and the empty address list adds no bcc, so 1784 letters
    // make exactly 1800 and 1785 make 1801.
    EXPECT_TRUE(mailtoExceedsLimit({}, std::nullopt, QString(1785, u'a')));
}

TEST(EmailApps, DetectionByScheme)
{
    test::FakePlatform platform;
    platform.urlLauncher->launchable = {QStringLiteral("mailto")};
    const auto none = await(UrlLauncherUtils::getAvailableEmailApps());
    ASSERT_EQ(none.size(), 1);
    // The system entry is listed without a probe of its own, as mailto is missing from the probes
    // below. It therefore stays when no other program is found.
    EXPECT_EQ(none[0], (EmailAppOption{"default", "System-Standard", "email"}));
    // Every other program was probed, one after another, in table order.
    QStringList probes;
    for (const QUrl& u : platform.urlLauncher->asked)
        probes.append(u.toString());
    EXPECT_EQ(probes, (QStringList{"message://", "readdle-spark://", "googlegmail://", "ms-outlook://",
                                   "protonmail://", "ymail://", "fastmail://", "airmail://"}));

    platform.urlLauncher->launchable = {QStringLiteral("ms-outlook"), QStringLiteral("message"),
                                        QStringLiteral("airmail")};
    QStringList ids;
    for (const auto& o : await(UrlLauncherUtils::getAvailableEmailApps()))
        ids.append(o.id);
    // The launchable schemes are a set without order, so the result must take its order from the
    // program table, with the system entry first.
    EXPECT_EQ(ids, (QStringList{"default", "apple_mail", "outlook", "airmail"}));

    // The system handler is probed with a sample address; unknown programs are never available.
    platform.urlLauncher->asked.clear();
    // False because mailto is no longer among the launchable schemes, although the list above
    // still offers the default entry.
    EXPECT_FALSE(await(UrlLauncherUtils::isEmailAppAvailable(QStringLiteral("default"))));
    EXPECT_EQ(platform.urlLauncher->asked.value(0).scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(platform.urlLauncher->asked.value(0).path().endsWith(QStringLiteral("@example.com")));
    EXPECT_FALSE(await(UrlLauncherUtils::isEmailAppAvailable(QStringLiteral("thunderbird"))));
    // Finding out what is available only asks; nothing may be opened along the way.
    EXPECT_TRUE(platform.urlLauncher->launched.isEmpty());

    EXPECT_EQ(UrlLauncherUtils::getEmailAppName(QStringLiteral("protonmail")), QStringLiteral("Proton Mail"));
    EXPECT_EQ(UrlLauncherUtils::getEmailAppName(QStringLiteral("yahoo")), QStringLiteral("Yahoo Mail"));
    EXPECT_EQ(UrlLauncherUtils::getEmailAppName(QStringLiteral("default")), QStringLiteral("System-Standard"));
    // An unknown id gets the name of the system entry, not an empty text.
    EXPECT_EQ(UrlLauncherUtils::getEmailAppName(QStringLiteral("thunderbird")), QStringLiteral("System-Standard"));
}

namespace {

// Answers probes only when told to, to see that they run one at a time.
class SlowLauncher : public UrlLauncher {
public:
    QList<QUrl> asked;
    // Holds the promise of the latest probe only. A second probe before the answer would replace
    // it, and the earlier future would end as cancelled.
    std::shared_ptr<QPromise<bool>> pending;
    QFuture<bool> canLaunch(const QUrl& url) override
    {
        asked.append(url);
        pending = std::make_shared<QPromise<bool>>();
        pending->start();
        return pending->future();
    }
    QFuture<bool> launch(const QUrl&, LaunchMode) override { return QtFuture::makeReadyFuture(true); }
    // Needs a probe to have been asked before, as there is no promise to answer until then.
    void answer(bool v)
    {
        // The copy keeps this promise alive: finish() can run the continuation that starts the
        // next probe, and canLaunch then replaces pending while this promise is still finishing.
        auto p = pending;
        p->addResult(v);
        p->finish();
    }
};

} // namespace

TEST(Messengers, ProbesRunOneAfterAnother)
{
    auto slow = std::make_shared<SlowLauncher>();
    PluginRegistry::instance().clear();
    PluginRegistry::instance().set<UrlLauncher>(slow);
    auto f = UrlLauncherUtils::getAvailableMessengers();
    // The answers follow the probe order SMS, WhatsApp, Telegram, Signal, so the two yes answers
    // belong to WhatsApp and Signal.
    const bool answers[] = {false, true, false, true};
    for (int i = 0; i < 4; ++i) {
        // Before answer i exactly i + 1 probes may have been made; probes started together would
        // show four at once. No events are processed in this loop, so the next probe has to start
        // within answer() itself.
        EXPECT_EQ(slow->asked.size(), i + 1);
        EXPECT_FALSE(f.isFinished());
        slow->answer(answers[i]);
    }
    test::processEventsUntil([&] { return f.isFinished(); });
    QStringList ids;
    for (const auto& o : f.result())
        ids.append(o.id);
    EXPECT_EQ(ids, (QStringList{"whatsapp", "signal"}));
    // The registry shares ownership of the slow launcher, so it is cleared here and not left to
    // later tests.
    PluginRegistry::instance().clear();
}

TEST(Messengers, DetectionAndFallbackList)
{
    test::FakePlatform platform;
    platform.urlLauncher->launchable = {QStringLiteral("tg"), QStringLiteral("sms")};
    auto found = await(UrlLauncherUtils::getAvailableMessengers());
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0], (MessengerOption{"sms", "SMS", "sms"}));
    EXPECT_EQ(found[1], (MessengerOption{"telegram", "Telegram", "send"}));
    QStringList probes;
    for (const QUrl& u : platform.urlLauncher->asked)
        probes.append(u.toString(QUrl::FullyEncoded));
    // The probes carry the number 0 in place of a real one, since only the scheme matters for the
    // question.
    EXPECT_EQ(probes, (QStringList{"sms:0", "whatsapp://send?phone=0", "tg://msg?to=0", "sgnl://signal.me/#p/0"}));

    platform.urlLauncher->launchable.clear();
    auto all = await(UrlLauncherUtils::getAvailableMessengers());
    QStringList ids;
    for (const auto& o : all)
        ids.append(o.id);
    // When no messenger is found, all four are offered instead of an empty list. SMS then comes
    // last, whereas it leads when it was detected.
    EXPECT_EQ(ids, (QStringList{"whatsapp", "telegram", "signal", "sms"}));
    EXPECT_EQ(all[0], (MessengerOption{"whatsapp", "WhatsApp", "chat"}));
    EXPECT_EQ(all[2], (MessengerOption{"signal", "Signal", "security"}));
    EXPECT_FALSE(await(UrlLauncherUtils::isMessengerAvailable(QStringLiteral("threema"))));
}

TEST(PhoneLinks, TableOfLinks)
{
    test::FakePlatform platform;
    const QString allApps = QStringLiteral("all");
    const QString webOnly = QStringLiteral("web");
    struct Case {
        const char* what;
        QString installed; // "all": every scheme opens; "web": only https
        // The call is stored and not made while the table is built, because the loop must first
        // set which schemes can be opened.
        std::function<QFuture<bool>()> call;
        QString link;
        // App links go out with PlatformDefault, the web links with ExternalApplication.
        LaunchMode mode;
    };
    using U = UrlLauncherUtils;
    // Holds two numbers, and the links may use only the first: "+49 (17) 12-45" becomes +49171245,
    // with blanks, brackets and dash removed.
    const QString phone = QStringLiteral("+49 (17) 12-45 / 030 98");
    const Case cases[] = {
        {"call keeps plus and digits of the first number", allApps, [&] { return U::makePhoneCall(phone); },
         "tel:+49171245", LaunchMode::PlatformDefault},
        {"leading zero stays, no country code", allApps, [] { return U::makePhoneCall("0171 2345"); },
         "tel:01712345", LaunchMode::PlatformDefault},
        {"blank text gives an empty number", allApps, [] { return U::makePhoneCall("   "); }, "tel:",
         LaunchMode::PlatformDefault},
        {"sms without text", allApps, [&] { return U::sendSMS(std::nullopt, phone); }, "sms:+49171245",
         LaunchMode::PlatformDefault},
        {"sms with text", allApps, [&] { return U::sendSMS("Hallo & tschüss?\n", phone); },
         "sms:+49171245?body=Hallo%20%26%20tsch%C3%BCss%3F%0A", LaunchMode::PlatformDefault},
        {"whatsapp app", allApps, [&] { return U::openWhatsApp("Alles Gute #1!", phone); },
         "whatsapp://send?phone=+49171245&text=Alles%20Gute%20%231!", LaunchMode::PlatformDefault},
        {"whatsapp app, empty text kept", allApps, [&] { return U::openWhatsApp(QString(""), phone); },
         "whatsapp://send?phone=+49171245&text=", LaunchMode::PlatformDefault},
        {"whatsapp app, no text", allApps, [&] { return U::openWhatsApp(std::nullopt, phone); },
         "whatsapp://send?phone=+49171245", LaunchMode::PlatformDefault},
        {"whatsapp web fallback", webOnly, [&] { return U::openWhatsApp("Grüße", phone); },
         "https://wa.me/+49171245?text=Gr%C3%BC%C3%9Fe", LaunchMode::ExternalApplication},
        {"telegram app", allApps, [&] { return U::openTelegram("a&b", phone); },
         "tg://msg?to=+49171245&text=a%26b", LaunchMode::PlatformDefault},
        {"telegram web fallback, empty text kept", webOnly, [&] { return U::openTelegram(QString(""), phone); },
         "https://t.me/+49171245?text=", LaunchMode::ExternalApplication},
        {"signal app", allApps, [&] { return U::openSignal(phone); }, "sgnl://signal.me/#p/+49171245",
         LaunchMode::PlatformDefault},
        {"signal web fallback", webOnly, [&] { return U::openSignal(phone); }, "https://signal.me/#p/+49171245",
         LaunchMode::ExternalApplication},
        {"sendMessage telegram", allApps, [&] { return U::sendMessage("telegram", phone, QString("x")); },
         "tg://msg?to=+49171245&text=x", LaunchMode::PlatformDefault},
        {"sendMessage signal drops the text", allApps, [&] { return U::sendMessage("signal", phone, QString("x")); },
         "sgnl://signal.me/#p/+49171245", LaunchMode::PlatformDefault},
        {"sendMessage sms", allApps, [&] { return U::sendMessage("sms", phone, QString("x")); },
         "sms:+49171245?body=x", LaunchMode::PlatformDefault},
        {"sendMessage unknown id means whatsapp", allApps, [&] { return U::sendMessage("threema", phone, QString("x")); },
         "whatsapp://send?phone=+49171245&text=x", LaunchMode::PlatformDefault},
    };
    for (const auto& c : cases) {
        auto& l = *platform.urlLauncher;
        l.launched.clear();
        l.modes.clear();
        // With https alone the app's own scheme is refused, which forces the web link of the
        // messenger.
        l.launchable = c.installed == allApps
            ? QSet<QString>{"tel", "sms", "whatsapp", "tg", "sgnl", "https"}
            : QSet<QString>{"https"};
        EXPECT_TRUE(await(c.call())) << c.what;
        ASSERT_EQ(l.launched.size(), 1) << c.what;
        EXPECT_EQ(launchedLink(l), c.link) << c.what;
        EXPECT_EQ(l.modes.value(0), c.mode) << c.what;
    }
}

TEST(PhoneLinks, NoProgramAnswersFalse)
{
    test::FakePlatform platform;
    platform.urlLauncher->launchable.clear();
    EXPECT_FALSE(await(UrlLauncherUtils::makePhoneCall(QStringLiteral("0301234"))));
    EXPECT_FALSE(await(UrlLauncherUtils::sendSMS(QStringLiteral("x"), QStringLiteral("0301234"))));
    EXPECT_TRUE(platform.urlLauncher->launched.isEmpty());
    // The messengers still hand their web link to the launcher, whatever it answers.
    platform.urlLauncher->launchResult = false;
    // Even https is not launchable here, so the web link goes out without a successful probe. A
    // false from the launch is passed on as the result, where sendEmail would throw.
    EXPECT_FALSE(await(UrlLauncherUtils::openWhatsApp(std::nullopt, QStringLiteral("0301234"))));
    EXPECT_EQ(launchedLink(*platform.urlLauncher), QStringLiteral("https://wa.me/0301234"));
}
