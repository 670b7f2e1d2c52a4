/*
 * Runs the group screens against a real database and provider container, from inserted rows to the
 * mails, exports and dialogs that come out. A test fills the database, opens a screen and waits
 * for its "list" state, then changes filters and compares the ids in filteredMembers(), the group
 * that counting and mailing work on. shownMembers() adds the list's own search and sort on top.
 * Links end up in the fake platform's launched list, which keeps growing during a test, so later
 * steps compare its size. The active view, "og" or "lf", decides which members, titles and
 * controls appear.
 */
#include "core/widgets/app_bar.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/multi_select_filter_field.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/communication_providers.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/providers/member_providers.h"
#include "domain/providers/settings_provider.h"
#include "presentation/communication/familienrechtsschutz_screen.h"
#include "presentation/communication/group_email_screen.h"
#include "presentation/communication/jugend_screen.h"
#include "presentation/communication/member_category_screen.h"
#include "presentation/communication/outdated_data_screen.h"
#include "presentation/dashboard/dashboard_targets.h"

#include "fake_platform.h"
#include "member_fixtures.h"
#include "qstring_printer.h"
#include "presentation/member/member_card_screen.h"
#include "presentation/member/member_export_screen.h"
#include "accessibility_probe.h"
#include "screen_harness.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QScrollBar>
#include <QTest>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

using namespace velun;
using namespace Qt::StringLiterals;
using test::memberRow;
using test::ScreenHarness;

namespace {

// Keeps the order of the members, so comparing with an expected list checks the sorting along with
// the selection.
QStringList ids(const QList<MemberData>& members)
{
    QStringList out;
    for (const auto& m : members)
        out << m.memberId;
    return out;
}

QDateTime daysAgo(int days)
{
    return QDateTime::currentDateTime().addDays(-days);
}

// The birthday lies ten days back, so the person has completed exactly this many years and a run
// around midnight does not change the age. On 15 June 2025, bornYearsAgo(25) gives 5 June 2000,
// which is 25 completed years.
QDateTime bornYearsAgo(int years)
{
    return QDateTime(QDate::currentDate().addYears(-years).addDays(-10), QTime(0, 0));
}

// One store for every screen: each screen's rule picks its own members from it.
void insertFixture(ScreenHarness& h)
{
    test::insertMembers(*h.database(),
        {
            memberRow("1", "Johanna", "Müller", [](auto& m) {
                m.famRs = QStringLiteral("nein");
                // This group makes Johanna the one senior, and it also keeps her off the legal
                // protection and outdated data lists until their first box is ticked.
                m.contributionGroup = QStringLiteral("Rentner");
                m.mteSince = daysAgo(400);
                m.gender = QStringLiteral("w");
                m.birthDate = bornYearsAgo(70);
                m.emailAih = QStringLiteral("johanna@aih.example");
                m.activity = QStringLiteral("Pflege");
                m.company1 = QStringLiteral("Klinik");
            }),
            memberRow("2", "Ben", "Adler", [](auto& m) {
                m.famRs = QStringLiteral("ja");
                // Confirmed ten days ago, so Ben drops out wherever outdated members are asked
                // for.
                m.mteSince = daysAgo(10);
                m.gender = QStringLiteral("m");
                m.birthDate = bornYearsAgo(20);
                m.contributionGroup = QStringLiteral("Beamte");
                m.company1 = QStringLiteral("Amt");
                // Ben has no office address at all, and the group e-mail then uses this private
                // one.
                m.emailPrivate = QStringLiteral("ben@privat.example");
                m.location1 = QStringLiteral("Nord");
            }),
            memberRow("3", "Carla", "Zorn", [](auto& m) {
                // Carla counts among the women only while the "divers" switch is on. She has
                // neither famRs nor mteSince, and both gaps count as open: she is listed for legal
                // protection and for outdated data without any box ticked.
                m.gender = QStringLiteral("divers");
                m.birthDate = bornYearsAgo(25);
                m.contributionGroup = QStringLiteral("Aktiv");
                m.emailAih = QStringLiteral("carla@aih.example");
                m.mobilePrivate = QStringLiteral("0170 333");
                m.activity = QStringLiteral("Verwaltung");
            }),
            memberRow("4", "Dora", "Berg", [](auto& m) {
                m.famRs = QStringLiteral(" 0 ");
                // One day past the limit of 365 days, so Dora is just outdated.
                m.mteSince = daysAgo(366);
                // The capital letter is deliberate: the women's list takes "W" like "w".
                m.gender = QStringLiteral("W");
                m.birthDate = bornYearsAgo(40);
                m.contributionGroup = QStringLiteral("Elternzeit");
                m.company1 = QStringLiteral("Amt");
                // Present but empty, which differs from absent: the group e-mail does not fall
                // back to Dora's private address, as it does for Ben, and she gets no mail.
                m.emailAih = QString("");
                m.emailPrivate = QStringLiteral("dora@privat.example");
                m.phonePrivate = QStringLiteral("030 444");
            }),
            memberRow("5", "Emil", "Fuchs", [](auto& m) {
                // Emil belongs to the other mode. At 18 he would be on the youth list, but he
                // stays out of each list until the active view is "lf".
                m.dataMode = QStringLiteral("lf");
                m.famRs = QStringLiteral("nein");
                m.ogName = QStringLiteral("OG Süd");
                m.birthDate = bornYearsAgo(18);
                m.gender = QStringLiteral("m");
            }),
            memberRow("6", "Fritz", "Gone", [](auto& m) {
                // Fritz is 20, a civil servant and without legal protection, so three screens
                // would list him if members in the exit process were not left out.
                m.isInExitProcess = true;
                m.famRs = QStringLiteral("nein");
                m.birthDate = bornYearsAgo(20);
                m.contributionGroup = QStringLiteral("Beamte");
            }),
        });
}

// Waits until the members have loaded, so a caller can read filteredMembers() straight away. A
// screen that fails to load never reaches "list"; such a test has to push the screen itself. The
// concrete type is kept for the calls that GroupScreen does not have.
template <class S>
S* open(ScreenHarness& h, S* screen)
{
    h.push(screen);
    test::processEventsUntil([&] { return screen->stateName() == u"list"; });
    return screen;
}

// Lets the list settle after a change that reloads a cell.
void settle(GroupScreen* s)
{
    // The state name alone does not prove that the new rows have reached the widgets, hence the
    // further settling after it.
    test::processEventsUntil([&] { return s->stateName() == u"list"; });
    ScreenHarness::settle(30);
}

// Decodes the percent signs so that expectations can be written as plain text. The launched list
// must not be empty, so callers first wait for a launch.
QString lastLink(test::FakePlatform& platform)
{
    return QUrl::fromPercentEncoding(platform.urlLauncher->launched.last().toEncoded());
}

} // namespace

TEST(GroupScreens, EachScreenListsTheMembersItsRuleSelects)
{
    ScreenHarness h("group_screens_rules");
    insertFixture(h);
    auto& c = h.container();
    // Holds a factory instead of a screen, so each screen is built when its turn comes, after the
    // one before it was popped.
    struct Case {
        const char* name;
        std::function<GroupScreen*()> make;
        const char* title;
        QStringList expected;
    };
    // The expected ids follow the last name where no other order applies: Adler, Berg, Müller,
    // Zorn gives 2, 4, 1, 3. Youth takes ages 20 and 25 and leaves out 40 and 70.
    const Case cases[] = {
        { "group e-mail", [&] { return new GroupEmailScreen(c); }, "Gruppen-Email", { "2", "4", "1", "3" } },
        // Without ticked boxes the Rentner and the Elternzeit member stay out.
        { "legal protection", [&] { return new FamilienrechtsschutzScreen(c); }, "Familienrechtsschutz", { "3" } },
        { "outdated data", [&] { return new OutdatedDataScreen(c); }, "Veraltete Daten", { "3" } },
        { "youth", [&] { return new JugendScreen(c); }, "Jugend", { "2", "3" } },
        { "seniors", [&] { return new MemberCategoryScreen(c, MemberCategory::senioren); }, "Senioren", { "1" } },
        { "civil servants", [&] { return new MemberCategoryScreen(c, MemberCategory::beamte); }, "Beamte", { "2" } },
        { "women", [&] { return new MemberCategoryScreen(c, MemberCategory::frauenvertretung); }, "Frauenvertretung",
            { "4", "1" } },
    };
    for (const Case& k : cases) {
        GroupScreen* s = open(h, k.make());
        EXPECT_EQ(s->appBar()->title(), k.title) << k.name;
        EXPECT_EQ(ids(s->filteredMembers()), k.expected) << k.name;
        h.navigator()->pop();
    }
}

TEST(GroupScreens, ExclusionBoxesExcludedMembersAndReset)
{
    // Constructed before the harness and therefore destroyed after it, so the screens have the
    // fake platform for their whole life.
    test::FakePlatform platform;
    ScreenHarness h("group_screens_exclusion");
    insertFixture(h);
    auto* s = open(h, new OutdatedDataScreen(h.container()));
    EXPECT_EQ(s->countLabel()->text(), "1 Mitglieder");
    EXPECT_FALSE(s->resetButton()->isVisible());

    // Ticking a box lets the named group in. Johanna and Dora join Carla because their dates are
    // 400 and 366 days old; Ben with his 10 days still stays out.
    s->exclusionBox(0)->click(); // "Senioren / Pensionäre"
    s->exclusionBox(2)->click(); // "Elternzeit"
    // The store's order: undated first, then the oldest date.
    EXPECT_EQ(ids(s->filteredMembers()), (QStringList { "3", "1", "4" }));
    EXPECT_TRUE(s->resetButton()->isVisible());

    s->toggle(); // show the list
    EXPECT_EQ(s->toggleButton()->toolTip(), "Mitglieder ausblenden");
    // Index 1 is Johanna in the order 3, 1, 4. Excluding by hand comes on top of the filters: the
    // count falls from three to two while both boxes stay ticked.
    s->runAction(GroupCardButton::Action::exclude, s->filteredMembers().at(1));
    EXPECT_EQ(ids(s->filteredMembers()), (QStringList { "3", "4" }));
    EXPECT_EQ(s->countLabel()->text(), "2 Mitglieder");
    EXPECT_EQ(s->excludedBannerLabel()->text(), "1 Mitglied(er) ausgeschlossen");
    // isHidden() asks for the widget's own flag, so the answer does not depend on whether its
    // parents are on screen.
    EXPECT_FALSE(s->excludedBanner()->isHidden());

    // The e-mail to all leaves the excluded member out; Dora's empty office address gives none.
    s->sendEmailToAll();
    // The link is launched later from the event loop, so the test has to wait before it reads it.
    ASSERT_TRUE(test::processEventsUntil([&] { return !platform.urlLauncher->launched.isEmpty(); }));
    const QString link = lastLink(platform);
    EXPECT_TRUE(link.contains("bcc=carla@aih.example")) << link.toStdString();
    EXPECT_FALSE(link.contains("johanna")) << link.toStdString();
    EXPECT_FALSE(link.contains("dora")) << link.toStdString();
    EXPECT_TRUE(link.contains("subject=Datenabgleich erforderlich")) << link.toStdString();

    // Takes back the ticked boxes and the exclusion by hand together, which leaves Carla alone as
    // at the start.
    s->clearFilters();
    EXPECT_EQ(ids(s->filteredMembers()), (QStringList { "3" }));
    EXPECT_FALSE(s->exclusionBox(0)->isChecked());
    EXPECT_TRUE(s->excludedBanner()->isHidden());
    EXPECT_FALSE(s->resetButton()->isVisible());
    EXPECT_TRUE(s->isToggled()); // the list stays shown

    // Excluding everyone disables the bar's button; the e-mail to all then finds no address.
    s->runAction(GroupCardButton::Action::exclude, s->filteredMembers().first());
    EXPECT_FALSE(s->emailButton()->isEnabled());
    s->sendEmailToAll();
    EXPECT_TRUE(h.waitForMessage("Keine Email-Adressen gefunden"));
}

TEST(GroupScreens, SearchChoicesListSearchAndSort)
{
    ScreenHarness h("group_screens_search");
    insertFixture(h);
    auto* s = open(h, new GroupEmailScreen(h.container()));

    // Each word may match the start of a name, in any case and in either order: "mül" finds Müller
    // although the last name is typed first.
    s->memberSearchField()->setText("mül johanna");
    EXPECT_EQ(ids(s->filteredMembers()), (QStringList { "1" }));
    s->memberSearchField()->setText("  ");
    EXPECT_EQ(s->filteredMembers().size(), 4); // blanks filter nothing ...
    EXPECT_TRUE(s->hasActiveFilters());      // ... but count as a filter
    s->memberSearchField()->clear();

    // Offered values come from the group, sorted; the first entry clears the choice.
    auto* company = qobject_cast<QComboBox*>(s->choiceWidget("Unternehmen"));
    ASSERT_TRUE(company);
    // Three entries: the one that clears the choice, then "Amt" and "Klinik". Ben and Dora share
    // "Amt", which is offered once, and Carla's missing company adds nothing.
    EXPECT_EQ(company->count(), 3);
    EXPECT_EQ(company->itemText(0), "Alle Unternehmen");
    EXPECT_EQ(company->itemText(1), "Amt");
    s->setChoice("Unternehmen", { "Amt" });
    EXPECT_EQ(ids(s->filteredMembers()), (QStringList { "2", "4" }));
    // The widget is looked up again so that the check does not rely on the earlier pointer after
    // the change.
    EXPECT_EQ(qobject_cast<QComboBox*>(s->choiceWidget("Unternehmen"))->currentText(), "Amt");
    EXPECT_FALSE(s->choiceWidget("Ortsgruppe")); // "lf" only
    EXPECT_FALSE(s->outdatedBox()->parentWidget()->isHidden());

    // The list search and the sort change the rows, never the group that is counted and mailed.
    s->toggle();
    // The list starts out sorted by name ascending, so a tap on the same field turns the
    // direction: 2, 4 becomes 4, 2.
    s->tapSort(MemberSortField::name);
    EXPECT_EQ(ids(s->shownMembers()), (QStringList { "4", "2" }));
    QTest::keyClicks(s->listSearchField(), "BEN");
    EXPECT_EQ(ids(s->shownMembers()), (QStringList { "2" }));
    EXPECT_EQ(s->countLabel()->text(), "2 Empfänger");
    // The key is added to what is already there, giving "BENx". The message shows it in lower
    // case, the form in which the search is compared.
    QTest::keyClicks(s->listSearchField(), "x");
    EXPECT_EQ(s->emptyLabel()->text(), "Keine Treffer für \"benx\"");
    s->toggle(); // hiding the list empties its search
    EXPECT_TRUE(s->listSearchField()->text().isEmpty());

    // The company choice is still "Amt", so just Ben and Dora are left to be checked for age of
    // data.
    s->outdatedBox()->click();
    EXPECT_EQ(ids(s->filteredMembers()), (QStringList { "4" })); // Ben was confirmed 10 days ago

    // In "lf" the og-only controls go, yet their choices keep filtering until the reset.
    test::await(h.container().notifier(activeViewProvider).setActiveView("lf"));
    settle(s);
    EXPECT_EQ(s->appBar()->title(), "WB Gruppen-Email");
    EXPECT_FALSE(s->choiceWidget("Unternehmen"));
    EXPECT_TRUE(s->choiceWidget("Ortsgruppe"));
    EXPECT_TRUE(s->outdatedBox()->parentWidget()->isHidden());
    // Emil is the one "lf" member and has no company, so the choice "Amt", whose control is no
    // longer there, filters him out.
    EXPECT_TRUE(s->filteredMembers().isEmpty());
    s->toggle();
    EXPECT_EQ(s->emptyLabel()->text(), "Keine Mitglieder mit diesen Filtern gefunden");
    // The reset also clears choices without a visible control, and Emil appears.
    s->resetButton()->click();
    ScreenHarness::settle(30);
    EXPECT_EQ(ids(s->filteredMembers()), (QStringList { "5" }));
}

TEST(GroupScreens, GroupMailIsOneBccDraftOrTheClipboardRoute)
{
    test::FakePlatform platform;
    ScreenHarness h("group_screens_bcc");
    insertFixture(h);
    auto* s = open(h, new GroupEmailScreen(h.container()));
    // The settings are loaded before the mail is started, so that the expected link does not
    // depend on which finishes first.
    test::processEventsUntil([&] { return h.container().read(settingsProvider).hasData(); });

    s->sendEmailFromBar();
    ASSERT_TRUE(test::processEventsUntil([&] { return !platform.urlLauncher->launched.isEmpty(); }));
    // One draft with an empty recipient and everyone in bcc, so the members do not see each
    // other's addresses. The order is that of the list: Adler, Müller, Zorn.
    EXPECT_EQ(lastLink(platform),
        "mailto:?subject=Nachricht an Mitglieder&bcc=ben@privat.example,johanna@aih.example,carla@aih.example");

    // Enough members that the link passes 1,800 characters: the addresses go to the clipboard.
    QList<MembersCompanion> many;
    // Each address has at least 45 characters, so 80 of them make more than 3,600 and pass the
    // limit with room to spare. Ids from 100 upwards do not collide with the fixture's 1 to 6.
    for (int i = 0; i < 80; ++i)
        many << memberRow(QString::number(100 + i), "Viele", QStringLiteral("Mitglied%1").arg(i), [i](auto& m) {
            m.emailAih = QStringLiteral("mitglied.nummer.%1@beispiel-ortsgruppe.example").arg(i);
        });
    test::insertMembers(*h.database(), many);
    // The rows went straight into the database, so the provider is told to read them again before
    // the group is counted.
    h.container().refresh(allMembersProvider);
    settle(s);
    // The four "og" members of the fixture plus the 80 new ones. The test stops here if they have
    // not arrived, since the counts below build on them.
    ASSERT_EQ(s->filteredMembers().size(), 84);
    // The first draft is already in the list, so the cancelled one is judged by the number staying
    // the same.
    const int launches = int(platform.urlLauncher->launched.size());
    s->sendEmailFromBar();
    auto* dialog = ScreenHarness::waitForDialog<QDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), "bulkEmailClipboardDialog");
    const QString clip = QApplication::clipboard()->text();
    EXPECT_TRUE(clip.startsWith("ben@privat.example")) << clip.toStdString();
    // Counting the at signs counts the addresses: 80 new ones plus those of Ben, Johanna and
    // Carla.
    EXPECT_EQ(clip.count('@'), 83); // Dora's empty office address gives none
    dialog->reject();
    // Gives a wrongly started launch time to show up before the number is compared.
    ScreenHarness::settle(50);
    EXPECT_EQ(platform.urlLauncher->launched.size(), launches); // cancelled: no draft
}

TEST(GroupScreens, LegalProtectionMailsAndSingleActions)
{
    test::FakePlatform platform;
    ScreenHarness h("group_screens_famrs");
    insertFixture(h);
    SettingsCompanion texts;
    // Three placeholders with three outcomes in the group mail: {{firstName}} becomes empty,
    // {{anrede}} stays as written and {{signature}} turns into "Gruß". The texts are saved before
    // the screen opens.
    texts.familienrechtsschutzTemplate = QStringLiteral("Hallo {{firstName}}, {{anrede}} {{signature}}");
    texts.emailSignature = QStringLiteral("Gruß");
    test::await(h.database()->updateSettings(texts));
    auto* s = open(h, new FamilienrechtsschutzScreen(h.container()));
    // Lets Johanna in, so the group is Johanna and then Carla, and index 1 below is Carla.
    s->exclusionBox(0)->click();

    // The group body empties the member placeholders only; the single mail fills them.
    s->sendEmailToAll();
    // Waits for an exact number, here and in the next two steps, because a link from an earlier
    // step would already satisfy a check for a non-empty list.
    ASSERT_TRUE(test::processEventsUntil([&] { return platform.urlLauncher->launched.size() == 1; }));
    EXPECT_EQ(lastLink(platform),
        "mailto:?subject=Familienrechtsschutz&body=Hallo , {{anrede}} Gruß&bcc=johanna@aih.example,carla@aih.example");

    const MemberData carla = s->filteredMembers().at(1);
    s->runAction(GroupCardButton::Action::email, carla);
    ASSERT_TRUE(test::processEventsUntil([&] { return platform.urlLauncher->launched.size() == 2; }));
    const QString single = lastLink(platform);
    // Start and end are checked separately, which leaves the wording that replaces {{anrede}}
    // open.
    EXPECT_TRUE(single.startsWith("mailto:carla@aih.example?subject=Familienrechtsschutz&body=Hallo Carla,"))
        << single.toStdString();
    EXPECT_TRUE(single.endsWith(" Gruß")) << single.toStdString();

    s->runAction(GroupCardButton::Action::message, carla);
    ASSERT_TRUE(test::processEventsUntil([&] { return platform.urlLauncher->launched.size() == 3; }));
    // The message has its own wording and does not use the mail template saved above.
    const QString message = lastLink(platform);
    EXPECT_TRUE(message.contains("Hallo Carla, ich möchte dich auf den Familienrechtsschutz aufmerksam machen."))
        << message.toStdString();
}

TEST(GroupScreens, YouthAgeTakesEffectAtOnceAndIsSavedPerMode)
{
    ScreenHarness h("group_screens_youth");
    insertFixture(h);
    // The age limit is loaded before the screen is built, so the 30 below is the value for "og"
    // with nothing saved, not a passing state.
    test::processEventsUntil([&] { return h.container().read(youthMaxAgeProvider).hasData(); });
    auto* s = open(h, new JugendScreen(h.container()));
    EXPECT_EQ(s->maxAge(), 30);
    s->toggle(); // the panel

    s->ageField()->clear();
    // A typed age filters at once, even one that saving would not accept. The youngest "og" member
    // is 20, so nobody is under 5.
    QTest::keyClicks(s->ageField(), "5");
    EXPECT_TRUE(s->filteredMembers().isEmpty());
    s->ageField()->clear(); // an empty field keeps the age
    EXPECT_EQ(s->maxAge(), 5);
    QTest::keyClicks(s->ageField(), "99");
    EXPECT_EQ(ids(s->filteredMembers()), (QStringList { "2", "4", "1", "3" }));
    s->ageField()->clear();
    QTest::keyClicks(s->ageField(), "5");

    // Saving brings the age into the range from 14 to 30, which typing does not: 5 is stored as
    // 14, and 45 further down as 30. The field and the message show the stored value.
    s->saveMaxAge();
    EXPECT_TRUE(h.waitForMessage("Jugend-Alter gespeichert (unter 14)"));
    EXPECT_EQ(s->ageField()->text(), "14");
    SettingsData stored = test::await(h.database()->getSettings());
    EXPECT_EQ(stored.youthMaxAgeOg, 14);
    // The other mode's value remains unset, so "lf" still starts from its own default of 25.
    EXPECT_FALSE(stored.youthMaxAgeLf);
    EXPECT_TRUE(test::processEventsUntil([&] { // the home screen follows
        const AsyncValue<int> v = h.container().read(youthMaxAgeProvider);
        return v.hasData() && v.value() == 14;
    }));
    h.navigator()->pop();

    test::await(h.container().notifier(activeViewProvider).setActiveView("lf"));
    test::processEventsUntil([&] { return h.container().read(youthMaxAgeProvider).hasData(); });
    auto* lf = open(h, new JugendScreen(h.container()));
    EXPECT_EQ(lf->appBar()->title(), "WB Jugend");
    EXPECT_EQ(lf->maxAge(), 25);
    lf->ageField()->setText("45");
    // setText() does not emit textEdited, so the signal is sent by hand to make the screen treat
    // the text as typed.
    lf->ageField()->textEdited("45");
    lf->saveMaxAge();
    EXPECT_TRUE(h.waitForMessage("Jugend-Alter gespeichert (unter 30)"));
    stored = test::await(h.database()->getSettings());
    EXPECT_EQ(stored.youthMaxAgeLf, 30);
    EXPECT_EQ(stored.youthMaxAgeOg, 14);
}

TEST(GroupScreens, YouthReferenceDateDecidesByCompletedYears)
{
    ScreenHarness h("group_screens_stichtag");
    // On 15 June 2025 the members born on 15, 16 and 14 June 1995 have completed 30, 29 and 30
    // years. The limit of 30 is exclusive, so one day decides and just "29" is young. The member
    // without a birth date is in neither result.
    test::insertMembers(*h.database(),
        {
            memberRow("30", "Tag", "Genau", [](auto& m) { m.birthDate = QDateTime(QDate(1995, 6, 15), QTime(0, 0)); }),
            memberRow("29", "Tag", "Danach", [](auto& m) { m.birthDate = QDateTime(QDate(1995, 6, 16), QTime(0, 0)); }),
            memberRow("31", "Tag", "Davor", [](auto& m) { m.birthDate = QDateTime(QDate(1995, 6, 14), QTime(0, 0)); }),
            memberRow("0", "Ohne", "Datum"),
        });
    auto* s = open(h, new JugendScreen(h.container()));
    s->setStichtag(QDate(2025, 6, 15));
    EXPECT_EQ(ids(s->filteredMembers()), (QStringList { "29" }));
    EXPECT_EQ(s->shownMembers().size(), 1);
    s->setStichtag(QDate(1990, 1, 1)); // before every birth: negative ages are young
    // The order comes from the last names Danach, Davor, Genau, not from the ids or birthdays.
    EXPECT_EQ(ids(s->filteredMembers()), (QStringList { "29", "31", "30" }));

    // The picker names what the day is for.
    s->filterButton()->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return s->stichtagField()->isVisible(); }));
    QTest::mouseClick(s->stichtagField(), Qt::LeftButton);
    auto* picker = ScreenHarness::waitForDialog<DatePickerDialog>();
    ASSERT_TRUE(picker);
    QStringList texts;
    // Gathers the texts of all labels, so the check does not depend on which label carries the
    // title.
    for (const QLabel* l : picker->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("Stichtag wählen")) << texts.join(" | ").toStdString();
    EXPECT_FALSE(texts.contains("Select date")) << texts.join(" | ").toStdString();
    // Sets the same day as the direct call above, this time through the dialog, and must end with
    // the same single member.
    picker->calendar()->setSelectedDate({2025, 6, 15});
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    EXPECT_TRUE(test::processEventsUntil([&] { return ids(s->filteredMembers()) == QStringList { "29" }; }));
    s->filterButton()->click();

    s->showInfo();
    auto* info = ScreenHarness::waitForDialog<QDialog>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->findChild<QLabel*>("title")->text(), "Jugend – Auswahl");
    EXPECT_EQ(info->findChild<QLabel*>("description")->text(), "Mitglieder unter 30 Jahre am Stichtag 15.06.2025.");
    // With no further filter set, the dialog leaves out the section for extras altogether.
    EXPECT_FALSE(info->findChild<QLabel*>("extrasHeading"));
    info->accept();
}

// The cards take the list's width: no horizontal scroll bar, and the vertical one never covers
// a card's right edge, on a large and a small window.
TEST(GroupScreens, CardsFitBesideTheScrollBar)
{
    for (const QSize size : { QSize(1280, 800), QSize(900, 600) }) {
        ScreenHarness h(u"group_screens_fit_%1"_s.arg(size.width()), size);
        QList<MembersCompanion> rows;
        // One kind of member that passes the rule of all five screens: female, 25 years old, not
        // in an excluded group and with neither famRs nor mteSince. Forty of them are more than
        // either window can show, so the vertical scroll bar has to appear.
        for (int i = 0; i < 40; ++i)
            rows << memberRow(QString::number(100 + i), u"Vorname%1"_s.arg(i), u"Nachname"_s, [](auto& m) {
                m.gender = QStringLiteral("w");
                m.birthDate = bornYearsAgo(25);
                m.contributionGroup = QStringLiteral("Aktiv");
                m.emailAih = QStringLiteral("x@aih.example");
                m.mobilePrivate = QStringLiteral("0170 333");
            });
        test::insertMembers(*h.database(), rows);
        auto& c = h.container();
        const std::pair<const char*, std::function<GroupScreen*()>> screens[] = {
            { "group e-mail", [&] { return new GroupEmailScreen(c); } },
            { "legal protection", [&] { return new FamilienrechtsschutzScreen(c); } },
            { "outdated data", [&] { return new OutdatedDataScreen(c); } },
            { "youth", [&] { return new JugendScreen(c); } },
            { "women", [&] { return new MemberCategoryScreen(c, MemberCategory::frauenvertretung); } },
        };
        for (const auto& [name, make] : screens) {
            GroupScreen* s = open(h, make());
            if (!s->listView()->isVisible())
                s->toggle(); // the panel layout shows its list on demand
            QListView* list = s->listView();
            // Waits for all 40 rows because row 39 is measured below, and stops if the list is not
            // filled.
            ASSERT_TRUE(test::processEventsUntil([&] { return list->isVisible() && list->model()->rowCount() == 40; }))
                << name;
            ScreenHarness::settle(30);
            EXPECT_TRUE(list->verticalScrollBar()->isVisible()) << name << " " << size.width();
            EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << name << " " << size.width();
            for (const int row : { 0, 39 }) {
                // visualRect() is relative to the visible area, so the row is scrolled into view
                // before it is measured.
                list->scrollTo(list->model()->index(row, 0));
                const QRect card = list->visualRect(list->model()->index(row, 0));
                // QRect::right() is the last column inside the rectangle: in a viewport 500 pixels
                // wide, a card over the full width ends at 499.
                EXPECT_LE(card.right(), list->viewport()->width() - 1) << name << " " << size.width();
                EXPECT_GE(card.left(), 0) << name;
            }
            h.navigator()->pop();
        }
    }
}

TEST(GroupScreens, CategoryControlsAndTheDiversSwitch)
{
    ScreenHarness h("group_screens_category");
    insertFixture(h);
    auto* women = open(h, new MemberCategoryScreen(h.container(), MemberCategory::frauenvertretung));
    women->toggle();
    EXPECT_TRUE(women->choiceWidget("Geschlecht"));
    EXPECT_TRUE(women->choiceWidget("Fehlende Daten"));
    // The switch adds Carla to the two women, and she sorts last as Zorn.
    women->diversSwitch()->click();
    EXPECT_EQ(ids(women->filteredMembers()), (QStringList { "4", "1", "3" }));
    EXPECT_FALSE(women->resetButton()->isVisible()); // the switch is no filter

    women->onlyOutdatedBox()->click();
    EXPECT_EQ(ids(women->filteredMembers()), (QStringList { "4", "1" })); // Carla has no date
    // The conditions add up: Dora and Johanna are both outdated, but Dora has a phone number, so
    // Johanna alone is left.
    women->setChoice("Fehlende Daten", { "Telefonnummer" });
    EXPECT_EQ(ids(women->filteredMembers()), (QStringList { "1" }));
    women->showInfo();
    auto* info = ScreenHarness::waitForDialog<QDialog>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->findChild<QLabel*>("description")->text(),
        "Weibliche Mitglieder, zusätzlich mit Geschlecht „divers\".");
    EXPECT_EQ(info->findChild<QLabel*>("extra")->text(), "• nur veraltete Beiträge (MTE > 365 Tage)");
    info->accept();
    women->resetButton()->click();
    ScreenHarness::settle(30);
    // The reset clears the box and the choice but leaves the switch on, so Carla is counted again
    // and the group is back at three.
    EXPECT_TRUE(women->includesDivers());
    EXPECT_FALSE(women->onlyOutdatedBox()->isChecked());
    EXPECT_EQ(women->filteredMembers().size(), 3);
    women->showCount();
    EXPECT_TRUE(h.waitForMessage("3 Frauenvertretung"));
    h.navigator()->pop();

    auto* seniors = open(h, new MemberCategoryScreen(h.container(), MemberCategory::senioren));
    seniors->toggle();
    // The switch and the gender choice belong to the women's screen; the seniors' screen is built
    // without them.
    EXPECT_FALSE(seniors->diversSwitch());
    for (const char* label : { "Berufsgruppe", "Unternehmen", "Betrieb", "Geschlecht", "Beitragsgruppe" })
        EXPECT_FALSE(seniors->choiceWidget(label)) << label;
}

TEST(GroupScreens, FailingCellShowsTheError)
{
    ScreenHarness h("group_screens_error");
    // The override is in place before the screen exists, so its first read already gets the failed
    // future.
    h.container().overrideWith(membersWithoutFamRsProvider, [](Ref&) {
        return QtFuture::makeExceptionalFuture<QList<MemberData>>(
            std::make_exception_ptr(AppException(QStringLiteral("Datenbank nicht lesbar"))));
    });
    // Pushed directly, since open() waits for the "list" state and this screen goes to "error"
    // instead.
    auto* s = h.push(new FamilienrechtsschutzScreen(h.container()));
    ASSERT_TRUE(test::processEventsUntil([&] { return s->stateName() == u"error"; }));
    EXPECT_EQ(s->errorLabel()->text(), "Fehler: Datenbank nicht lesbar");
    // With no data there is no message either, unlike a loaded but empty group, which reports that
    // no addresses were found.
    s->sendEmailToAll(); // ends quietly
    ScreenHarness::settle(50);
    EXPECT_TRUE(h.messages().isEmpty());
}

TEST(GroupScreens, HomeTilesAndMenuOpenTheGroupScreens)
{
    ScreenHarness h("group_screens_targets");
    struct Case {
        const char* id;
        const char* title;
    };
    const Case cases[] = {
        { "group_email", "Gruppen-Email" }, { "familienrs", "Familienrechtsschutz" },
        { "outdated_data", "Veraltete Daten" }, { "youth", "Jugend" }, { "senioren", "Senioren" },
        { "beamte", "Beamte" }, { "frauenvertretung", "Frauenvertretung" },
    };
    for (const Case& c : cases) {
        // Each id is tried twice, as a tile and with the "drawer_" prefix as a menu entry, and
        // both must lead to a screen with the same title.
        for (const QString& id : { QString::fromUtf8(c.id), QStringLiteral("drawer_") + c.id }) {
            const ScreenFactory factory = id.startsWith(u"drawer_") ? drawerTarget(id, h.container(), "og")
                                                                     : tileTarget(id, h.container());
            ASSERT_TRUE(factory) << id.toStdString();
            // The cast gives null for a screen that is not a GroupScreen, so a wrong target fails
            // here and not at the title.
            auto* screen = qobject_cast<GroupScreen*>(factory());
            ASSERT_TRUE(screen) << id.toStdString();
            // No members are inserted and the title does not need them, so this does not wait for
            // the list as open() would.
            h.push(screen);
            EXPECT_EQ(screen->appBar()->title(), c.title) << id.toStdString();
            h.navigator()->pop();
        }
    }
}

TEST(GroupScreens, ExportHandsTheFilteredGroupToTheExportScreen)
{
    ScreenHarness h("group_screens_export");
    insertFixture(h);
    test::processEventsUntil([&] { return h.container().read(youthMaxAgeProvider).hasData(); });
    auto* s = open(h, new JugendScreen(h.container()));
    s->toggle();
    s->ageField()->clear();
    // The age is typed but not saved, and the export must still carry it: the filter label below
    // reads "unter99".
    QTest::keyClicks(s->ageField(), "99");
    s->openExport();
    ASSERT_TRUE(test::processEventsUntil([&] { return qobject_cast<MemberExportScreen*>(h.navigator()->top()); }));
    auto* exportScreen = qobject_cast<MemberExportScreen*>(h.navigator()->top());
    EXPECT_EQ(exportScreen->fileLabel(), "jugend");
    EXPECT_EQ(exportScreen->presetFilterLabels(), QStringList { "unter99" });
    // The first pop closes the export screen, the second the youth screen beneath it.
    h.navigator()->pop();
    h.navigator()->pop();

    // The outdated-data screen hands over under its own label; the group e-mail screen has no export.
    auto* outdated = open(h, new OutdatedDataScreen(h.container()));
    outdated->openExport();
    ASSERT_TRUE(test::processEventsUntil([&] { return qobject_cast<MemberExportScreen*>(h.navigator()->top()); }));
    EXPECT_EQ(qobject_cast<MemberExportScreen*>(h.navigator()->top())->fileLabel(), "veraltet");
}

// The cards of a group list without a mouse: Return and the row's accessible action open the
// member, the row's name reads the whole card, and its icons are buttons of their own that
// the arrow keys reach.
TEST(GroupScreens, RowsWorkByKeyboardAndAssistiveTools)
{
    test::FakePlatform platform;
    ScreenHarness h("group_screens_rows");
    insertFixture(h);
    auto* s = open(h, new JugendScreen(h.container()));
    QListView* list = s->listView();
    ASSERT_TRUE(list->isVisible());
    // The row is looked up by its display text, so the test does not rely on where sorting puts
    // Carla; -1 means she was not found.
    int carla = -1;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        if (list->model()->index(row, 0).data().toString() == u"Carla Zorn")
            carla = row;
    }
    ASSERT_GE(carla, 0);

    QAccessibleInterface* rowItem = test::accessible(list)->child(carla);
    ASSERT_NE(rowItem, nullptr);
    EXPECT_EQ(rowItem->role(), QAccessible::ListItem);
    // Worked out from the same helper as the fixture, because the birth date moves with the day of
    // the run.
    const QString born = bornYearsAgo(25).date().toString(u"dd.MM.yyyy"_s);
    EXPECT_EQ(rowItem->text(QAccessible::Name), u"Zorn, Carla, geboren am "_s + born + u", 25 Jahre, Verwaltung"_s);
    QStringList buttons;
    for (int i = 0; i < rowItem->childCount(); ++i) {
        QAccessibleInterface* b = rowItem->child(i);
        EXPECT_EQ(b->role(), QAccessible::PushButton);
        ASSERT_NE(b->actionInterface(), nullptr);
        EXPECT_EQ(b->actionInterface()->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });
        buttons << b->text(QAccessible::Name);
    }
    // The order matters below: e-mail is the third button, reached with three presses of Right and
    // as child 2.
    EXPECT_EQ(buttons, (QStringList { u"Anrufen"_s, u"Nachricht"_s, u"E-Mail"_s }));

    // The row's own action opens the member card.
    ASSERT_NE(rowItem->actionInterface(), nullptr);
    rowItem->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(test::processEventsUntil([&] { return qobject_cast<MemberCardScreen*>(h.navigator()->top()); }));
    h.navigator()->pop();
    ASSERT_EQ(h.navigator()->top(), s);

    // Return on the current card opens it; Right picks its buttons, Return presses the picked one.
    list->setFocus(Qt::OtherFocusReason);
    list->setCurrentIndex(list->model()->index(carla, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return qobject_cast<MemberCardScreen*>(h.navigator()->top()); }));
    h.navigator()->pop();
    ASSERT_EQ(h.navigator()->top(), s);
    // Focus and current row are set again after the return, so the keys start from Carla's card
    // and not from whatever was left.
    list->setFocus(Qt::OtherFocusReason);
    list->setCurrentIndex(list->model()->index(carla, 0));
    // From the card, the first press picks the call button, the second the message and the third
    // the e-mail. Return then presses that button and does not open the card, so the group screen
    // must still be on top.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return !platform.urlLauncher->launched.isEmpty(); }));
    EXPECT_TRUE(lastLink(platform).startsWith(u"mailto:carla@aih.example"_s)) << lastLink(platform).toStdString();
    EXPECT_EQ(h.navigator()->top(), s);

    // The icon buttons press through their accessible action too.
    const qsizetype before = platform.urlLauncher->launched.size();
    // The row and its button are fetched afresh here instead of reusing the interface from before
    // the screen changes.
    QAccessibleInterface* mail = test::accessible(list)->child(carla)->child(2);
    mail->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(test::processEventsUntil([&] { return platform.urlLauncher->launched.size() == before + 1; }));
    EXPECT_TRUE(lastLink(platform).startsWith(u"mailto:carla@aih.example"_s));
}
