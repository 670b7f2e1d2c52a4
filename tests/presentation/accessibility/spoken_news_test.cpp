// What a screen reader is told as the user works, and what not: a hint once when it becomes true,
// no stream of renamings while a search is typed, a screen not read out again each time its
// window gets the keyboard back, what a button did in a dialog, a day of the month in words,
// a choice's description once, a part opened, a menu opened from the keyboard, a field added.

#include "core/access/accessible_containers.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/menu_button.h"
#include "core/widgets/multi_select_filter_sheet.h"
#include "core/widgets/snack_bar_utils.h"
#include "domain/providers/ehrenamt_providers.h"
#include "domain/providers/member_providers.h"
#include "domain/services/ehrenamt_service.h"
#include "member_fixtures.h"
#include "presentation/communication/jugend_screen.h"
#include "presentation/ehrenamt/ehrenamt_detail_screen.h"
#include "presentation/member/member_card_config_screen.h"
#include "presentation/member/member_export_screen.h"
#include "presentation/member/member_list_screen.h"
#include "presentation/member/widgets/custom_field_dialog.h"
#include "presentation/member/widgets/custom_field_tile.h"
#include "presentation/phone_list/delegates_management_screen.h"
#include "presentation/phone_list/delegation_import_screen.h"
#include "presentation/phone_list/widgets/delegate_editor_dialog.h"
#include "presentation/phone_list/phone_list_screen.h"
#include "presentation/settings/widgets/config_options_dialog.h"
#include "accessibility_probe.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace velun;
using namespace velun::test;

namespace {

QStringList shownNotifications(const QList<Heard>& heard)
{
    QStringList out;
    for (const Heard& h : heard) {
        if (h.type == QAccessible::ObjectShow && h.role == QAccessible::Notification)
            out << h.name + QStringLiteral(" / ") + h.description;
    }
    return out;
}

// A screen as the navigator holds them: a title bar and something to focus.
QWidget* titledScreen(const QString& title)
{
    auto* screen = new QWidget;
    auto* column = new QVBoxLayout(screen);
    column->addWidget(new AppBar(title, screen));
    column->addWidget(new QLabel(QStringLiteral("Ein Text, der auf dem Bildschirm steht."), screen));
    column->addWidget(new QPushButton(QStringLiteral("Weiter"), screen));
    return screen;
}

} // namespace

// Typed at a user's pace, letter by letter, into the member search: the hint that no one is found
// is heard once, as it becomes true, and nothing on the screen is renamed on the way (a flood of
// renamings makes a screen reader drop what comes with it).
TEST(SpokenNews, SearchHintIsNewsOnceAndNothingIsRenamedOnTheWay)
{
    ScreenHarness h("spoken-search-hint");
    insertMembers(*h.database(), { memberRow("1", "Zora", "Berg"), memberRow("2", "Bodo", "Claus") });
    ScreenReader reader;
    auto* members = h.push(new MemberListScreen(h.container()));
    waitUntilLoaded(members);
    QLineEdit* search = members->searchField();
    search->setFocus(Qt::TabFocusReason);
    ScreenHarness::settle();
    const int mark = reader.mark();
    for (const QChar letter : QStringLiteral("Zimmer")) {
        QTest::keyClick(search, letter.toLatin1());
        const QString typed = search->text();
        ASSERT_TRUE(processEventsUntil([&] { return h.container().read(filteredMembersProvider(typed)).hasData(); }));
        ScreenHarness::settle(50);
    }
    const QList<Heard> heard = reader.heardSince(mark);
    EXPECT_EQ(shownNotifications(heard),
        QStringList { QStringLiteral("Keine Ergebnisse / Versuchen Sie einen anderen Suchbegriff.") });
    QStringList renamed;
    for (const Heard& h : heard) {
        if (h.type == QAccessible::NameChanged && h.role != QAccessible::Notification)
            renamed << h.name;
    }
    EXPECT_EQ(renamed, QStringList());
    EXPECT_EQ(members->stateName(), QStringLiteral("empty"));

    // Back to a search that finds someone, and again to none: news again.
    const int again = reader.mark();
    search->setText(QStringLiteral("Zo"));
    ASSERT_TRUE(processEventsUntil([&] { return members->stateName() == QStringLiteral("list"); }));
    search->setText(QStringLiteral("Zox"));
    ASSERT_TRUE(processEventsUntil([&] { return members->stateName() == QStringLiteral("empty"); }));
    ScreenHarness::settle(50);
    EXPECT_EQ(shownNotifications(reader.heardSince(again)),
        QStringList { QStringLiteral("Keine Ergebnisse / Versuchen Sie einen anderen Suchbegriff.") });
}

// A message shown in a dialog that closes at once (its bar hands the message on to the window
// beneath) is heard with its words wherever a screen reader comes to it, never as a bare
// notification.
TEST(SpokenNews, MessageOfAClosingDialogIsHeardWithItsWords)
{
    ScreenHarness h("spoken-message-handed-on");
    ScreenReader reader;
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    auto* dialog = new QDialog(h.window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(400, 300);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    const int mark = reader.mark();
    SnackBarUtils::showSuccessSnackBar(dialog, QStringLiteral("Aus Dateiname erkannt: OG Nord, 15.01.2024"));
    dialog->accept();
    ASSERT_TRUE(h.waitForMessage(QStringLiteral("Aus Dateiname erkannt: OG Nord, 15.01.2024")));
    const QStringList heard = shownNotifications(reader.heardSince(mark));
    EXPECT_FALSE(heard.isEmpty());
    for (const QString& told : heard)
        EXPECT_TRUE(told.startsWith(QStringLiteral("Aus Dateiname erkannt"))) << told.toStdString();
}

// A screen says its title as the user arrives at it; once its window has given the keyboard to a
// dialog, the screen has no name, so that a screen reader getting the window back reads the control
// alone and not the whole screen again. Arriving at it again, it is named again.
TEST(SpokenNews, ScreenIsNotReadAgainWhenItsWindowIsBack)
{
    ScreenHarness h("spoken-screen-back");
    ScreenReader reader;
    QWidget* screen = h.push(titledScreen(QStringLiteral("Einstellungen")));
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    EXPECT_EQ(accessible(screen)->text(QAccessible::Name), QStringLiteral("Einstellungen"));

    QDialog dialog(h.window());
    dialog.setWindowTitle(QStringLiteral("Export-Optionen"));
    dialog.setLayout(new QVBoxLayout);
    dialog.layout()->addWidget(new QPushButton(QStringLiteral("Alle"), &dialog));
    const int mark = reader.mark();
    dialog.open();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(processEventsUntil([&] { return accessible(screen)->text(QAccessible::Name).isEmpty(); }));
    bool toldNoName = false;
    for (const Heard& heard : reader.heardSince(mark))
        toldNoName = toldNoName || (heard.type == QAccessible::NameChanged && heard.role == QAccessible::Grouping && heard.name.isEmpty());
    EXPECT_TRUE(toldNoName);
    dialog.reject();
    h.window()->activateWindow();
    ASSERT_TRUE(processEventsUntil([&] { return h.window()->isActiveWindow(); }));
    ScreenHarness::settle();
    EXPECT_EQ(accessible(screen)->text(QAccessible::Name), QString());

    // Another screen on top is arrived at with its title; back, the first says its own again.
    QWidget* next = h.push(titledScreen(QStringLiteral("Mitgliederkarte anpassen")));
    EXPECT_EQ(accessible(next)->text(QAccessible::Name), QStringLiteral("Mitgliederkarte anpassen"));
    const int back = reader.mark();
    h.navigator()->pop();
    QApplication::processEvents();
    EXPECT_EQ(accessible(screen)->text(QAccessible::Name), QStringLiteral("Einstellungen"));
    bool toldTitle = false;
    for (const Heard& heard : reader.heardSince(back))
        toldTitle = toldTitle || (heard.type == QAccessible::NameChanged && heard.name == QStringLiteral("Einstellungen"));
    EXPECT_TRUE(toldTitle);
}

// "Import-Optionen" says the file's version and export date, which stand in its header and no
// control, with "Alle", where it opens.
TEST(SpokenNews, ImportOptionsTellTheFilesVersionAndDate)
{
    ScreenHarness h("spoken-import-options");
    const ConfigService::Loaded loaded = ConfigService::parseConfigPreview(
        QStringLiteral(R"({"version": "1.2.0", "exportDate": "2026-03-05T10:00:00.000", "boardMembers": [{}]})"));
    ASSERT_TRUE(loaded.first.has_value());
    auto* dialog = new ConfigImportDialog(*loaded.first, h.window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(accessible(dialog->allButton())->text(QAccessible::Description),
        QStringLiteral("Version: 1.2.0, Export: 05.03.2026. 1 von 1 Optionen ausgewählt"));
    dialog->reject();
}

// "Alle" and "Keine" tick options in closed sections: each press is told as a message with how
// many are chosen, also when the press changed nothing; the two buttons are described by it.
TEST(SpokenNews, OptionButtonsTellWhatTheyChose)
{
    ScreenHarness h("spoken-options");
    ScreenReader reader;
    auto* dialog = new ConfigExportDialog(h.window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(accessible(dialog->allButton())->text(QAccessible::Description), QStringLiteral("0 von 16 Optionen ausgewählt"));
    struct Step {
        QPushButton* button;
        QString told;
    };
    const Step steps[] = {
        { dialog->allButton(), QStringLiteral("16 von 16 Optionen ausgewählt") },
        { dialog->allButton(), QStringLiteral("16 von 16 Optionen ausgewählt") },
        { dialog->noneButton(), QStringLiteral("0 von 16 Optionen ausgewählt") },
    };
    for (const Step& step : steps) {
        step.button->setFocus(Qt::TabFocusReason);
        const int mark = reader.mark();
        QTest::keyClick(step.button, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(shownNotifications(reader.heardSince(mark)), QStringList { step.told + QStringLiteral(" / ") })
            << step.button->text().toStdString();
        EXPECT_EQ(accessible(step.button)->text(QAccessible::Description), step.told);
    }
    EXPECT_TRUE(dialog->selection().isEmpty());
    dialog->reject();
}

// What a press does out of the keyboard's way is told: "Keine" and "Alle" of a filter sheet
// with how many are chosen, a delegate made (its card lands somewhere in the list), a month's
// own signature dropped (only after the question, answered by keys).
TEST(SpokenNews, WhatAPressDoesOutOfViewIsTold)
{
    ScreenHarness h("spoken-out-of-view");
    ScreenReader reader;
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));

    auto* sheet = MultiSelectFilterSheet::open(h.window(), QStringLiteral("Berufsgruppe"),
        { QStringLiteral("Technik"), QStringLiteral("Pflege"), QStringLiteral("Verwaltung") }, {}, QColor(0x51, 0x2D, 0xA8),
        [](const QStringList&) {});
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    for (const auto& [label, told] : { std::pair { "Alle", "3 ausgewählt" }, std::pair { "Keine", "Keine ausgewählt" } }) {
        QPushButton* button = nullptr;
        for (QPushButton* b : sheet->findChildren<QPushButton*>()) {
            if (b->text() == QLatin1String(label))
                button = b;
        }
        ASSERT_NE(button, nullptr) << label;
        button->setFocus(Qt::TabFocusReason);
        const int mark = reader.mark();
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_TRUE(processEventsUntil([&] {
            return shownNotifications(reader.heardSince(mark)).contains(QString::fromUtf8(told) + QStringLiteral(" / "));
        })) << label;
    }
    sheet->reject();

    auto* delegates = h.push(new DelegatesManagementScreen(h.container()));
    ASSERT_TRUE(processEventsUntil([&] { return delegates->stateName() == QStringLiteral("empty"); }));
    const int beforeAdding = reader.mark();
    QTest::mouseClick(delegates->addButton(), Qt::LeftButton);
    auto* editor = ScreenHarness::waitForDialog<DelegateEditorDialog>();
    ASSERT_NE(editor, nullptr);
    editor->nameField()->setText(QStringLiteral("Team Nord"));
    QTest::mouseClick(editor->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([] { return ScreenHarness::noDialog<DelegateEditorDialog>(); }));
    h.window()->activateWindow();
    EXPECT_TRUE(processEventsUntil([&] {
        return shownNotifications(reader.heardSince(beforeAdding))
            .contains(QStringLiteral("Delegierter \"Team Nord\" wurde angelegt / "));
    }));
    h.navigator()->pop();

    auto service = h.container().read(ehrenamtServiceProvider);
    const auto row = await(service->getOrCreateForMonth(2025, 3));
    await(service->updateDocument(row.id, {}, { std::nullopt, std::nullopt, QStringLiteral("eigene"), false }));
    auto* detail = h.push(new EhrenamtDetailScreen(h.container(), row.id));
    QPushButton* standard = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        standard = detail->isLoading() ? nullptr : detail->content()->findChild<QPushButton*>(QStringLiteral("useDefaultSignature"));
        return standard != nullptr;
    }));
    for (const bool yes : { false, true }) {
        const int mark = reader.mark();
        standard->setFocus(Qt::TabFocusReason);
        QTest::keyClick(standard, Qt::Key_Return);
        auto* ask = ScreenHarness::waitForDialog<ConfirmDialog>();
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(await(service->getDocumentById(row.id))->signatureImage, QStringLiteral("eigene"));
        // The keyboard starts on the safe answer.
        QPushButton* answer = yes ? ask->yesButton() : ask->noButton();
        answer->setFocus(Qt::TabFocusReason);
        QTest::keyClick(answer, Qt::Key_Space);
        ASSERT_TRUE(processEventsUntil([] { return ScreenHarness::noDialog<ConfirmDialog>(); }));
        h.window()->activateWindow();
        if (!yes) {
            ScreenHarness::settle(100);
            EXPECT_EQ(await(service->getDocumentById(row.id))->signatureImage, QStringLiteral("eigene"));
            continue;
        }
        ASSERT_TRUE(processEventsUntil([&] { return !await(service->getDocumentById(row.id))->signatureImage; }));
        EXPECT_TRUE(processEventsUntil([&] {
            return shownNotifications(reader.heardSince(mark))
                .contains(QStringLiteral("Eigene Unterschrift entfernt, es gilt die Standard-Unterschrift / "));
        }));
    }
}

// A day of the month reads as its row shows it, the dash of a day without entry in words; each
// total reads with its caption as one text.
TEST(SpokenNews, MonthDaysAndTotalsReadInWords)
{
    ScreenHarness h("spoken-month");
    auto service = h.container().read(ehrenamtServiceProvider);
    const auto row = await(service->getOrCreateForMonth(2025, 3));
    await(service->updateDocument(row.id,
        { { 2, EhrenamtCategory::bisVier, QStringLiteral("Sitzung\nVorstand"), true }, { 3, std::nullopt, QString(), true } },
        { std::nullopt, false, std::nullopt, false }));
    auto* detail = h.push(new EhrenamtDetailScreen(h.container(), row.id));
    ASSERT_TRUE(processEventsUntil([&] { return !detail->isLoading() && detail->dayTile(1); }));
    EXPECT_EQ(accessibleNameOf(detail->dayTile(1)), QStringLiteral("1, kein Eintrag"));
    EXPECT_EQ(accessibleNameOf(detail->dayTile(2)), QStringLiteral("2, Sitzung Vorstand, Bis 4 Std · 5 €, später ergänzen"));
    EXPECT_EQ(accessibleNameOf(detail->dayTile(3)), QStringLiteral("3, kein Eintrag, später ergänzen"));
    QStringList totals;
    for (QLabel* label : detail->findChild<QWidget*>(QStringLiteral("totalsCard"))->findChildren<QLabel*>()) {
        if (!accessible(label)->state().invisible)
            totals << accessibleNameOf(label);
    }
    EXPECT_EQ(totals, (QStringList { QStringLiteral("Bis 4 Std: 5 €, 1 Tg"), QStringLiteral("Über 4 Std: 0 €, 0 Tg"),
                          QStringLiteral("Auszahlung: 5 €") }));
}

// The head of a delegate's call list reads as one line: sender, date and counts.
TEST(SpokenNews, CallListHeadReadsAsOneLine)
{
    ScreenHarness h("spoken-call-list");
    auto* calls = h.push(new DelegationImportScreen(h.container()));
    await(calls->restored());
    await(calls->openFile(QStringLiteral("liste.json"), R"({"version":1,"delegate":{"name":"Team Nord"},
        "exportedBy":"OG Nord","exportDate":"2026-12-01T10:00:00","members":[
        {"memberId":"1","lastName":"Berg","firstName":"Ada","mobile":"0171 1","ogName":"Nord"},
        {"memberId":"2","lastName":"Claus","firstName":"Bodo","mobile":"0171 2","ogName":"Nord"}]})"));
    ASSERT_TRUE(processEventsUntil([&] { return calls->fromLabel()->isVisible(); }));
    QStringList read;
    for (QLabel* label : calls->fromLabel()->parentWidget()->findChildren<QLabel*>()) {
        if (label->isVisible() && !accessible(label)->state().invisible)
            read << accessibleNameOf(label);
    }
    EXPECT_EQ(read, QStringList { QStringLiteral("Von: OG Nord, Exportiert: 01.12.2026 10:00, 2 Gesamt, 0 erreicht, 0 nicht erreicht") });
}

// The line under a format choice is the choice's description and no label of it, or a screen
// reader says it twice.
TEST(SpokenNews, FormatChoiceSaysItsDescriptionOnce)
{
    ScreenHarness h("spoken-format");
    auto* screen = h.push(new MemberExportScreen(h.container(), QList<MemberData> {}, QStringLiteral("mitglieder")));
    waitUntilLoaded(screen);
    for (QRadioButton* choice : { screen->excelChoice(), screen->pdfChoice() }) {
        QAccessibleInterface* iface = accessible(choice);
        EXPECT_EQ(iface->relations(QAccessible::Label).size(), 0) << choice->text().toStdString();
        EXPECT_EQ(iface->text(QAccessible::Description), choice == screen->pdfChoice() ? "Druckformat" : "Re-importierbar");
    }
}

// A filter button opens a part of its screen and says whether it is open: the member list's, the
// phone list's, a group screen's.
TEST(SpokenNews, FilterButtonsSayWhetherTheFiltersAreOpen)
{
    ScreenHarness h("spoken-filter");
    insertMembers(*h.database(), { memberRow("1", "Zora", "Berg") });
    const struct {
        const char* screen;
        std::function<QToolButton*()> open;
    } cases[] = {
        { "Mitglieder", [&] {
             auto* s = h.push(new MemberListScreen(h.container()));
             waitUntilLoaded(s);
             return s->filterButton();
         } },
        { "Telefonliste", [&] {
             auto* s = h.push(new PhoneListScreen(h.container()));
             waitUntilLoaded(s);
             return s->filterButton();
         } },
        { "Jugend", [&] {
             auto* s = h.push(new JugendScreen(h.container()));
             waitUntilLoaded(s);
             return s->filterButton();
         } },
    };
    for (const auto& c : cases) {
        QToolButton* filter = c.open();
        ASSERT_NE(filter, nullptr) << c.screen;
        EXPECT_TRUE(accessible(filter)->state().expandable) << c.screen;
        EXPECT_TRUE(accessible(filter)->state().collapsed) << c.screen;
        filter->click();
        QApplication::processEvents();
        EXPECT_TRUE(accessible(filter)->state().expanded) << c.screen;
        EXPECT_FALSE(accessible(filter)->state().collapsed) << c.screen;
        EXPECT_EQ(accessibleNameOf(filter), QStringLiteral("Filter")) << c.screen;
        h.navigator()->pop();
        QApplication::processEvents();
    }
}

// A menu opened from the keyboard stands on its first entry, which a screen reader speaks; opened
// by the mouse, it stands on none.
TEST(SpokenNews, MenuOpenedFromTheKeyboardStandsOnItsFirstEntry)
{
    ScreenHarness h("spoken-menu");
    ScreenReader reader;
    auto* button = new MenuButton(h.home());
    button->setText(QStringLiteral("Delegation"));
    auto* menu = new QMenu(button);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delegation exportieren"));
    menu->addAction(QStringLiteral("Delegation importieren"));
    button->setMenu(menu);
    button->show();
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    for (const bool keyboard : { true, false }) {
        QString standing = QStringLiteral("(not opened)");
        bool focusHeard = false;
        const int mark = reader.mark();
        // The menu runs its own loop: it is looked at and closed from inside it.
        auto* look = new QTimer(button);
        look->setInterval(20);
        int rounds = 0;
        QObject::connect(look, &QTimer::timeout, button, [&] {
            if (!menu->isVisible()) {
                if (++rounds > 250)
                    look->stop();
                return;
            }
            if (keyboard && !menu->activeAction() && ++rounds < 250)
                return;
            standing = menu->activeAction() ? menu->activeAction()->text() : QString();
            for (const Heard& heard : reader.heardSince(mark))
                focusHeard = focusHeard || (heard.type == QAccessible::Focus && heard.name == QStringLiteral("Delegation exportieren"));
            look->stop();
            menu->close();
        });
        look->start();
        button->setFocus(Qt::TabFocusReason);
        if (keyboard)
            QTest::keyClick(button, Qt::Key_Space);
        else
            QTest::mousePress(button, Qt::LeftButton);
        processEventsUntil([&] { return !look->isActive(); });
        if (!keyboard)
            QTest::mouseRelease(button, Qt::LeftButton);
        delete look;
        EXPECT_EQ(standing, keyboard ? QStringLiteral("Delegation exportieren") : QString()) << keyboard;
        EXPECT_EQ(focusHeard, keyboard) << keyboard;
    }
}

// The chips of a choice are read with the caption above them: "Text radio button" alone does not
// say that it is the field's type.
TEST(SpokenNews, ChoicesAreReadWithTheirCaption)
{
    ScreenHarness h("spoken-choice-captions");
    installAccessibleContainers(); // as the program does: a bare frame is a panel
    auto* dialog = new CustomFieldDialog(h.container(), std::nullopt, h.window(), h.window());
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QMap<QString, QString> captionOf;
    for (QPushButton* chip : dialog->findChildren<QPushButton*>()) {
        if (!chip->isCheckable())
            continue;
        for (QAccessibleInterface* up = accessible(chip)->parent(); up && up->object() != dialog; up = up->parent()) {
            if (up->role() == QAccessible::Grouping && !up->text(QAccessible::Name).isEmpty()) {
                captionOf.insert(chip->text(), up->text(QAccessible::Name));
                break;
            }
        }
    }
    EXPECT_EQ(captionOf.value(QStringLiteral("Text")), QStringLiteral("Datentyp"));
    EXPECT_EQ(captionOf.value(QStringLiteral("Datum")), QStringLiteral("Datentyp"));
    EXPECT_EQ(captionOf.value(QStringLiteral("Beide")), QStringLiteral("Ansicht"));
    dialog->reject();
}

// A field added on "Eigene Felder" takes the focus, so that it is heard by its name.
TEST(SpokenNews, FieldAddedTakesTheFocus)
{
    ScreenHarness h("spoken-field-added");
    auto* screen = h.push(new MemberCardConfigScreen(h.container()));
    waitUntilLoaded(screen);
    screen->tabs()->setCurrentIndex(1);
    waitUntilLoaded(screen);
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    CustomFieldDialog* dialog = screen->showCustomFieldDialog(std::nullopt);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->nameField()->setText(QStringLiteral("Sued"));
    QPointer<CustomFieldDialog> open(dialog);
    dialog->confirm();
    ASSERT_TRUE(processEventsUntil([&] { return !open || !open->isVisible(); }));
    h.window()->activateWindow();
    QWidget* focused = nullptr;
    EXPECT_TRUE(processEventsUntil([&] {
        focused = QApplication::focusWidget();
        return qobject_cast<CustomFieldTile*>(focused) != nullptr;
    }));
    ASSERT_NE(qobject_cast<CustomFieldTile*>(focused), nullptr);
    EXPECT_EQ(accessibleNameOf(focused), QStringLiteral("Sued, Text · Beide"));
}
