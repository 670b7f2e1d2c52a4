/*
 * Exercises the member card screen from the outside: what it shows, what it stores and what it
 * hands to mail, address book and clipboard. A test that needs settings, custom fields or changes
 * writes them to the harness database, opens a card on a MemberData built by member(), then clicks
 * or types and reads the result from the widgets, the database or the fakes. Card holds the
 * environment these steps share. Much of the screen's work finishes through the event loop, so
 * results are polled with processEventsUntil() or waitForMessage() before they are compared.
 */
#include "accessibility_probe.h"
#include "core/platform/address_book.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/switch_tile.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/custom_field_providers.h"
#include "domain/providers/settings_provider.h"
#include "presentation/member/member_card_screen.h"
#include "presentation/member/widgets/change_line.h"
#include "presentation/member/widgets/contact_button.h"
#include "presentation/member/widgets/custom_field_dialog.h"
#include "presentation/member/widgets/custom_field_value_dialog.h"
#include "presentation/member/widgets/member_card_row.h"
#include "presentation/member/widgets/member_change_banner.h"

#include "fake_platform.h"
#include "member_fixtures.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velun;
using test::ScreenHarness;

namespace {

using Rows = QList<QPair<QString, QString>>;

// Noon, local time, on 15 June 2025. The expected ages, the years since entry and the 365 day
// limit are counted from this moment, so moving it changes literals such as "44 Jahre" and
// "14.06.2024" further down.
const QDateTime fixedNow(QDate(2025, 6, 15), QTime(12, 0));

// Pins the clock for its lifetime. The destructor clears the fixed time rather than bringing back
// an earlier one, so fixes do not nest: when an inner one ends, the outer one has ended too.
struct ClockFix {
    ClockFix() { Clock::setFixed(fixedNow); }
    ~ClockFix() { Clock::setFixed(std::nullopt); }
};

// Builds the smallest member the tests need: apart from the status, none of its values gives a
// row. A test that counts rows can therefore add up what it sets itself plus one, as the
// visibility test does with three fields and four rows.
MemberData member(const std::function<void(MemberData&)>& more = {})
{
    MemberData m;
    // The same number is written out in stored() and in the SQL inserts below. With another number
    // here, the values and changes stored for it would not reach the card.
    m.memberId = QStringLiteral("4711");
    m.firstName = QStringLiteral("Ada");
    m.lastName = QStringLiteral("Berg");
    m.dataMode = QStringLiteral("og");
    m.isActive = true;
    m.isInExitProcess = false;
    m.importedAt = fixedNow;
    // Runs after the defaults, so a test can override them, as the first one does with
    // isInExitProcess. The default argument is an empty function, and calling that would throw,
    // hence the check.
    if (more)
        more(m);
    return m;
}

// A complete environment for one test. The name goes to the harness, and each test uses its own.
struct Card {
    explicit Card(const QString& name)
        : h(name)
    {
        // Waits for one read of the settings, so the database has answered before a test starts
        // writing to it.
        test::await(h.database()->getSettings());
    }
    // Sets the field lists of both modes in one go. Each list is a JSON array of field names;
    // nullopt means nothing is stored for that mode, which shows every field, while "[]" shows
    // none.
    void cardFields(const std::optional<QString>& og, const std::optional<QString>& lf)
    {
        SettingsCompanion v;
        v.memberCardFieldsOg = og;
        v.memberCardFieldsLf = lf;
        test::await(h.database()->updateSettings(v));
        // The write goes straight to the database, so the provider has to be told to load again. A
        // card that is already open follows this reload, which the visibility test relies on.
        h.container().invalidate(settingsProvider);
    }
    // The general form of cardFields(): the callback fills in the columns to write, then the
    // provider reloads in the same way.
    void settings(const std::function<void(SettingsCompanion&)>& set)
    {
        SettingsCompanion v;
        set(v);
        test::await(h.database()->updateSettings(v));
        h.container().invalidate(settingsProvider);
    }
    // Opens a further card on top of those opened before; a test may open several in a row and
    // keep the pointers apart. The member is handed over directly and need not exist in the
    // database.
    MemberCardScreen* open(const MemberData& m)
    {
        auto* card = h.push(new MemberCardScreen(h.container(), m));
        // The stored field list decides which rows appear, so the card is returned only after the
        // settings have had time to load. settle() then lets the work that follows from them run.
        test::processEventsUntil([&] { return !h.container().read(settingsProvider).isLoading(); });
        ScreenHarness::settle();
        return card;
    }
    // Creates a definition through the service, not through the dialog. With the default mode
    // "both" the field appears on the og card and on the lf card.
    CustomFieldDefinitionData field(const QString& name, const QString& type, const QString& mode = QStringLiteral("both"))
    {
        return test::await(h.container().read(customFieldServiceProvider)->createFieldDefinition(name, type, std::nullopt, mode));
    }
    // Reads a value of the test member from the service, independent of what the card shows. A
    // field with no entry and a field whose entry is null both come back as nullopt.
    std::optional<QString> stored(qint64 id, const QString& mode = QStringLiteral("og"))
    {
        return test::await(h.container().read(customFieldServiceProvider)->getValuesForMember(QStringLiteral("4711"), mode))
            .value(id, std::nullopt);
    }
    // The order of these three matters: members are built from top to bottom and destroyed in
    // reverse. The harness thus starts with the fake platform and the fixed clock in place and is
    // gone before either of them is removed.
    test::FakePlatform platform;
    ClockFix clock;
    ScreenHarness h;
};

// Finds a button by its exact text and gives null if there is none. The verification test uses the
// null to show that a way of sending is not offered.
QPushButton* dialogButton(QDialog* dialog, const QString& text)
{
    for (auto* b : dialog->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// For dialogs with no class of their own to wait for. It looks through the top level windows while
// events are processed and returns null if no match turns up in time.
QDialog* waitForTitledDialog(const QString& title)
{
    QDialog* found = nullptr;
    test::processEventsUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The visibility check matters when the same dialog is opened twice: a closed one may
            // still exist under the same title, and without the check it could be taken for the
            // new one.
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == title) {
                found = d;
                return true;
            }
        }
        return false;
    });
    return found;
}

// Stands in for the system address book. Both calls answer with futures that are already finished;
// grant decides the permission at the moment of asking, and written keeps the contacts in the
// order they were saved.
class ScriptedAddressBook : public AddressBook {
public:
    bool grant = true;
    QList<ContactCard> written;
    QFuture<bool> requestPermission() override { return QtFuture::makeReadyFuture(grant); }
    QFuture<void> writeContact(const ContactCard& contact) override
    {
        written << contact;
        return QtFuture::makeReadyFuture();
    }
};

} // namespace

// The member is filled so that each row shows one rule of the display. The whole list is compared
// at once, so the order of the rows counts as much as their text.
TEST(MemberCardScreen, ShowsEveryRowOfAFullMemberWithItsDerivedValues)
{
    Card c(QStringLiteral("card_rows"));
    auto* card = c.open(member([](MemberData& m) {
        m.street = QStringLiteral("Gleisweg 4");
        m.city = QStringLiteral("Leipzig"); // no postal code: the blank is trimmed away
        m.state = QStringLiteral("Sachsen");
        // Born on 16 June 1980 and seen on 15 June 2025, the member is one day short of 45, so the
        // row must say 44.
        m.birthDate = QDateTime(QDate(1980, 6, 16), QTime(0, 0)); // birthday tomorrow
        m.gender = QString(); // empty, still a row
        // Blanks around the value and its case are ignored: "  JA " is shown as "Ja".
        m.famRs = QStringLiteral("  JA ");
        m.velunAppId = QStringLiteral("A-1");
        // One field may hold several numbers parted by a slash. This one gives 0170 111 and 0171
        // 222; the second mobile field repeats 0170 111, which is dropped, so two rows remain and
        // not three.
        m.mobilePrivate = QStringLiteral("0170 111 / 0171 222");
        m.mobilePrivate2 = QStringLiteral("0170 111");
        // Landline numbers are split at the slash too, but they share one row, joined by a dot,
        // where each mobile number gets a row of its own.
        m.phonePrivate = QStringLiteral("0341 1234567 / 0341 2");
        m.emailPrivate = QStringLiteral("ada@privat.de");
        m.company1 = QStringLiteral("DB");
        m.location1 = QStringLiteral("Werk Nord");
        m.activity = QStringLiteral("Lokführerin");
        // From 31 December 2024 to the fixed date is less than six months, yet the row says 1,
        // which matches 2025 minus 2024. The age above counts completed years instead.
        m.entryDate = QDateTime(QDate(2024, 12, 31), QTime(0, 0));
        m.mteSince = QDateTime(QDate(2025, 1, 2), QTime(0, 0));
        m.recruiterLastName = QStringLiteral("Cole");
        m.contributionGroup = QStringLiteral("B3");
        m.ogName = QString(); // empty: no row
        // isActive is still true from member(); the exit process takes precedence in the status
        // row.
        m.isInExitProcess = true;
    }));
    EXPECT_EQ(card->appBar()->title(), QStringLiteral("Mitgliederkarte"));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("memberName"))->text(), QStringLiteral("Ada Berg"));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("memberNumber"))->text(), QStringLiteral("Mitglieds-ID: 4711"));
    const Rows expected {
        {"Straße", "Gleisweg 4"},
        {"Ort", "Leipzig"},
        {"Staat", "Sachsen"},
        {"Geburtsdatum", "16.06.1980 (44 Jahre)"},
        {"Geschlecht", ""},
        {"FamRs", "Ja"},
        {"Velun App ID", "A-1"},
        {"Handy 1", "0170 111"},
        {"Handy 2", "0171 222"},
        {"Telefon", "0341 1234567  ·  0341 2"},
        {"E-Mail (privat)", "ada@privat.de"},
        {"Unternehmen", "DB"},
        {"Betrieb", "Werk Nord"},
        {"Tätigkeit", "Lokführerin"},
        {"Eintritt", "31.12.2024 (1 Jahre)"},
        {"MTE seit", "02.01.2025"},
        {"Werber", "Cole"},
        {"Beitragsgruppe", "B3"},
        {"Status", "Im Austritt"},
    };
    EXPECT_EQ(card->shownRows(), expected);
    EXPECT_EQ(card->sectionTitles(),
        (QStringList {"Persönliche Daten", "Kommunikation", "Betrieb und Beruf", "Mitgliedschaft"}));
    QStringList buttons;
    // The tooltips identify the buttons, and their order is part of the expectation.
    for (auto* b : card->contactButtons())
        buttons << b->toolTip();
    EXPECT_EQ(buttons, (QStringList {"Festnetz anrufen", "Handy anrufen", "Nachricht", "E-Mail"}));

    // The banner exists on a card without changes too and is only hidden, so it can appear later
    // without the card being built again.
    ASSERT_NE(card->changeBanner(), nullptr);
    EXPECT_FALSE(card->changeBanner()->isVisible()) << "no open changes";

    // Only the second mobile field holds a number: a row, but nothing to call or message.
    auto* second = c.open(member([](MemberData& m) { m.mobilePrivate2 = QStringLiteral("0172 9"); }));
    // With a single number the label is "Handy" without a count. It comes first because this
    // member has no personal data that would give a row before it.
    EXPECT_EQ(second->shownRows().first(), (QPair<QString, QString> {"Handy", "0172 9"}));
    EXPECT_TRUE(second->contactButtons().isEmpty());

    // A birth date in the future stands as it is, with no age.
    auto* unborn = c.open(member([](MemberData& m) { m.birthDate = QDateTime(QDate(2049, 3, 1), QTime(0, 0)); }));
    EXPECT_TRUE(unborn->shownRows().contains(QPair<QString, QString> {"Geburtsdatum", "01.03.2049"}));
}

// At a large desktop font every label of the card shows whole, with room before its value (a
// word cannot wrap, so the column must hold the longest), and the headings stay larger than the
// text below them.
TEST(MemberCardScreen, LargeDesktopFontCutsNoLabelAndKeepsTheHeadingsLarger)
{
    const QFont desktop = QApplication::font();
    // Puts the font back when the test ends, also when an ASSERT leaves it early. The application
    // font is shared by the whole process and would otherwise change the tests that run
    // afterwards.
    const struct Restore {
        QFont font;
        ~Restore() { QApplication::setFont(font); }
    } restore { desktop };
    for (const double points : { 13.0, 16.0 }) {
        SCOPED_TRACE(points);
        QFont large = desktop;
        large.setPointSizeF(points);
        // Has to come before the card is built, so that widths and heading sizes are worked out
        // from the large font.
        QApplication::setFont(large);
        Card c(QStringLiteral("card_large_font"));
        auto* card = c.open(member([](MemberData& m) {
            m.street = QStringLiteral("Gleisweg 4");
            m.birthDate = QDateTime(QDate(1980, 6, 16), QTime(0, 0));
            m.emailPrivate = QStringLiteral("ada@privat.de");
            m.company1 = QStringLiteral("DB");
            m.workLocation = QStringLiteral("Leipzig");
            m.contributionGroup = QStringLiteral("B3");
        }));
        const QList<MemberCardRow*> rows = card->findChildren<MemberCardRow*>();
        ASSERT_FALSE(rows.isEmpty());
        // Collects the largest font used by a value; each heading is then compared with this one
        // number.
        int textPixels = 0;
        for (const MemberCardRow* row : rows) {
            const QLabel* label = row->labelLabel();
            const QFontMetrics metrics = label->fontMetrics();
            // A label of several words may break at its blanks, so each word is measured by
            // itself. The comparison is strict: a word exactly as wide as the column would touch
            // the value.
            for (const QString& word : row->label().split(u' '))
                EXPECT_LT(metrics.horizontalAdvance(word), label->contentsRect().width()) << row->label().toStdString();
            textPixels = std::max(textPixels, QFontInfo(row->valueLabel()->font()).pixelSize());
        }
        for (const char* heading : { "Persönliche Daten", "Mitgliedschaft" }) {
            QLabel* found = nullptr;
            for (QLabel* l : card->findChildren<QLabel*>())
                found = l->text() == QString::fromUtf8(heading) ? l : found;
            ASSERT_NE(found, nullptr) << heading;
            // Fonts may be set in points or in pixels. QFontInfo gives the pixel size actually
            // used, so the two can be compared either way.
            EXPECT_GT(QFontInfo(found->font()).pixelSize(), textPixels) << heading;
        }
        EXPECT_GT(QFontInfo(card->findChild<QLabel*>(QStringLiteral("memberName"))->font()).pixelSize(), textPixels);
    }
}

// The stored list is kept per mode. The test moves from a list in og to no list in lf and then to
// an empty one, all on the same open card, which has to follow each change.
TEST(MemberCardScreen, RowsFollowTheStoredFieldsOfTheActiveMode)
{
    Card c(QStringLiteral("card_visibility"));
    c.cardFields(QStringLiteral("[\"birthDate\",\"status\"]"), std::nullopt);
    // City and mobile number are set but missing from the stored list, so they must not show up in
    // og. In lf they return: birth date, city, mobile and status make four rows.
    auto* card = c.open(member([](MemberData& m) {
        m.birthDate = QDateTime(QDate(1990, 1, 1), QTime(0, 0));
        m.city = QStringLiteral("Halle");
        m.mobilePrivate = QStringLiteral("0170 1");
    }));
    EXPECT_EQ(card->shownRows(), (Rows {{"Geburtsdatum", "01.01.1990 (35 Jahre)"}, {"Status", "Aktiv"}}));

    test::await(c.h.container().notifier(activeViewProvider).setActiveView(QStringLiteral("lf")));
    ASSERT_TRUE(test::processEventsUntil([&] { return card->appBar()->title() == u"WB Mitgliederkarte"; }));
    // Read right after the wait for the title, with no wait of its own, so the rows have to change
    // no later than the title does.
    EXPECT_EQ(card->shownRows().size(), 4) << "lf stores nothing: every field";

    // An empty list hides every row; headings, contact buttons and the two actions stay.
    c.cardFields(std::nullopt, QStringLiteral("[]"));
    ASSERT_TRUE(test::processEventsUntil([&] { return card->shownRows().isEmpty(); }));
    EXPECT_EQ(card->sectionTitles().size(), 4);
    // The contact button takes its number from the member and not from the row, so it stays
    // although the row with the number is hidden.
    EXPECT_NE(card->contactButton(QStringLiteral("Handy anrufen")), nullptr);
    EXPECT_TRUE(test::processEventsUntil([&] { return card->verificationButton()->isVisible(); }));
    EXPECT_TRUE(card->addressBookButton()->isEnabled());
}

// First checks the rule by itself at its edges, then the warning on a real card.
TEST(MemberCardScreen, WarnsOfDataConfirmedMoreThan365DaysAgo)
{
    // Needed here because isDataOutdated() is called before a Card, with its own fixed clock,
    // exists.
    ClockFix clock;
    // The limit is exclusive and exact to the second: 365 days to the second still pass, one
    // second more does not. A member with no date at all gets no warning.
    const struct {
        std::optional<qint64> secondsAgo;
        bool outdated;
    } cases[] = {
        {std::nullopt, false},
        {364LL * 86400, false},
        {365LL * 86400, false},
        {365LL * 86400 + 1, true},
        {366LL * 86400, true},
    };
    for (const auto& t : cases) {
        const MemberData m = member([&](MemberData& x) {
            if (t.secondsAgo)
                x.mteSince = fixedNow.addSecs(-*t.secondsAgo);
        });
        // In a failure message, -1 stands for the case without a date.
        EXPECT_EQ(MemberCardScreen::isDataOutdated(m), t.outdated) << t.secondsAgo.value_or(-1);
    }

    Card c(QStringLiteral("card_outdated"));
    // 366 days before 15 June 2025 is 14 June 2024, the date the warning must quote.
    auto* card = c.open(member([](MemberData& m) { m.mteSince = fixedNow.addDays(-366); }));
    ASSERT_NE(card->outdatedWarning(), nullptr);
    QStringList texts;
    for (auto* l : card->outdatedWarning()->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Veraltete Daten")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Letzter MTE vor mehr als 365 Tagen (14.06.2024)")));
    auto* fresh = c.open(member([](MemberData& m) { m.mteSince = fixedNow.addDays(-364); }));
    // Unlike the change banner, which is only hidden, the warning is null when it does not apply,
    // so callers have to check the pointer.
    EXPECT_EQ(fresh->outdatedWarning(), nullptr);
}

// Both functions are static, so this test needs no card, no database and no clock.
TEST(MemberCardScreen, FormatsValues)
{
    // A missing value and an empty one both become a dash, whatever the type. A date is accepted
    // in ISO form, with or without a time, and in the German form. Yes/no values ignore case, and
    // text is passed on unchanged, markup included.
    const struct {
        std::optional<QString> value;
        const char* type;
        const char* shown;
    } custom[] = {
        {std::nullopt, "text", "—"},
        {QString(), "number", "—"},
        {QStringLiteral("2024-03-05"), "date", "05.03.2024"},
        {QStringLiteral("2024-03-05T10:00:00"), "date", "05.03.2024"},
        {QStringLiteral("05.03.2024"), "date", "05.03.2024"},
        {QStringLiteral("TRUE"), "boolean", "Ja"},
        {QStringLiteral("ja"), "boolean", "Ja"},
        {QStringLiteral(" 1"), "boolean", "Nein"}, // not trimmed, like the editor's switch
        {QStringLiteral("nein"), "boolean", "Nein"},
        {QStringLiteral("<b>x</b>"), "text", "<b>x</b>"},
    };
    for (const auto& t : custom)
        EXPECT_EQ(MemberCardScreen::formatCustomValue(t.value, QString::fromLatin1(t.type)), QString::fromUtf8(t.shown))
            << t.value.value_or("null").toStdString() << " " << t.type;

    // Differs from the custom yes/no above in two ways: blanks around the value are ignored, and a
    // missing value reads "Nein" rather than a dash.
    const struct {
        std::optional<QString> value;
        const char* shown;
    } yesNo[] = {{QStringLiteral(" JA "), "Ja"}, {QStringLiteral("yes"), "Ja"}, {QStringLiteral("1"), "Ja"},
        {QStringLiteral("nein"), "Nein"}, {QStringLiteral("0"), "Nein"}, {std::nullopt, "Nein"}};
    for (const auto& t : yesNo)
        EXPECT_EQ(MemberCardScreen::formatYesNo(t.value), QString::fromLatin1(t.shown)) << t.value.value_or("null").toStdString();
}

// Takes one field of each type through a full round: the card shows it, the dialog edits it, the
// service stores it and the open card shows the new value.
TEST(MemberCardScreen, CustomFieldsOfEachTypeAreEditedAndStored)
{
    Card c(QStringLiteral("card_custom"));
    const auto text = c.field(QStringLiteral("Schicht"), QStringLiteral("text"));
    const auto number = c.field(QStringLiteral("Schuhgröße"), QStringLiteral("number"));
    const auto date = c.field(QStringLiteral("Schulung"), QStringLiteral("date"));
    const auto flag = c.field(QStringLiteral("Vertrauensperson"), QStringLiteral("boolean"));
    // Neither this field nor the hidden one may show on the og card. Six definitions are created
    // and four rows are expected.
    c.field(QStringLiteral("Nur WB"), QStringLiteral("text"), QStringLiteral("lf"));
    const auto hidden = c.field(QStringLiteral("Versteckt"), QStringLiteral("text"));
    CustomFieldDefinitionUpdate hide;
    hide.isVisible = false;
    test::await(c.h.container().read(customFieldServiceProvider)->updateFieldDefinition(hidden.id, hide));
    // Values of other members feed the suggestions of the text field.
    auto service = c.h.container().read(customFieldServiceProvider);
    test::await(service->setFieldValue(QStringLiteral("4711"), QStringLiteral("og"), text.id, QStringLiteral("Nord")));
    // The four values cover the rules for suggestions: another member's value is offered, one from
    // the other mode as well, and "Nord", which member 3 shares with the edited one, is not.
    test::await(service->setFieldValue(QStringLiteral("1"), QStringLiteral("og"), text.id, QStringLiteral("Nordost")));
    test::await(service->setFieldValue(QStringLiteral("2"), QStringLiteral("lf"), text.id, QStringLiteral("Süd")));
    test::await(service->setFieldValue(QStringLiteral("3"), QStringLiteral("og"), text.id, QStringLiteral("Nord")));

    auto* card = c.open(member());
    // The custom rows arrive after the card has opened, so their number is awaited before they are
    // compared.
    ASSERT_TRUE(test::processEventsUntil([&] { return card->shownCustomRows().size() == 4; }));
    EXPECT_EQ(card->shownCustomRows(),
        (Rows {{"Schicht", "Nord"}, {"Schuhgröße", "—"}, {"Schulung", "—"}, {"Vertrauensperson", "—"}}));
    EXPECT_TRUE(card->sectionTitles().contains(QStringLiteral("Eigene Felder")));

    // The button and the value field say which field they are for (a yes/no switch says "Wert").
    const auto edit = [&](const QString& name) {
        const QString button = test::accessibleNameOf(card->customEditButton(name));
        EXPECT_TRUE(button.startsWith(name + QStringLiteral(": ")) && button.endsWith(QStringLiteral(", bearbeiten")))
            << button.toStdString();
        QTest::mouseClick(card->customEditButton(name), Qt::LeftButton);
        auto* d = ScreenHarness::waitForDialog<CustomFieldValueDialog>();
        // An ASSERT cannot be used here, because it returns without a value and this lambda
        // returns the dialog. Each caller therefore checks for null itself.
        EXPECT_NE(d, nullptr) << name.toStdString();
        if (d) {
            // A dialog has either a text field or a switch, and the other pointer is null. The
            // cast gives both branches of the condition the common type QWidget*.
            EXPECT_EQ(test::accessibleNameOf(d->textField() ? static_cast<QWidget*>(d->textField()) : d->valueSwitch()),
                d->textField() ? name : QStringLiteral("Wert"));
        }
        return d;
    };
    // Saves and waits until the dialog has closed. The pointer must not be used afterwards, since
    // the dialog may have been deleted by then.
    const auto save = [&](CustomFieldValueDialog* d) {
        // A QPointer turns null when its object is deleted, so the wait ends properly whether the
        // dialog is deleted or merely hidden.
        QPointer<CustomFieldValueDialog> guard(d);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(test::processEventsUntil([&] { return guard.isNull() || !guard->isVisible(); }));
    };

    auto* d = edit(QStringLiteral("Schicht"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->textField()->text(), QStringLiteral("Nord"));
    EXPECT_EQ(d->shownSuggestions(), (QStringList {"Nordost", "Süd"})) << "the member's own value is not offered";
    d->textField()->setText(QStringLiteral("no"));
    // The typed text filters without regard to case: "no" keeps "Nordost" and drops "Süd".
    EXPECT_EQ(d->shownSuggestions(), (QStringList {"Nordost"}));
    d->chooseSuggestion(QStringLiteral("Nordost"));
    save(d);
    // Read without a further wait, so the write has to come before this read once the dialog is
    // closed.
    EXPECT_EQ(c.stored(text.id), QStringLiteral("Nordost"));

    d = edit(QStringLiteral("Schuhgröße"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->textField()->placeholderText(), QStringLiteral("Zahl eingeben"));
    d->textField()->setText(QStringLiteral("  42 "));
    save(d);
    // The blanks typed around the number are removed before it is stored.
    EXPECT_EQ(c.stored(number.id), QStringLiteral("42"));

    d = edit(QStringLiteral("Schulung"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->textField()->placeholderText(), QStringLiteral("TT.MM.JJJJ"));
    d->textField()->setText(QStringLiteral("2024-03-05"));
    save(d);
    // Dates are stored in ISO form, although the placeholder asks for the German one; only the
    // card turns them into 05.03.2024.
    EXPECT_EQ(c.stored(date.id), QStringLiteral("2024-03-05"));

    d = edit(QStringLiteral("Vertrauensperson"));
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->valueSwitch(), nullptr);
    // A field without a value starts as off, while the card shows a dash for it and not "Nein".
    EXPECT_FALSE(d->valueSwitch()->isChecked());
    d->valueSwitch()->setChecked(true);
    save(d);
    EXPECT_EQ(c.stored(flag.id), QStringLiteral("true"));

    // The switch was saved last, so its "Ja" is the sign that the card has caught up. value(3)
    // gives an empty pair if there are fewer rows, so the condition can be tried while the list is
    // being refilled.
    ASSERT_TRUE(test::processEventsUntil([&] { return card->shownCustomRows().value(3).second == u"Ja"; }));
    EXPECT_EQ(card->shownCustomRows(),
        (Rows {{"Schicht", "Nordost"}, {"Schuhgröße", "42"}, {"Schulung", "05.03.2024"}, {"Vertrauensperson", "Ja"}}));

    // Blanks store no value; cancelling stores nothing.
    d = edit(QStringLiteral("Schuhgröße"));
    ASSERT_NE(d, nullptr);
    d->textField()->setText(QStringLiteral("   "));
    save(d);
    EXPECT_EQ(c.stored(number.id), std::nullopt);
    d = edit(QStringLiteral("Schicht"));
    ASSERT_NE(d, nullptr);
    d->textField()->setText(QStringLiteral("Weg"));
    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    // Gives a write that was wrongly started by cancelling the time to happen, so that the next
    // check would notice it.
    ScreenHarness::settle();
    EXPECT_EQ(c.stored(text.id), QStringLiteral("Nordost"));
    ASSERT_TRUE(test::processEventsUntil([&] { return card->shownCustomRows().value(1).second == u"—"; }));

    // The lf card shows the lf-only field and the lf values.
    test::await(c.h.container().notifier(activeViewProvider).setActiveView(QStringLiteral("lf")));
    ASSERT_TRUE(test::processEventsUntil([&] { return card->shownCustomRows().size() == 5; }));
    // The member's "Nordost" belongs to og. Values are kept per mode, so the same field is empty
    // here.
    EXPECT_EQ(card->shownCustomRows().value(0), (QPair<QString, QString> {"Schicht", "—"}));
    // The lf field comes last, after "Vertrauensperson", which follows the order of creation and
    // not the alphabet.
    EXPECT_EQ(card->shownCustomRows().value(4).first, QStringLiteral("Nur WB"));
}

// The value of a custom field stands in a label outside the Tab order: its button says it. Saved
// by keyboard, the card says so and gives the keyboard back to the button, which says the new
// value.
TEST(MemberCardScreen, CustomFieldButtonSaysTheValueAndTakesTheKeyboardBackAfterSaving)
{
    Card c(QStringLiteral("card_custom_keys"));
    const auto size = c.field(QStringLiteral("Schuhgröße"), QStringLiteral("number"));
    c.field(QStringLiteral("Schicht"), QStringLiteral("text"));
    test::await(c.h.container().read(customFieldServiceProvider)->setFieldValue(QStringLiteral("4711"), QStringLiteral("og"),
                                                                               size.id, QStringLiteral("42")));
    auto* card = c.open(member());
    ASSERT_TRUE(test::processEventsUntil([&] { return card->shownCustomRows().size() == 2; }));
    EXPECT_EQ(test::accessibleNameOf(card->customEditButton(QStringLiteral("Schuhgröße"))),
        QStringLiteral("Schuhgröße: 42, bearbeiten"));
    // A missing value is put into words here, where the card itself shows a dash.
    EXPECT_EQ(test::accessibleNameOf(card->customEditButton(QStringLiteral("Schicht"))),
        QStringLiteral("Schicht: kein Wert, bearbeiten"));

    QToolButton* button = card->customEditButton(QStringLiteral("Schuhgröße"));
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    auto* d = ScreenHarness::waitForDialog<CustomFieldValueDialog>();
    ASSERT_NE(d, nullptr);
    // Typing then replaces the old value; otherwise the 43 would be added to the 42 that is
    // already there.
    d->textField()->selectAll();
    QTest::keyClicks(d->textField(), QStringLiteral("43"));
    d->saveButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d->saveButton(), Qt::Key_Space);

    EXPECT_TRUE(c.h.waitForMessage(QStringLiteral("Schuhgröße gespeichert")));
    ASSERT_TRUE(test::processEventsUntil([&] {
        // Fetched again on every try, because saving may replace the rows and their buttons. The
        // pointer taken before the dialog opened may no longer be the one on the card.
        QToolButton* now = card->customEditButton(QStringLiteral("Schuhgröße"));
        // focusWidget() of the window names the widget that holds the focus within it, even if the
        // window itself is not the active one.
        return now && test::accessibleNameOf(now) == u"Schuhgröße: 43, bearbeiten" && card->window()->focusWidget() == now;
    })) << "focus on " << (card->window()->focusWidget() ? test::accessibleNameOf(card->window()->focusWidget()).toStdString()
                                                          : std::string("nothing"));
    EXPECT_EQ(c.stored(size.id), QStringLiteral("43"));
}

// Follows the text from the stored templates through the choice in the dialog to the mailto link
// that the fake launcher records.
TEST(MemberCardScreen, SendsTheDataVerificationFromTheTemplates)
{
    Card c(QStringLiteral("card_verification"));
    c.settings([](SettingsCompanion& s) {
        // The name is filled in from the member. The signature has no stored value, and its line
        // break stays in the text.
        s.dataVerificationTemplate = QStringLiteral("Hallo {{firstName}}, bitte prüfen.\n{{signature}}");
        // The subjects are stored as one JSON object with a key per kind of mail. The "&" is there
        // on purpose: it also separates the parts of a link's query.
        s.emailSubjects = QStringLiteral("{\"dataVerification\":\"Abgleich {{lastName}} & mehr\"}");
    });
    auto* card = c.open(member([](MemberData& m) {
        m.emailAih = QStringLiteral("ada@aih.de");
        m.mobilePrivate = QStringLiteral("0170 1");
    }));
    QTest::mouseClick(card->verificationButton(), Qt::LeftButton);
    QDialog* dialog = waitForTitledDialog(QStringLiteral("Datenabgleich senden"));
    ASSERT_NE(dialog, nullptr);
    // This way of sending is offered because the member has a mobile number; the member further
    // down has none.
    ASSERT_NE(dialogButton(dialog, QStringLiteral("Per WhatsApp")), nullptr);
    QTest::mouseClick(dialogButton(dialog, QStringLiteral("Per E-Mail")), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] { return !c.platform.urlLauncher->launched.isEmpty(); }));
    const QUrl mail = c.platform.urlLauncher->launched.last();
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QStringLiteral("ada@aih.de"));
    // The query is taken apart while still encoded and decoded only afterwards. Decoded first, the
    // subject would end at its own "&" and read "Abgleich Berg ".
    const QUrlQuery query(mail.query(QUrl::FullyEncoded));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Abgleich Berg & mehr"));
    // No signature stored: the placeholder goes, nothing else is added.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("Hallo Ada, bitte prüfen.\n"));

    // Without any stored subject the built-in one; without an address no e-mail offered.
    c.settings([](SettingsCompanion& s) { s.emailSubjects = std::nullopt; });
    QTest::mouseClick(card->verificationButton(), Qt::LeftButton);
    dialog = waitForTitledDialog(QStringLiteral("Datenabgleich senden"));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialogButton(dialog, QStringLiteral("Per E-Mail")), Qt::LeftButton);
    // Waits for a second launch, since last() would otherwise still give the first mail.
    ASSERT_TRUE(test::processEventsUntil([&] { return c.platform.urlLauncher->launched.size() == 2; }));
    EXPECT_EQ(QUrlQuery(c.platform.urlLauncher->launched.last().query(QUrl::FullyEncoded))
                  .queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
        QStringLiteral("Datenabgleich erforderlich"));

    // With neither address nor mobile number the dialog still opens, but only without the two ways
    // of sending.
    auto* noMail = c.open(member());
    QTest::mouseClick(noMail->verificationButton(), Qt::LeftButton);
    dialog = waitForTitledDialog(QStringLiteral("Datenabgleich senden"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialogButton(dialog, QStringLiteral("Per E-Mail")), nullptr);
    EXPECT_EQ(dialogButton(dialog, QStringLiteral("Per WhatsApp")), nullptr);
    // Closes the dialog, so that it is not left open when the test ends.
    QTest::mouseClick(dialogButton(dialog, QStringLiteral("Abbrechen")), Qt::LeftButton);
}

// The "E-Mail" button says so when no mail program opens the draft: none named for mail links,
// or one named that fails (said as such), pressed by mouse or by keyboard.
TEST(MemberCardScreen, TheMailButtonSaysWhenNoMailProgramOpens)
{
    Card c(QStringLiteral("card_no_mail_program"));
    auto* card = c.open(member([](MemberData& m) { m.emailPrivate = QStringLiteral("ada@privat.de"); }));
    ContactButton* mail = nullptr;
    for (auto* b : card->contactButtons())
        if (b->toolTip() == u"E-Mail")
            mail = b;
    ASSERT_NE(mail, nullptr);
    const QString text = QStringLiteral("E-Mail nicht möglich (kein E-Mail-Programm). Adresse: ada@privat.de");

    // No kind of link can be opened now. The card must find this out before trying, which is why
    // nothing may appear in launched.
    c.platform.urlLauncher->launchable.clear();
    QTest::mouseClick(mail, Qt::LeftButton);
    EXPECT_TRUE(c.h.waitForMessage(text));
    EXPECT_TRUE(c.platform.urlLauncher->launched.isEmpty());

    c.platform.urlLauncher->launchable.insert(QStringLiteral("mailto"));
    // The second way to fail: mail links are supported, but opening one does not work. The attempt
    // is recorded in launched, and the message names the other reason.
    c.platform.urlLauncher->launchResult = false;
    mail->setFocus(Qt::TabFocusReason);
    QTest::keyClick(mail, Qt::Key_Space);
    ASSERT_TRUE(test::processEventsUntil([&] { return c.platform.urlLauncher->launched.size() == 1; }));
    EXPECT_TRUE(c.h.waitForMessage(QStringLiteral(
        "E-Mail nicht möglich (das E-Mail-Programm konnte den Entwurf nicht öffnen). Adresse: ada@privat.de")));
    // The first message must not have been shown again for the second failure.
    EXPECT_EQ(c.h.messages().count(text), 1);
}

// Goes through the outcomes in turn: no address book, permission refused, a member with nothing
// but a name, and one with everything filled in.
TEST(MemberCardScreen, SavingToTheAddressBook)
{
    Card c(QStringLiteral("card_contacts"));
    auto* bare = c.open(member());
    // This platform offers no address book.
    QTest::mouseClick(bare->addressBookButton(), Qt::LeftButton);
    EXPECT_TRUE(c.h.waitForMessage(QStringLiteral("Fehler beim Speichern: Kein Adressbuch auf diesem System verfügbar")));

    auto book = std::make_shared<ScriptedAddressBook>();
    // Registered after the card was opened. The same card has to find it, so the address book is
    // looked up at the click and not when the card is built.
    PluginRegistry::instance().set<AddressBook>(book);
    book->grant = false;
    QTest::mouseClick(bare->addressBookButton(), Qt::LeftButton);
    EXPECT_TRUE(c.h.waitForMessage(QStringLiteral("Berechtigung für Kontakte wurde verweigert")));
    // A refusal has to end the action before anything is written.
    EXPECT_TRUE(book->written.isEmpty());

    book->grant = true;
    QTest::mouseClick(bare->addressBookButton(), Qt::LeftButton);
    EXPECT_TRUE(c.h.waitForMessage(QStringLiteral("Ada Berg wurde ins Telefonbuch gespeichert")));
    // Only checked after the message, which must therefore not appear before the contact has been
    // written.
    ASSERT_EQ(book->written.size(), 1);
    EXPECT_EQ(book->written[0].givenName, QStringLiteral("Ada"));
    EXPECT_TRUE(book->written[0].phones.isEmpty());
    EXPECT_TRUE(book->written[0].emails.isEmpty());
    EXPECT_TRUE(book->written[0].company.isEmpty());
    EXPECT_TRUE(book->written[0].note.isEmpty());

    auto* full = c.open(member([](MemberData& m) {
        m.mobilePrivate = QStringLiteral("0170 1111111 / 0170 2");
        m.mobilePrivate2 = QStringLiteral("0171 3");
        m.phonePrivate = QStringLiteral("0341 4");
        m.emailPrivate = QStringLiteral("p@x.de");
        m.emailAih = QStringLiteral("a@x.de");
        m.company1 = QStringLiteral("DB");
        m.location1 = QStringLiteral("Werk");
    }));
    QTest::mouseClick(full->addressBookButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] { return book->written.size() == 2; }));
    // A reference into the list, good only as long as nothing more is written; no click follows.
    const ContactCard& contact = book->written[1];
    // The order is fixed: the numbers of the first mobile field split at the slash, then the
    // second mobile field, then the landline. Mobile and home numbers carry different labels.
    EXPECT_EQ(contact.phones,
        (QList<ContactPhone> {{"0170 1111111", ContactLabel::Mobile}, {"0170 2", ContactLabel::Mobile},
            {"0171 3", ContactLabel::Mobile}, {"0341 4", ContactLabel::Home}}));
    // The private address is labelled as home, the other one as work.
    EXPECT_EQ(contact.emails, (QList<ContactEmail> {{"p@x.de", ContactLabel::Home}, {"a@x.de", ContactLabel::Work}}));
    EXPECT_EQ(contact.company, QStringLiteral("DB"));
    EXPECT_EQ(contact.note, QStringLiteral("Betrieb: Werk"));
}

// The value looks like markup, which shows that the characters themselves are displayed and
// copied.
TEST(MemberCardScreen, CopiesARowFromItsMenuOrWithTheCopyKeys)
{
    Card c(QStringLiteral("card_copy"));
    auto* card = c.open(member([](MemberData& m) { m.company1 = QStringLiteral("<i>DB</i>"); }));
    MemberCardRow* row = nullptr;
    for (auto* r : card->rows()) {
        if (r->label() == u"Unternehmen")
            row = r;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->valueLabel()->textFormat(), Qt::PlainText);
    // The clipboard outlives a test, so it is emptied first; old content could otherwise make the
    // check pass.
    QApplication::clipboard()->clear();
    row->setFocus();
    // Uses the copy keys of the running platform instead of a fixed combination.
    QTest::keySequence(row, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("<i>DB</i>"));
    EXPECT_TRUE(c.h.waitForMessage(QStringLiteral("Unternehmen kopiert")));
}

// The change is put into the table directly, before the card opens, with the member number and
// mode of member(). The card must find it by these and show its banner.
TEST(MemberCardScreen, ShowsTheMembersOpenChanges)
{
    Card c(QStringLiteral("card_changes"));
    test::await(c.h.database()->run([](Connection& conn) {
        conn.execute(QStringLiteral("INSERT INTO member_changes (member_id, data_mode, change_type, import_date) "
                                    "VALUES ('4711', 'og', 'new', 0)"),
            {});
    }));
    auto* card = c.open(member());
    ASSERT_TRUE(test::processEventsUntil([&] { return card->changeBanner()->isVisible(); }));
    EXPECT_EQ(card->changeBanner()->memberId(), QStringLiteral("4711"));
    EXPECT_EQ(card->changeBanner()->title(), QStringLiteral("Seit letztem Import: neu aufgenommen"));
}

// A card opened before a field was filled from a member column shows the filled value, and
// its editor starts from it (so "Speichern" there cannot overwrite it with nothing).
TEST(MemberCardScreen, FieldFilledFromAColumnReachesAnOpenCard)
{
    Card c(QStringLiteral("card_populated"));
    // The dialog fills the field from the members in the database, not from the MemberData of the
    // open card, so the same member has to exist in both places.
    test::insertMembers(*c.h.database(),
        {test::memberRow("4711", "Ada", "Berg", [](auto& m) { m.company1 = QStringLiteral("Werk Nord"); })});
    auto* card = c.open(member([](MemberData& m) { m.company1 = QStringLiteral("Werk Nord"); }));
    EXPECT_TRUE(card->shownCustomRows().isEmpty());

    // Without a definition to edit, the dialog creates a new field.
    auto* dialog = new CustomFieldDialog(c.h.container(), std::nullopt, card, card);
    dialog->show();
    dialog->nameField()->setText(QStringLiteral("Werk"));
    // The entry is picked by its data, the column name, so the check does not depend on the text
    // shown in the list.
    dialog->populateBox()->setCurrentIndex(dialog->populateBox()->findData(QStringLiteral("company1")));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(c.h.waitForMessage(QStringLiteral("1 Werte übernommen.")));
    // The card was open the whole time; it has to show the new row without being opened again.
    ASSERT_TRUE(test::processEventsUntil([&] { return card->shownCustomRows() == Rows {{"Werk", "Werk Nord"}}; }))
        << card->shownCustomRows().value(0).second.toStdString();

    QTest::mouseClick(card->customEditButton(QStringLiteral("Werk")), Qt::LeftButton);
    auto* editor = ScreenHarness::waitForDialog<CustomFieldValueDialog>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->textField()->text(), QStringLiteral("Werk Nord"));
    editor->reject();
}

// A stored value that looks like markup shows as the characters it is, in the change line's
// tooltip too.
TEST(MemberCardScreen, ChangeLineTooltipShowsMarkupAsText)
{
    // Declared before the card, so the style sheet is removed only after the card is gone.
    struct ThemeScope {
        ThemeScope() { AppTheme::apply(AppTheme::lightTheme()); }
        ~ThemeScope() { qApp->setStyleSheet({}); }
    } theme;
    Card c(QStringLiteral("card_change_markup"));
    test::await(c.h.database()->run([](Connection& conn) {
        conn.execute(QStringLiteral("INSERT INTO member_changes (member_id, data_mode, change_type, field, old_value, "
                                    "new_value, import_date) VALUES ('4711', 'og', 'modified', 'city', '<b>x</b>', "
                                    "'<i>y</i> & z', 0)"),
            {});
    }));
    auto* card = c.open(member());
    ASSERT_TRUE(test::processEventsUntil([&] { return card->changeBanner()->lines().size() == 1; }));
    ChangeLine* line = card->changeBanner()->lines().first();
    ASSERT_TRUE(test::processEventsUntil([&] { return line->isVisible(); }));
    // No real mouse rests on the line, so the event that asks for a tooltip is sent by hand.
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), line->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(line, &help);
    ASSERT_TRUE(test::processEventsUntil([] { return QToolTip::isVisible(); }));
    const QString shown = QToolTip::text();
    // The tooltip may be plain text or HTML, and either way only what the user reads is compared.
    // If the values went into HTML unescaped, the tags would vanish here and "<b>x</b>" would read
    // as "x".
    const QString read = Qt::mightBeRichText(shown) ? QTextDocumentFragment::fromHtml(shown).toPlainText() : shown;
    EXPECT_EQ(read, QStringLiteral("Ort: <b>x</b> → <i>y</i> & z"));
    // The tooltip belongs to the application and not to the card, so it would stay up for the
    // tests that follow.
    QToolTip::hideText();
}

// Control characters are filtered when they are pasted, not when a stored value is loaded or
// saved. The stored tab must therefore survive a save without edits and one with an addition.
TEST(MemberCardScreen, ControlCharactersPastedIntoACustomValueAreDroppedAndStoredOnesKept)
{
    Card c(QStringLiteral("card_custom_controls"));
    const auto text = c.field(QStringLiteral("Schicht"), QStringLiteral("text"));
    // As an import may have brought it in.
    auto service = c.h.container().read(customFieldServiceProvider);
    test::await(service->setFieldValue(QStringLiteral("4711"), QStringLiteral("og"), text.id, QStringLiteral("Früh\tSpät")));
    auto* card = c.open(member());
    ASSERT_TRUE(test::processEventsUntil([&] { return card->shownCustomRows().size() == 1; }));

    // An empty argument saves without touching the text. The ASSERT inside leaves only this
    // lambda, and the test goes on with its next check.
    const auto editAndSave = [&](const QString& pasted) {
        QTest::mouseClick(card->customEditButton(QStringLiteral("Schicht")), Qt::LeftButton);
        QPointer<CustomFieldValueDialog> d = ScreenHarness::waitForDialog<CustomFieldValueDialog>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->textField()->text(), c.stored(text.id).value_or(QString())) << "shown as stored";
        if (!pasted.isEmpty()) {
            QApplication::clipboard()->setText(pasted);
            d->activateWindow();
            d->textField()->setFocus(Qt::OtherFocusReason);
            // Puts the cursor at the end without selecting anything, so the paste is added and
            // does not replace the old text.
            d->textField()->end(false);
            QTest::keyClick(d->textField(), Qt::Key_V, Qt::ControlModifier);
        }
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(test::processEventsUntil([&] { return d.isNull() || !d->isVisible(); }));
    };
    editAndSave(QString());
    EXPECT_EQ(c.stored(text.id), QStringLiteral("Früh\tSpät")) << "stored data is left as it is";
    // The leading control character and the trailing tab are dropped from the paste, which leaves
    // "/Nacht", while the tab between "Früh" and "Spät" stays.
    editAndSave(QStringLiteral("\x01/Nacht\t"));
    EXPECT_EQ(c.stored(text.id), QStringLiteral("Früh\tSpät/Nacht"));
}
