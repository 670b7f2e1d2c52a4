// What a screen reader meets in the smaller places: outcomes said as alerts, counts read with
// what they count, the Tab order of what is drawn, choices that are radio buttons, rows that
// read what their cards show, menus named after their buttons.

#include "data/database/tables/ehrenamt_received_table.h"
#include "data/database/tables/import_records_table.h"
#include "data/database/tables/member_stat_snapshots_table.h"
#include "data/database/tables/members_table.h"
#include "domain/providers/board_providers.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/services/board_service.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/delegate_service.h"
#include "member_fixtures.h"
#include "presentation/communication/familienrechtsschutz_screen.h"
#include "presentation/communication/group_email_screen.h"
#include "presentation/communication/jugend_screen.h"
#include "presentation/communication/member_category_screen.h"
#include "presentation/communication/outdated_data_screen.h"
#include "presentation/dashboard/dashboard_screen.h"
#include "presentation/dashboard/widgets/birthday_settings_sheet.h"
#include "presentation/dashboard/widgets/dashboard_tile.h"
#include "presentation/dashboard/widgets/jubilee_settings_sheet.h"
#include "presentation/ehrenamt/ehrenamt_received_screen.h"
#include "presentation/ehrenamt/widgets/quick_entry_sheet.h"
#include "presentation/import/column_resolution_dialog.h"
#include "presentation/import/widgets/field_row.h"
#include "presentation/import/widgets/import_status_card.h"
#include "presentation/member/member_card_screen.h"
#include "presentation/member/member_list_screen.h"
#include "presentation/member/widgets/custom_field_dialog.h"
#include "presentation/offices/add_board_member_screen.h"
#include "presentation/offices/widgets/board_member_edit_dialog.h"
#include "presentation/offices/widgets/member_picker.h"
#include "presentation/phone_list/delegation_import_screen.h"
#include "presentation/phone_list/phone_list_screen.h"
#include "presentation/phone_list/widgets/imported_member_model.h"
#include "presentation/phone_list/widgets/imported_member_sheet.h"
#include "presentation/phone_list/widgets/member_details_sheet.h"
#include "presentation/phone_list/widgets/phone_member_list_view.h"
#include "presentation/phone_list/widgets/delegate_chip.h"
#include "presentation/settings/settings_screen.h"
#include "presentation/settings/widgets/birthday_notification_section.h"
#include "presentation/statistics/statistics_screen.h"
#include "presentation/statistics/widgets/date_range_picker_dialog.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/multi_select_filter_field.h"
#include "core/widgets/switch_tile.h"
#include "fake_platform.h"
#include "accessibility_probe.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QAccessibleActionInterface>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace velun;
using namespace velun::test;

namespace {

bool isChecked(QWidget* w)
{
    return accessible(w)->state().checked;
}

QStringList rowNames(QAbstractItemView* view)
{
    QStringList rows;
    QAccessibleInterface* list = accessible(view);
    for (int i = 0; i < list->childCount(); ++i)
        rows << list->child(i)->text(QAccessible::Name);
    return rows;
}

void addTwoDelegates(ScreenHarness& h)
{
    DelegateService delegates(h.database());
    const qint64 nord = await(delegates.createDelegate(QStringLiteral("Team Nord"), QStringLiteral("og"), std::nullopt)).id;
    await(delegates.createDelegate(QStringLiteral("Team Süd"), QStringLiteral("og"), std::nullopt));
    await(delegates.assignDelegate(QStringLiteral("1"), nord, QStringLiteral("og")));
    await(delegates.assignDelegate(QStringLiteral("2"), nord, QStringLiteral("og")));
}

void addPeople(ScreenHarness& h)
{
    const QDate today = QDate::currentDate();
    insertMembers(*h.database(),
        { memberRow("1", "Ada", "Berg",
              [&](MembersCompanion& m) {
                  m.mobilePrivate = QStringLiteral("0171 1");
                  m.phonePrivate = QStringLiteral("030 1");
                  m.emailPrivate = QStringLiteral("ada@example.org");
                  m.activity = QStringLiteral("Pflegerin");
                  m.company1 = QStringLiteral("Werk Nord");
                  m.workLocation = QStringLiteral("Halle 2");
                  m.birthDate = QDateTime(today.addYears(-20), QTime(0, 0));
                  m.gender = QStringLiteral("w");
              }),
            memberRow("2", "Bodo", "Claus",
                [&](MembersCompanion& m) {
                    m.company1 = QStringLiteral("Werk Süd");
                    m.birthDate = QDateTime(today.addYears(-70), QTime(0, 0));
                }),
            memberRow("3", "Cora", "Dorn") });
}

// Two imports with members of two jobs, for a chart with a filter of jobs.
void addStatistics(ScreenHarness& h)
{
    await(h.database()->run([](Connection& c) {
        for (int month : { 1, 2 }) {
            const QDateTime date(QDate(2024, month, 1), QTime(0, 0));
            ImportRecordsCompanion r;
            r.importType = QStringLiteral("stammdaten");
            r.fileName = QStringLiteral("x.csv");
            r.importDate = date;
            r.recordCount = 10;
            r.status = QStringLiteral("success");
            r.dataMode = QStringLiteral("og");
            c.insert<ImportRecordsTable>(r);
            for (const QString& job : { QStringLiteral("Pflege"), QStringLiteral("Technik") }) {
                MemberStatSnapshotsCompanion s;
                s.importDate = date;
                s.dataMode = QStringLiteral("og");
                s.dimension = QStringLiteral("activity");
                s.bucket = job;
                s.memberCount = 5;
                c.insert<MemberStatSnapshotsTable>(s);
            }
        }
    }));
}

// What a screen reader speaks as the name of a focused control: the labels that label it, then
// its own name unless each word of the name is one of the labels' words.
QString spokenName(QWidget* w)
{
    QAccessibleInterface* iface = accessible(w);
    QStringList labels;
    // Qt gives the labels of a widget as its relations of the kind Label.
    for (const auto& [label, relation] : iface->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    const QString name = iface->text(QAccessible::Name);
    if (labels.isEmpty())
        return name;
    static const QRegularExpression nonWord(QStringLiteral("[\\W_]+"));
    const auto words = [](const QString& text) {
        const QStringList list = text.split(nonWord, Qt::SkipEmptyParts);
        return QSet<QString>(list.cbegin(), list.cend());
    };
    const QString labelText = labels.join(QLatin1Char(' '));
    if (words(name).subtract(words(labelText)).isEmpty())
        return labelText;
    return labelText + QLatin1Char(' ') + name;
}

// Tabs on from the focused widget until `target` has the focus.
bool tabTo(QWidget* target)
{
    for (int i = 0; i < 40 && !target->hasFocus(); ++i) {
        QWidget* from = QApplication::focusWidget();
        if (!from)
            return false;
        QTest::keyClick(from, Qt::Key_Tab);
        QApplication::processEvents();
    }
    return target->hasFocus();
}

// Chooses the one member that `query` finds, by keys in the picker's search field.
void chooseByKeys(MemberPicker* picker, const QString& query)
{
    picker->searchField()->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(picker->searchField(), query);
    ASSERT_TRUE(processEventsUntil([&] { return picker->results()->count() == 1; })) << query.toStdString();
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    ASSERT_TRUE(picker->chosen().has_value());
}

} // namespace

// The outcome of an import reads all the card says (its screen tells a new one as news).
TEST(AccessibilityDetails, ImportOutcomeReadsWhole)
{
    QWidget window;
    auto* card = new ImportStatusCard(ImportStatusCard::Kind::Success, Qt::darkGreen, Qt::white, &window);
    window.show();
    card->setMessage(QStringLiteral("Import erfolgreich!"));
    card->setLines({ QStringLiteral("Ortsgruppe: OG Nord"), QStringLiteral("5 Datensaetze importiert") });
    EXPECT_EQ(accessibleNameOf(card), QStringLiteral("Import erfolgreich!, Ortsgruppe: OG Nord, 5 Datensaetze importiert"));
}

// A home tile behind another screen tells no change of its name: a screen reader drops the
// events of nodes without the focus when many arrive at once, a message among them. Its name
// reads the new count all the same, and the tile tells it once it shows again.
TEST(AccessibilityDetails, TileBehindAnotherScreenTellsItsNewNameWhenShownAgain)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* screen = new QWidget(&window);
    column->addWidget(screen);
    auto* tile = new DashboardTile(QStringLiteral("changes"), QStringLiteral("Änderungen"), DashboardIcon::Group,
                                   Qt::darkGreen, screen);
    (new QVBoxLayout(screen))->addWidget(tile);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ScreenReader reader;
    const auto told = [&](int mark) {
        QStringList names;
        for (const Heard& h : reader.heardSince(mark)) {
            if (h.type == QAccessible::NameChanged && h.role == QAccessible::Button)
                names << h.name;
        }
        return names;
    };
    int mark = reader.mark();
    tile->setCount(13);
    tile->setCount(13);
    EXPECT_EQ(told(mark), QStringList { QStringLiteral("Änderungen, 13") }) << "shown: told once";

    screen->hide();
    mark = reader.mark();
    tile->setCount(14);
    tile->setCount(15);
    EXPECT_EQ(told(mark), QStringList()) << "hidden: not told";
    EXPECT_EQ(accessibleNameOf(tile), QStringLiteral("Änderungen, 15"));
    screen->show();
    EXPECT_EQ(told(mark), QStringList { QStringLiteral("Änderungen, 15") }) << "shown again: told once";
}

// A count drawn on a tile or chip is read with its name; the chip that narrows the phone list
// is the checked one, and in the assignment mode no chip is a choice.
TEST(AccessibilityDetails, CountsAreReadWithWhatTheyCount)
{
    QWidget window;
    auto* tile = new DashboardTile(QStringLiteral("changes"), QStringLiteral("Änderungen"), DashboardIcon::Group, Qt::darkGreen, &window);
    auto* chip = new DelegateChip(1, QStringLiteral("Team Nord"), Qt::darkCyan, 2, &window);
    const struct {
        const char* what;
        std::function<void()> change;
        QWidget* widget;
        const char* name;
    } cases[] = {
        { "tile with its count", [&] { tile->setCount(13); }, tile, "Änderungen, 13" },
        { "tile without a count", [&] { tile->setCount(std::nullopt); }, tile, "Änderungen" },
        { "chip", [] {}, chip, "Team Nord, 2" },
        { "chip with a new count", [&] { chip->setContent(QStringLiteral("Team Nord"), Qt::darkCyan, 3); }, chip, "Team Nord, 3" },
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(accessibleNameOf(c.widget), QString::fromUtf8(c.name)) << c.what;
    }

    ScreenHarness h("a11y-chips");
    addPeople(h);
    addTwoDelegates(h);
    auto* phone = h.push(new PhoneListScreen(h.container()));
    ASSERT_TRUE(processEventsUntil([&] { return phone->delegateChips().size() == 2; }));
    DelegateChip* nord = phone->delegateChips().first();
    EXPECT_EQ(accessibleNameOf(nord), QStringLiteral("Team Nord, 2"));
    EXPECT_TRUE(isChecked(phone->allChip()));
    EXPECT_FALSE(isChecked(nord));
    ASSERT_TRUE(doAccessibleAction(nord, QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(isChecked(nord));
    EXPECT_TRUE(accessible(nord)->state().pressed);
    EXPECT_FALSE(isChecked(phone->allChip()));
    EXPECT_FALSE(isChecked(phone->delegateChips().last()));
    phone->setAssignMode(true);
    EXPECT_FALSE(accessible(nord)->state().checkable);
}

// "Zeitraum wählen" names its two calendars by the words above them; their grids of days add the
// month shown and the day chosen.
TEST(AccessibilityDetails, RangeCalendarsAreNamedVonAndBis)
{
    ScreenHarness h("a11y-range");
    const QDate today = QDate::currentDate();
    auto* dialog = new DateRangePickerDialog(std::nullopt, today.addYears(-3), today, h.window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    QStringList names;
    for (auto* calendar : dialog->findChildren<QCalendarWidget*>())
        names << accessibleNameOf(calendar) + QLatin1Char('/')
                + accessibleNameOf(calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")));
    const QLocale german(QLocale::German);
    const auto grid = [&](const char* name, const QDate& chosen) {
        return QString::fromUtf8(name) + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(", ")
            + german.standaloneMonthName(chosen.month()) + QLatin1Char(' ') + QString::number(chosen.year())
            + QStringLiteral(", gewählt: ") + german.toString(chosen, QStringLiteral("d. MMMM yyyy"));
    };
    const QList<QCalendarWidget*> calendars = dialog->findChildren<QCalendarWidget*>();
    ASSERT_EQ(calendars.size(), 2);
    EXPECT_EQ(names, (QStringList { grid("Von", calendars[0]->selectedDate()), grid("Bis", calendars[1]->selectedDate()) }));
    dialog->close();
}

// Tab goes through a screen as it is drawn: the bar first, then top to bottom, also for what
// comes later (the actions of a group screen, the chips of the delegates, the field of a new
// "Auswertung"), and a section's buttons after its rows.
TEST(AccessibilityDetails, TabFollowsTheScreen)
{
    ScreenHarness h("a11y-tab-order");
    addPeople(h);
    addTwoDelegates(h);
    addStatistics(h);
    ProviderContainer& c = h.container();
    const auto ada = await(h.database()->run([](Connection& db) {
        return db.select<MembersTable>({ QStringLiteral("member_id = ?"), { QStringLiteral("1") } }).value(0);
    }));
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> screens = {
        { "Jugend", [&] { return new JugendScreen(c); } },
        { "Senioren", [&] { return new MemberCategoryScreen(c, MemberCategory::senioren); } },
        { "Familienrechtsschutz", [&] { return new FamilienrechtsschutzScreen(c); } },
        { "Veraltete Daten", [&] { return new OutdatedDataScreen(c); } },
        { "Gruppen-E-Mail", [&] { return new GroupEmailScreen(c); } },
        { "Statistik", [&] { return new StatisticsScreen(c); } },
        { "Telefonliste", [&] { return new PhoneListScreen(c); } },
        { "Mitgliedskarte", [&] { return new MemberCardScreen(c, ada); } },
    };
    QStringList problems;
    for (const auto& [name, make] : screens) {
        QWidget* screen = h.push(make());
        waitUntilLoaded(screen);
        if (auto* statistics = qobject_cast<StatisticsScreen*>(screen)) {
            // Another "Auswertung" makes its own field of jobs.
            statistics->dimensionField()->setCurrentIndex(1);
            Q_EMIT statistics->dimensionField()->activated(1);
            ASSERT_TRUE(processEventsUntil([&] { return statistics->bucketField()->isVisible(); }));
            waitUntilLoaded(screen);
        }
        for (const QString& p : tabOrderBreaks(screen))
            problems << QString::fromUtf8(name) + QStringLiteral(": ") + p;
        h.navigator()->pop();
        QApplication::processEvents();
    }
    CustomFieldDefinitionData shoeSize;
    shoeSize.id = 1;
    shoeSize.fieldName = QStringLiteral("Schuhgröße");
    shoeSize.fieldType = QStringLiteral("text");
    shoeSize.mode = QStringLiteral("both");
    for (const std::optional<CustomFieldDefinitionData>& definition : { std::optional<CustomFieldDefinitionData>(), std::optional(shoeSize) }) {
        auto* field = new CustomFieldDialog(c, definition, h.window(), h.window());
        field->setAttribute(Qt::WA_DeleteOnClose);
        field->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(field));
        for (const QString& p : tabOrderBreaks(field))
            problems << QStringLiteral("Eigenes Feld: ") + p;
        field->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// Nothing is spelt out as a symbol or left without a name: the applications' tabs and the
// month a delete button deletes, the clear buttons of the search fields.
TEST(AccessibilityDetails, TabsClearButtonsAndDeleteButtonsSayWhatTheyAre)
{
    ScreenHarness h("a11y-names");
    addPeople(h);
    await(h.database()->run([](Connection& db) {
        EhrenamtReceivedCompanion r;
        r.lastName = QStringLiteral("Berg");
        r.firstName = QStringLiteral("Ada");
        r.year = 2025;
        r.month = 3;
        db.insert<EhrenamtReceivedTable>(r);
    }));
    auto* received = h.push(new EhrenamtReceivedScreen(h.container()));
    waitUntilLoaded(received);
    ASSERT_EQ(received->stateName(), QStringLiteral("tabs"));
    EXPECT_EQ(accessibilityProblems(received), QStringList());
    QStringList deletes;
    for (auto* b : received->findChildren<QToolButton*>(QStringLiteral("delete")))
        deletes << accessibleNameOf(b);
    EXPECT_EQ(deletes, QStringList { QStringLiteral("März 2025 löschen") });
    h.navigator()->pop();

    auto* members = h.push(new MemberListScreen(h.container()));
    auto* phone = new PhoneListScreen(h.container());
    const std::pair<QWidget*, QLineEdit*> searches[] = {
        { members, members->searchField() },
        { h.push(phone), phone->searchField() },
    };
    for (const auto& [screen, search] : searches) {
        waitUntilLoaded(screen);
        search->setText(QStringLiteral("Berg"));
        QToolButton* clear = nullptr;
        for (auto* b : search->findChildren<QToolButton*>()) {
            if (b->defaultAction() && b->defaultAction()->objectName() == QStringLiteral("_q_qlineeditclearaction"))
                clear = b;
        }
        ASSERT_NE(clear, nullptr);
        EXPECT_TRUE(clear->isVisibleTo(search));
        EXPECT_EQ(accessibleNameOf(clear), QStringLiteral("Eingabe löschen"));
    }
}

// Two choices of which at most one holds, pressed again to let go, are radio buttons; a sheet
// of quick ranges opens on the chosen one.
TEST(AccessibilityDetails, OneOfTwoOrNoneIsARadioChoice)
{
    ScreenHarness h("a11y-radio");
    auto* day = new QuickEntrySheet(5, 3, 2025, std::nullopt, h.window());
    day->setAttribute(Qt::WA_DeleteOnClose);
    day->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(day));
    QPushButton* upTo4 = day->bisVierButton();
    QPushButton* over4 = day->ueberVierButton();
    EXPECT_EQ(accessible(upTo4)->role(), QAccessible::RadioButton);
    EXPECT_EQ(accessible(over4)->role(), QAccessible::RadioButton);
    EXPECT_EQ(accessibleNameOf(upTo4), QStringLiteral("Bis 4 Std (5 €)"));
    const struct {
        QPushButton* toggled;
        bool upTo4Checked;
        bool over4Checked;
    } steps[] = { { upTo4, true, false }, { over4, false, true }, { over4, false, false } };
    for (const auto& s : steps) {
        ASSERT_TRUE(doAccessibleAction(s.toggled, QAccessibleActionInterface::toggleAction()));
        EXPECT_EQ(isChecked(upTo4), s.upTo4Checked);
        EXPECT_EQ(isChecked(over4), s.over4Checked);
    }
    day->close();

    const int year = QDate::currentDate().year();
    auto* jubilees = new JubileeSettingsSheet(h.container(), Qt::darkGreen, h.window());
    auto* birthdays = new BirthdaySettingsSheet(h.container(), h.window());
    const std::pair<QDialog*, const char*> sheets[] = {
        { jubilees, nullptr },
        { birthdays, "Dieser Monat" },
    };
    for (const auto& [sheet, chosen] : sheets) {
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->show();
        // The window beneath has the keyboard back from the sheet before, and a sheet over the
        // active window counts as active itself: wait for the sheet to have the keyboard.
        ASSERT_TRUE(processEventsUntil([&] { return QApplication::activeWindow() == sheet; }));
        const QString expected = chosen ? QString::fromUtf8(chosen) : QString::number(year);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(accessibleNameOf(QApplication::focusWidget()), expected);
        EXPECT_TRUE(isChecked(QApplication::focusWidget()));
        sheet->close();
        QApplication::processEvents();
    }
}

// A row of the member list reads what its card shows: name, the mark of a member changed since
// the last import, job, company and work place.
TEST(AccessibilityDetails, MemberRowsReadJobAndCompany)
{
    ScreenHarness h("a11y-member-rows");
    addPeople(h);
    await(h.database()->run([](Connection& c) {
        c.execute(QStringLiteral("INSERT INTO member_changes (member_id, data_mode, change_type, import_date) "
                                 "VALUES ('2', 'og', 'modified', 0)"),
            {});
    }));
    auto* members = h.push(new MemberListScreen(h.container()));
    waitUntilLoaded(members);
    const QStringList expected { QStringLiteral("Berg, Ada, Pflegerin, Werk Nord, Halle 2"),
        QStringLiteral("Claus, Bodo, seit letztem Import geändert, Werk Süd"), QStringLiteral("Dorn, Cora") };
    processEventsUntil([&] { return rowNames(members->listView()) == expected; });
    EXPECT_EQ(rowNames(members->listView()), expected);
}

// A popup menu is named after the button that opened it.
TEST(AccessibilityDetails, MenusAreNamedAfterTheirButtons)
{
    ScreenHarness h("a11y-menus");
    addPeople(h);
    auto* phone = h.push(new PhoneListScreen(h.container()));
    waitUntilLoaded(phone);
    auto* statistics = new StatisticsScreen(h.container());
    const struct {
        const char* name;
        std::function<QToolButton*()> button;
    } cases[] = {
        { "Delegation", [&] { return phone->menuButton(); } },
        { "Weitere Aktionen", [&] { return h.push(statistics)->menuAction(); } },
    };
    for (const auto& c : cases) {
        QToolButton* button = c.button();
        waitUntilLoaded(button->window());
        // The menu runs its own loop: it is read and closed from there.
        std::optional<QString> heard;
        keepAnswering([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
            [&](QWidget* menu) {
                heard = accessibleNameOf(menu);
                menu->close();
            },
            QString::fromUtf8(c.name));
        ASSERT_TRUE(doAccessibleAction(button, QAccessibleActionInterface::pressAction())) << c.name;
        ASSERT_TRUE(processEventsUntil([&] { return heard.has_value(); })) << c.name;
        EXPECT_EQ(*heard, QString::fromUtf8(c.name));
        EXPECT_EQ(*heard, accessibleNameOf(button)) << c.name;
        QApplication::processEvents();
    }
}

// A switch is heard once per press, with the state it ends in: turned back at once because the
// permission for notifications is refused, "not checked"; allowed, "checked" once the answer came.
// The switch drawn inside the row is no check box of its own.
TEST(AccessibilityDetails, ASwitchIsHeardWithTheStateItEndsIn)
{
    FakePlatform platform;
    ScreenHarness h("a11y-refused-switch");
    auto* screen = h.push(new SettingsScreen(h.container()));
    ASSERT_TRUE(processEventsUntil([&] { return screen->isLoaded(); }));
    BirthdayNotificationSection* section = screen->birthdayNotifications();
    section->setExpanded(true);
    SwitchTile* tile = section->switchTile(false);
    const QString name = accessibleNameOf(tile);
    EXPECT_EQ(name, QStringLiteral("Ortsgruppe (OG) aktivieren"));
    tile->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([&] { return tile->hasFocus(); }));
    ScreenReader reader;
    const auto toldSince = [&](int mark) {
        QApplication::processEvents();
        QStringList told;
        for (const Heard& heard : reader.heardSince(mark)) {
            if (heard.checked && heard.role == QAccessible::CheckBox)
                told << heard.name + (*heard.checked ? QStringLiteral(": checked") : QStringLiteral(": not checked"));
        }
        return told;
    };

    platform.notifications->permission = false;
    int mark = reader.mark();
    QTest::keyClick(tile, Qt::Key_Space);
    ASSERT_TRUE(h.waitForMessage(QStringLiteral("Benachrichtigungs-Berechtigung wurde verweigert")));
    EXPECT_FALSE(tile->isChecked());
    EXPECT_EQ(toldSince(mark), QStringList { name + QStringLiteral(": not checked") });

    platform.notifications->permission = true;
    mark = reader.mark();
    QTest::keyClick(tile, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return tile->isChecked(); }));
    const QStringList told = toldSince(mark);
    EXPECT_EQ(told.value(told.size() - 1), name + QStringLiteral(": checked")) << told.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(told.count(name + QStringLiteral(": checked")), 1) << told.join(QStringLiteral(", ")).toStdString();
}

// The home screen's cards are drawn above the tiles and come before them in the Tab order, also
// when a card is made anew after the page (the day's birthdays read again after an import).
TEST(AccessibilityDetails, HomeCardsKeepTheirPlaceInTheTabOrder)
{
    ScreenHarness h("a11y-home-tab");
    addPeople(h);
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    auto* home = static_cast<DashboardScreen*>(h.push(new DashboardScreen(h.container())));
    ASSERT_TRUE(processEventsUntil([&] { return home->stateName() == u"content"; }));
    waitUntilLoaded(home);
    QWidget* card = home->block(QStringLiteral("card_birthdays"));
    ASSERT_NE(card, nullptr);
    h.container().refresh(todayBirthdaysProvider);
    ASSERT_TRUE(processEventsUntil([&] { return home->block(QStringLiteral("card_birthdays")) != card; }));
    // The card may be built once more as its cell settles: the one that stays is looked for.
    ASSERT_TRUE(processEventsUntil([&] { return !h.container().read(todayBirthdaysProvider).isLoading(); }));
    waitUntilLoaded(home);
    card = home->block(QStringLiteral("card_birthdays"));

    home->searchButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(home->searchButton(), Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    EXPECT_TRUE(next && card->isAncestorOf(next)) << "Tab after the bar went past the birthday card to "
                                                  << (next ? accessibleNameOf(next).toStdString() : "nothing");
    const QStringList breaks = tabOrderBreaks(home);
    EXPECT_TRUE(breaks.isEmpty()) << breaks.join(QStringLiteral(" | ")).toStdString();
}

// A date field says its label once, with the day: no label besides its name names the button.
TEST(AccessibilityDetails, ADateFieldSaysItsLabelOnce)
{
    ScreenHarness h("a11y-date-label");
    addPeople(h);
    const QDate day(2024, 3, 1);
    await(h.container().read(boardServiceProvider)
              ->addBoardMember(QStringLiteral("1"), QStringLiteral("Kasse"), QDateTime(day, QTime(0, 0)), QStringLiteral("og")));
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    auto* add = static_cast<AddBoardMemberScreen*>(h.push(new AddBoardMemberScreen(h.container(), false)));
    chooseByKeys(add->picker(), QStringLiteral("Dorn"));
    auto* start = add->findChild<DateFormField*>();
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(tabTo(start->button()));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(spokenName(QApplication::focusWidget()), QStringLiteral("Start-Datum: ") + today);

    const QList<BoardMemberWithDetails> board
        = await(h.container().read(boardServiceProvider)->getActiveBoardMembersWithDetails(QStringLiteral("og")));
    ASSERT_EQ(board.size(), 1);
    auto* edit = new BoardMemberEditDialog(h.container(), board.first(), false, h.window(), h.window());
    edit->setAttribute(Qt::WA_DeleteOnClose);
    edit->show();
    edit->activateWindow();
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::activeWindow() == edit; }));
    edit->positionField()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(tabTo(edit->startField()->button()));
    EXPECT_EQ(spokenName(QApplication::focusWidget()), QStringLiteral("Start-Datum: 01.03.2024"));
    edit->close();
}

// A member chosen by keys in an add screen is told: the row that shows the choice is a
// notification that reads the member, also when it replaces an earlier choice.
TEST(AccessibilityDetails, AMemberChosenByKeysIsTold)
{
    ScreenHarness h("a11y-chosen-member");
    addPeople(h);
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    ScreenReader reader;
    auto* add = static_cast<AddBoardMemberScreen*>(h.push(new AddBoardMemberScreen(h.container(), false)));
    const auto told = [&](int mark) {
        QStringList names;
        for (const Heard& heard : reader.heardSince(mark)) {
            if (heard.type == QAccessible::ObjectShow && heard.role == QAccessible::Notification)
                names << heard.name;
        }
        return names;
    };
    for (const auto& [query, member] : { std::pair { "Dorn", "Cora Dorn, ID: 3" }, std::pair { "Berg", "Ada Berg, ID: 1" } }) {
        const int mark = reader.mark();
        chooseByKeys(add->picker(), QString::fromUtf8(query));
        processEventsUntil([&] { return !told(mark).isEmpty(); });
        EXPECT_EQ(told(mark), QStringList { QString::fromUtf8(member) }) << query;
    }
}

// A box of "Spalten zuordnen" tells the header it stands for with it, and that it must be filled
// only while it is empty.
TEST(AccessibilityDetails, AMappingBoxTellsWhatItExpectsAndWhetherItIsStillEmpty)
{
    ScreenReader reader;
    QWidget screen;
    screen.resize(900, 700);
    screen.show();
    const ColumnMapping mapping { { "memberId", "iD" }, { "lastName", "Nachname" }, { "firstName", "Vorname" }, { "city", "Ort" } };
    auto answer = ColumnResolutionDialog::resolve(&screen,
        ColumnMappingService::checkMapping(mapping, { "Nr", "Nachname", "Vorname", "Stadt" }),
        ColumnMappingService::stammdatenFieldLabels());
    auto* dialog = ScreenHarness::waitForDialog<ColumnResolutionDialog>();
    ASSERT_NE(dialog, nullptr);
    QComboBox* id = dialog->row(QStringLiteral("memberId"))->comboBox();
    QComboBox* city = dialog->row(QStringLiteral("city"))->comboBox();
    const auto description = [](QComboBox* box) { return accessible(box)->text(QAccessible::Description); };
    EXPECT_EQ(description(id), QStringLiteral("Spalte zuordnen (Pflicht), Erwartet: \"iD\""));
    EXPECT_EQ(description(city), QStringLiteral("Erwartet: \"Ort\""));

    dialog->activateWindow();
    id->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([&] { return id->hasFocus(); }));
    const int mark = reader.mark();
    QTest::keyClick(id, Qt::Key_Down);
    ASSERT_EQ(id->currentText(), QStringLiteral("Nr"));
    EXPECT_EQ(description(id), QStringLiteral("Erwartet: \"iD\""));
    QStringList heard;
    processEventsUntil([&] {
        heard.clear();
        for (const Heard& h : reader.heardSince(mark)) {
            if (h.type == QAccessible::DescriptionChanged && h.role == QAccessible::ComboBox)
                heard << h.description;
        }
        return !heard.isEmpty();
    });
    EXPECT_EQ(heard, QStringList { QStringLiteral("Erwartet: \"iD\"") });
    dialog->reject();
    test::await(answer);
}

namespace {

// The node a screen reader took as the focus last since `mark`: "role: name".
QString lastFocusHeard(ScreenReader& reader, int mark)
{
    QApplication::processEvents();
    QString last;
    for (const Heard& heard : reader.heardSince(mark)) {
        if (heard.type == QAccessible::Focus)
            last = (heard.role == QAccessible::ListItem ? QStringLiteral("row: ") : QStringLiteral("other: ")) + heard.name;
    }
    return last;
}

} // namespace

// A list that takes the focus by Tab is heard on its current row, the first, after the list
// itself, so the first Down is heard as the second row; a list the keyboard comes back to when
// a row's sheet closes with "Erreicht" is heard on that row, marked.
TEST(AccessibilityDetails, AListIsHeardOnItsCurrentRowWhenItTakesTheFocus)
{
    ScreenHarness h("a11y-list-focus");
    addPeople(h);
    ScreenReader reader;
    auto* calls = new DelegationImportScreen(h.container());
    const QByteArray file = R"({"version":1,"delegate":{"name":"Team Nord"},"members":[
        {"memberId":"1","lastName":"Berg","firstName":"Ada","mobile":"0171 1","landline":"030 1","ogName":null},
        {"memberId":"2","lastName":"Claus","firstName":"Bodo","mobile":"0171 2","landline":"030 2","ogName":null},
        {"memberId":"3","lastName":"Dorn","firstName":"Cora","mobile":"0171 3","landline":null,"ogName":null}]})";
    const struct {
        const char* list;
        std::function<QAbstractItemView*()> open;
        QString first;
        QString second;
    } cases[] = {
        { "a list of Qt's own",
            [&]() -> QAbstractItemView* {
                auto* page = new QWidget;
                auto* column = new QVBoxLayout(page);
                column->addWidget(new QPushButton(QStringLiteral("Davor"), page));
                auto* plain = new QListWidget(page);
                plain->addItems({ QStringLiteral("Erster"), QStringLiteral("Zweiter") });
                column->addWidget(plain);
                h.push(page);
                return plain;
            },
            QStringLiteral("row: Erster"), QStringLiteral("row: Zweiter") },
        { "Mitgliederliste",
            [&]() -> QAbstractItemView* {
                auto* members = h.push(new MemberListScreen(h.container()));
                waitUntilLoaded(members);
                return members->listView();
            },
            QStringLiteral("row: Berg, Ada, Pflegerin, Werk Nord, Halle 2"), QStringLiteral("row: Claus, Bodo, Werk Süd") },
        { "Anrufliste",
            [&]() -> QAbstractItemView* {
                h.push(calls);
                await(calls->restored());
                await(calls->openFile(QStringLiteral("liste.json"), file));
                return calls->listView();
            },
            QStringLiteral("row: Berg, Ada, 0171 1, nicht angerufen"), QStringLiteral("row: Claus, Bodo, 0171 2, nicht angerufen") },
    };
    h.window()->activateWindow();
    for (const auto& c : cases) {
        QAbstractItemView* view = c.open();
        ScreenHarness::settle();
        int mark = reader.mark();
        ASSERT_TRUE(tabTo(view)) << c.list;
        EXPECT_EQ(lastFocusHeard(reader, mark), c.first) << c.list;
        mark = reader.mark();
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(lastFocusHeard(reader, mark), c.second) << c.list;
    }

    // On the second row of the call list: its sheet, "Erreicht", and back on the row.
    QTest::keyClick(calls->listView(), Qt::Key_Return);
    auto* sheet = ScreenHarness::waitForDialog<ImportedMemberSheet>();
    ASSERT_NE(sheet, nullptr);
    // The window manager's part: the sheet takes the keyboard, and the window gets it back.
    sheet->activateWindow();
    ASSERT_TRUE(processEventsUntil([&] { return sheet->isActiveWindow() && !calls->listView()->hasFocus(); }));
    ASSERT_TRUE(tabTo(sheet->reachedButton()));
    const int mark = reader.mark();
    QTest::keyClick(sheet->reachedButton(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return !sheet->isVisible(); }));
    h.window()->activateWindow();
    ASSERT_TRUE(processEventsUntil([&] { return calls->listView()->hasFocus(); }));
    EXPECT_TRUE(processEventsUntil([&] { return lastFocusHeard(reader, mark) == QStringLiteral("row: Claus, Bodo, 0171 2, erreicht"); }))
        << lastFocusHeard(reader, mark).toStdString();
}

// "Erreicht" or "Nicht erreicht" in the phone list's sheet of a member, pressed by keys: the
// keyboard is back on the member's row, heard with its call, and what was stored is told.
TEST(AccessibilityDetails, ACallStoredFromThePhoneListIsToldOnTheMembersRow)
{
    ScreenHarness h("a11y-phone-call");
    addPeople(h);
    ScreenReader reader;
    auto* phone = h.push(new PhoneListScreen(h.container()));
    ASSERT_TRUE(processEventsUntil([&] { return phone->listedMemberIds().size() == 3; }));
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    const auto told = [&](int mark) {
        QStringList names;
        for (const Heard& heard : reader.heardSince(mark)) {
            if (heard.type == QAccessible::ObjectShow && heard.role == QAccessible::Notification)
                names << heard.name;
        }
        return names;
    };
    ASSERT_TRUE(tabTo(phone->listView()));
    QTest::keyClick(phone->listView(), Qt::Key_Down);
    for (const auto& [button, said, status] : { std::tuple { "Erreicht", "als erreicht", ", erreicht," },
             std::tuple { "Nicht erreicht", "als nicht erreicht", "Letzter Anruf" } }) {
        SCOPED_TRACE(button);
        ASSERT_EQ(phone->listView()->currentIndex().row(), 1);
        QTest::keyClick(phone->listView(), Qt::Key_Return);
        auto* sheet = ScreenHarness::waitForDialog<MemberDetailsSheet>();
        ASSERT_NE(sheet, nullptr);
        sheet->activateWindow();
        ASSERT_TRUE(processEventsUntil([&] { return sheet->isActiveWindow() && QApplication::focusWidget(); }));
        QPushButton* press = QString::fromUtf8(button) == QStringLiteral("Erreicht") ? sheet->reachedButton()
                                                                                    : sheet->missedButton();
        ASSERT_TRUE(tabTo(press));
        const int mark = reader.mark();
        QTest::keyClick(press, Qt::Key_Return);
        ASSERT_TRUE(processEventsUntil([&] { return ScreenHarness::noDialog<MemberDetailsSheet>(); }));
        h.window()->activateWindow();
        EXPECT_TRUE(processEventsUntil([&] { return !told(mark).isEmpty(); }));
        EXPECT_EQ(told(mark), QStringList { QStringLiteral("Anruf bei Bodo Claus ") + QString::fromUtf8(said)
                                            + QStringLiteral(" gespeichert") });
        EXPECT_TRUE(phone->listView()->hasFocus());
        EXPECT_EQ(phone->listView()->currentIndex().row(), 1);
        const QString row = lastFocusHeard(reader, mark);
        EXPECT_TRUE(row.startsWith(QStringLiteral("row: Claus, Bodo,")) && row.contains(QString::fromUtf8(status)))
            << row.toStdString();
    }
}

// The sheet of a call list's row opens on "Erreicht", and its numbers are Tab stops before it,
// each read with its title, so Shift+Tab from "Erreicht" reads them; Return on one marks the
// member reached.
TEST(AccessibilityDetails, CallListSheetNumbersAreTabStopsReadWithTheirTitles)
{
    ScreenHarness h("a11y-call-sheet");
    auto* calls = h.push(new DelegationImportScreen(h.container()));
    await(calls->restored());
    await(calls->openFile(QStringLiteral("liste.json"), R"({"version":1,"delegate":{"name":"Team Nord"},"members":[
        {"memberId":"1","lastName":"Berg","firstName":"Ada","mobile":"0171 1","landline":"030 1","ogName":"Nord"}]})"));
    h.window()->activateWindow();
    ASSERT_TRUE(tabTo(calls->listView()));
    QTest::keyClick(calls->listView(), Qt::Key_Return);
    auto* sheet = ScreenHarness::waitForDialog<ImportedMemberSheet>();
    ASSERT_NE(sheet, nullptr);
    sheet->activateWindow();
    ASSERT_TRUE(processEventsUntil([&] { return sheet->isActiveWindow() && QApplication::focusWidget(); }));
    EXPECT_EQ(QApplication::focusWidget(), sheet->reachedButton());
    QStringList heard;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget* now = QApplication::focusWidget();
        if (!now || !sheet->isAncestorOf(now) || now == sheet->notReachedButton())
            break;
        heard.prepend(accessibleNameOf(now));
        if (heard.first().startsWith(QStringLiteral("Handy")))
            break;
    }
    EXPECT_EQ(heard, (QStringList { QStringLiteral("Handy: 0171 1"), QStringLiteral("Festnetz: 030 1"), QStringLiteral("OG: Nord") }));
    // Return on a value marks the member reached, as Return did on the sheet before.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return !sheet->isVisible(); }));
    EXPECT_TRUE(processEventsUntil([&] { return calls->model()->isReached(0); }));
}

// The hint that takes the place of an empty list (here after a search typed in that finds no
// one) is heard as it shows, as a notification with both its texts, and only through it.
TEST(AccessibilityDetails, EmptyListHintsAreHeardWhenTheyShow)
{
    ScreenHarness h("a11y-empty-hints");
    addPeople(h);
    ScreenReader reader;
    auto* members = h.push(new MemberListScreen(h.container()));
    waitUntilLoaded(members);
    h.window()->activateWindow();
    const auto shownHints = [&](int mark) {
        QApplication::processEvents();
        QStringList hints;
        for (const Heard& heard : reader.heardSince(mark)) {
            if (heard.type == QAccessible::ObjectShow && heard.role == QAccessible::Notification)
                hints << heard.name + QStringLiteral(" / ") + heard.description;
        }
        return hints;
    };
    QLineEdit* search = members->searchField();
    search->setFocus(Qt::TabFocusReason);
    const int mark = reader.mark();
    QTest::keyClicks(search, QStringLiteral("zzz"));
    EXPECT_TRUE(processEventsUntil([&] { return !shownHints(mark).isEmpty(); }));
    EXPECT_EQ(shownHints(mark), QStringList { QStringLiteral("Keine Ergebnisse / Versuchen Sie einen anderen Suchbegriff.") });
    EmptyState* hint = members->findChild<EmptyState*>();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(accessibilityProblems(members), QStringList());
    // Its texts are not read a second time as the screen's own.
    for (QLabel* label : { hint->titleLabel(), hint->subtitleLabel() })
        EXPECT_TRUE(accessible(label)->text(QAccessible::Name).isEmpty() && accessible(label)->state().invisible);
}
