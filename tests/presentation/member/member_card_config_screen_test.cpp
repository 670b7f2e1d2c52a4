/*
 * Exercises the screen that decides what a member card shows: the switches for the built-in
 * fields, held separately for the two modes og and lf, and the custom fields with their dialog,
 * order and deletion. The tests act through clicks, keys, drags and accessibility actions, then
 * read the database afresh to see what was stored. Saving and redrawing happen on the event loop,
 * so a test waits for the stored state and, where it goes on using the tiles, for the list on
 * screen as well.
 */
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/floating_action_button.h"
#include "core/widgets/switch_tile.h"
#include "data/database/app_database.h"
#include "domain/providers/custom_field_providers.h"
#include "domain/providers/settings_provider.h"
#include "presentation/member/member_card_config_screen.h"
#include "domain/models/member_card_fields.h"
#include "presentation/member/widgets/custom_field_dialog.h"
#include "presentation/member/widgets/custom_field_list.h"
#include "presentation/member/widgets/custom_field_tile.h"
#include "core/widgets/switch_tile.h"

#include "fake_platform.h"
#include "member_fixtures.h"
#include "accessibility_probe.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velun;
using test::memberRow;
using test::ScreenHarness;

namespace {

// The platform is declared before the harness, so it is built first and destroyed last and
// outlives the screens that the harness holds.
struct Config {
    explicit Config(const QString& name)
        : h(name)
    {
    }
    // Returns only after the settings have been loaded and the tabs stand, since the switches are
    // looked up right afterwards. Whatever a test wants to find on the screen at the start has to
    // be stored before this call.
    MemberCardConfigScreen* open()
    {
        auto* s = h.push(new MemberCardConfigScreen(h.container()));
        EXPECT_TRUE(test::processEventsUntil([&] { return s->pageState() == u"tabs"; }));
        return s;
    }
    SettingsData stored() { return test::await(h.database()->getSettings()); }
    // Compares both modes on each poll, so a save that changes one mode and damages the other does
    // not pass. nullopt stands for a null column, which means that all fields are visible.
    bool waitForStored(const std::optional<QString>& og, const std::optional<QString>& lf)
    {
        return test::processEventsUntil([&] {
            const SettingsData s = stored();
            return s.memberCardFieldsOg == og && s.memberCardFieldsLf == lf;
        });
    }
    // Writes the raw texts past the screen, which also allows texts that the screen itself would
    // not write.
    void storeFields(const std::optional<QString>& og, const std::optional<QString>& lf)
    {
        SettingsCompanion v;
        v.memberCardFieldsOg = og;
        v.memberCardFieldsLf = lf;
        test::await(h.database()->updateSettings(v));
    }
    std::shared_ptr<CustomFieldService> service() { return h.container().read(customFieldServiceProvider); }
    QList<CustomFieldDefinitionData> definitions() { return test::await(service()->getFieldDefinitions()); }
    test::FakePlatform platform;
    ScreenHarness h;
};

// Builds the exact text expected in the column, without blanks and in the order given, as it is
// compared as text. The keys need at least one entry: an empty list would come out as [""] and not
// as [], so that case is written out where it is needed.
QString keysJson(const QStringList& keys)
{
    return QStringLiteral("[\"") + keys.join(QStringLiteral("\",\"")) + QStringLiteral("\"]");
}

} // namespace

TEST(MemberCardFields, ReadsStoredTexts)
{
    // The cases separate two results that are easily mixed up: nullopt, where everything is
    // visible, and an empty list, where nothing is. Anything other than a complete array of
    // strings counts as nullopt, even if a single entry is a number, while unknown keys are kept.
    const struct {
        std::optional<QString> text;
        VisibleFields expected;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("[]"), QStringList {}},
        {QStringLiteral("[\"street\",\"state\"]"), QStringList {"street", "state"}},
        {QStringLiteral("[\"street\",\"unknown\"]"), QStringList {"street", "unknown"}},
        {QStringLiteral("street"), std::nullopt},
        {QStringLiteral("{\"street\":true}"), std::nullopt},
        {QStringLiteral("[\"street\",1]"), std::nullopt},
        {QStringLiteral("[\"street\""), std::nullopt},
        {QStringLiteral("null"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseVisibleFields(c.text), c.expected) << c.text.value_or(QStringLiteral("null")).toStdString();

    // Of the 22 fields two are listed, so 22 - 2 = 20 count as hidden, although "unknown" is not
    // the key of a field.
    EXPECT_EQ(hiddenFieldCount(QStringList {"street", "unknown"}), 20) << "unknown keys count as listed";
    EXPECT_EQ(encodeVisibleFields(QStringList {"street", "state"}), QStringLiteral("[\"street\",\"state\"]"));
    EXPECT_EQ(encodeVisibleFields(QStringList {}), QStringLiteral("[]"));
}

TEST(MemberCardConfigScreen, SwitchesStoreEachModesVisibleFields)
{
    Config c(QStringLiteral("card_config_fields"));
    auto* s = c.open();
    EXPECT_EQ(s->appBar()->title(), QStringLiteral("Mitgliederkarte anpassen"));
    EXPECT_EQ(s->summaryLabel("og")->text(), QStringLiteral("Alle 22 Felder sichtbar"));
    EXPECT_EQ(s->summaryLabel("lf")->text(), QStringLiteral("Alle 22 Felder sichtbar"));
    EXPECT_FALSE(s->addButton()->isVisible()) << "adding belongs to the custom-field tab";
    s->tabs()->setCurrentIndex(1);
    EXPECT_TRUE(s->addButton()->isVisible());
    s->tabs()->setCurrentIndex(0);

    QTest::mouseClick(s->fieldSwitch("og", "birthDate"), Qt::LeftButton);
    // Removing the key from the full list keeps the others in their fixed order, and the stored
    // text is expected in that order too.
    QStringList without = memberCardFieldKeys();
    without.removeAll(QStringLiteral("birthDate"));
    EXPECT_TRUE(c.waitForStored(keysJson(without), std::nullopt));
    EXPECT_EQ(s->summaryLabel("og")->text(), QStringLiteral("1 von 22 Felder ausgeblendet"));
    // isHidden asks about the button's own state. The lf page is not the one on view, so isVisible
    // would be false there whatever the state of its button.
    EXPECT_FALSE(s->showAllButton("og")->isHidden());
    EXPECT_TRUE(s->showAllButton("lf")->isHidden());
    QTest::mouseClick(s->fieldSwitch("og", "birthDate"), Qt::LeftButton);
    EXPECT_TRUE(c.waitForStored(std::nullopt, std::nullopt)) << "all 22 again is stored as null";

    // "Alle zeigen" resets one mode and keeps the other.
    s->toggle(QStringLiteral("state"), QStringLiteral("og"), false);
    // The lf switches have to be on view before they can be clicked; the og change above went
    // through toggle() and needs no page.
    s->modeTabs()->setCurrentIndex(1);
    QTest::mouseClick(s->fieldSwitch("lf", "street"), Qt::LeftButton);
    QTest::mouseClick(s->fieldSwitch("lf", "status"), Qt::LeftButton);
    EXPECT_EQ(s->summaryLabel("lf")->text(), QStringLiteral("2 von 22 Felder ausgeblendet"));
    QStringList withoutState = memberCardFieldKeys();
    withoutState.removeAll(QStringLiteral("state"));
    QStringList withoutTwo = memberCardFieldKeys();
    withoutTwo.removeAll(QStringLiteral("street"));
    withoutTwo.removeAll(QStringLiteral("status"));
    // og is stored with 21 keys and lf with 20, each in its own column.
    EXPECT_TRUE(c.waitForStored(keysJson(withoutState), keysJson(withoutTwo)));
    QTest::mouseClick(s->showAllButton("lf"), Qt::LeftButton);
    // Null instead of a list of all 22 keys, the same form as for a mode that was never changed.
    EXPECT_TRUE(c.waitForStored(keysJson(withoutState), std::nullopt));
    EXPECT_TRUE(s->fieldSwitch("lf", "street")->isChecked());
    // The settings cell follows, so that open cards do too.
    EXPECT_TRUE(test::processEventsUntil([&] {
        // The provider is a second reader beside the database. It must show the reset for lf and
        // still hold the list for og.
        const auto v = c.h.container().read(settingsProvider);
        return v.hasData() && !v.value().memberCardFieldsLf && v.value().memberCardFieldsOg;
    }));
}

TEST(MemberCardConfigScreen, StoredTextsAreReadOnce)
{
    Config c(QStringLiteral("card_config_stored"));
    // An empty list hides everything, whereas a text that cannot be parsed hides nothing. Together
    // they show that broken settings do not blank a card.
    c.storeFields(QStringLiteral("[]"), QStringLiteral("{broken"));
    auto* s = c.open();
    EXPECT_EQ(s->summaryLabel("og")->text(), QStringLiteral("22 von 22 Felder ausgeblendet"));
    EXPECT_FALSE(s->fieldSwitch("og", "street")->isChecked());
    EXPECT_EQ(s->summaryLabel("lf")->text(), QStringLiteral("Alle 22 Felder sichtbar")) << "unreadable: all visible";
    s->toggle(QStringLiteral("street"), QStringLiteral("og"), true);
    // One save writes both modes: og goes from the empty list to a single key, and the unreadable
    // lf text is replaced by null.
    EXPECT_TRUE(c.waitForStored(QStringLiteral("[\"street\"]"), std::nullopt));
}

TEST(MemberCardConfigScreen, AddsEditsAndHidesCustomFields)
{
    Config c(QStringLiteral("card_config_custom"));
    // Each member stands for one rule of the copying: B1 is the plain case, a single blank still
    // counts as a value, an empty text does not, an inactive member is left out, and the lf member
    // is taken although in the exit process. Three of the five values remain.
    test::insertMembers(*c.h.database(),
        {
            memberRow("1", "Ada", "Berg", [](auto& m) { m.contributionGroup = QStringLiteral("B1"); }),
            memberRow("2", "Ben", "Cole", [](auto& m) { m.contributionGroup = QStringLiteral(" "); }),
            memberRow("3", "Cem", "Dorn", [](auto& m) { m.contributionGroup = QString(); }),
            memberRow("4", "Dana", "Eck", [](auto& m) {
                m.contributionGroup = QStringLiteral("B2");
                m.isActive = false;
            }),
            memberRow("5", "Eva", "Falk", [](auto& m) {
                m.contributionGroup = QStringLiteral("B3");
                m.dataMode = QStringLiteral("lf");
                m.isInExitProcess = true;
            }),
        });
    auto* s = c.open();
    s->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(test::processEventsUntil([&] { return s->customFieldsState() == u"empty"; }));

    QTest::mouseClick(s->addButton(), Qt::LeftButton);
    auto* d = ScreenHarness::waitForDialog<CustomFieldDialog>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Feld hinzufügen"));
    // Blanks alone count as no name. The dialog stays open without a message, and the pause gives
    // a wrongly started save the time to reach the database.
    d->nameField()->setText(QStringLiteral("   "));
    QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
    ScreenHarness::settle();
    EXPECT_TRUE(d->isVisible()) << "a blank name is refused silently";
    EXPECT_TRUE(c.definitions().isEmpty());

    d->nameField()->setText(QStringLiteral(" Beitrag "));
    d->importColumnField()->setText(QStringLiteral(" BG "));
    // The entry is looked up by the key it carries, not by the label shown, so the choice does not
    // depend on the wording.
    d->populateBox()->setCurrentIndex(d->populateBox()->findData(QStringLiteral("contributionGroup")));
    EXPECT_EQ(d->populateNote()->text(),
        QStringLiteral("Die \"Beitragsgruppe\"-Werte aller Mitglieder werden beim Erstellen kopiert."));
    QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
    // og: Ada and Ben (a blank counts), lf: Eva in the exit process.
    EXPECT_TRUE(c.h.waitForMessage(QStringLiteral("3 Werte übernommen.")));
    ASSERT_TRUE(test::processEventsUntil([&] { return s->customFieldsState() == u"list"; }));
    auto defs = c.definitions();
    ASSERT_EQ(defs.size(), 1);
    // Name and import column were typed with blanks around them and are stored trimmed.
    EXPECT_EQ(defs[0].fieldName, QStringLiteral("Beitrag"));
    EXPECT_EQ(defs[0].importColumnName, QStringLiteral("BG"));
    EXPECT_EQ(defs[0].mode, QStringLiteral("both"));
    // The distinct values show which members were copied: the blank is Ben's, B1 Ada's and B3
    // Eva's. B2 of the inactive Dana is missing.
    EXPECT_EQ(test::await(c.service()->getDistinctValuesForField(defs[0].id)), (QStringList {" ", "B1", "B3"}));

    auto* tile = s->customFieldList()->tile(0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->subtitleLabel()->text(), QStringLiteral("Text · Beide · BG"));

    // Editing: no filling offered; clearing the import column stores null.
    auto* e = s->showCustomFieldDialog(defs[0]);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Feld bearbeiten"));
    EXPECT_EQ(e->populateBox(), nullptr);
    EXPECT_EQ(e->confirmButton()->text(), QStringLiteral("Speichern"));
    // An emptied column must be stored as null and not as an empty text, which the check on
    // nullopt below tells apart.
    e->importColumnField()->clear();
    e->setFieldType(QStringLiteral("number"));
    e->setView(QStringLiteral("lf"));
    QTest::mouseClick(e->confirmButton(), Qt::LeftButton);
    // The dialog saves asynchronously, so the changed type serves as the sign that the edit has
    // arrived; the other columns are read after it. value(0) gives a default definition while the
    // list is empty, so polling cannot run out of range.
    ASSERT_TRUE(test::processEventsUntil([&] { return c.definitions().value(0).fieldType == u"number"; }));
    defs = c.definitions();
    EXPECT_EQ(defs[0].importColumnName, std::nullopt);
    EXPECT_EQ(defs[0].mode, QStringLiteral("lf"));
    // The tile is fetched anew on each poll and checked for null, as the list may be rebuilding.
    // With no import column the subtitle drops its third part and ends after the mode.
    ASSERT_TRUE(test::processEventsUntil([&] {
        auto* t = s->customFieldList()->tile(0);
        return t && t->subtitleLabel()->text() == u"Zahl · WB";
    }));

    // Hiding through the tile's switch.
    tile = s->customFieldList()->tile(0);
    QTest::mouseClick(tile->visibilitySwitch(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] { return !c.definitions().value(0).isVisible; }));
    // The stored flag comes first, the struck-out title follows once the list has taken over the
    // change.
    ASSERT_TRUE(test::processEventsUntil([&] {
        auto* t = s->customFieldList()->tile(0);
        return t && t->titleLabel()->font().strikeOut();
    }));
}

TEST(MemberCardConfigScreen, DeletingAsksAndRemovesTheValues)
{
    Config c(QStringLiteral("card_config_delete"));
    // Two fields, so that the deletion can be shown to spare the other one. The doomed field has
    // values in both modes and markup in its name.
    const auto keep = test::await(c.service()->createFieldDefinition("Bleibt", "text", std::nullopt, "both"));
    const auto gone = test::await(c.service()->createFieldDefinition("Geht <b>weg</b>", "text", std::nullopt, "both"));
    test::await(c.service()->setFieldValue("1", "og", keep.id, QStringLiteral("a")));
    test::await(c.service()->setFieldValue("1", "og", gone.id, QStringLiteral("b")));
    test::await(c.service()->setFieldValue("2", "lf", gone.id, QStringLiteral("c")));
    auto* s = c.open();
    s->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(test::processEventsUntil([&] { return s->customFieldList()->count() == 2; }));

    auto* tile = s->customFieldList()->tile(1);
    QTest::mouseClick(tile->deleteButton(), Qt::LeftButton);
    auto* ask = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), QStringLiteral("Feld löschen?"));
    bool textShown = false;
    // Looks for one label that has both the exact text and the plain text format. With automatic
    // detection the <b> in the field's name could be rendered as bold, and the user would not see
    // the real name.
    for (auto* l : ask->findChildren<QLabel*>())
        textShown |= l->text()
            == QStringLiteral("\"Geht <b>weg</b>\" und alle gespeicherten Werte werden unwiderruflich gelöscht.")
            && l->textFormat() == Qt::PlainText;
    EXPECT_TRUE(textShown);
    // Declining must leave both definitions in place. The same tile is then used for the second
    // attempt.
    QTest::mouseClick(ask->noButton(), Qt::LeftButton);
    ScreenHarness::settle();
    EXPECT_EQ(c.definitions().size(), 2);

    QTest::mouseClick(tile->deleteButton(), Qt::LeftButton);
    ask = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(ask, nullptr);
    QTest::mouseClick(ask->yesButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] { return s->customFieldList()->count() == 1; }));
    EXPECT_EQ(c.definitions().size(), 1);
    // The values go with the definition, for og and lf alike, while the value of the other field
    // is still there.
    EXPECT_TRUE(test::await(c.service()->getDistinctValuesForField(gone.id)).isEmpty());
    EXPECT_EQ(test::await(c.service()->getDistinctValuesForField(keep.id)), QStringList {"a"});
}

TEST(MemberCardConfigScreen, ReorderingByDragIsStored)
{
    Config c(QStringLiteral("card_config_order"));
    for (const char* name : {"Eins", "Zwei", "Drei"})
        test::await(c.service()->createFieldDefinition(QString::fromLatin1(name), "text", std::nullopt, "both"));
    auto* s = c.open();
    s->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(test::processEventsUntil([&] { return s->customFieldList()->count() == 3; }));
    // Joins name and sort order, as in "Zwei0", so that one comparison covers the sequence of the
    // fields as well as the numbers stored for it.
    const auto names = [&] {
        QStringList out;
        for (const auto& d : c.definitions())
            out << d.fieldName + QString::number(d.sortOrder);
        return out;
    };

    // The mouse drags the first tile below the third.
    CustomFieldList* list = s->customFieldList();
    // Gives the window room for all three tiles. The drag is computed from their geometry, so the
    // wait below holds until the third one has a real height.
    c.h.window()->resize(700, 600);
    ASSERT_TRUE(test::processEventsUntil([&] { return list->tile(2)->isVisible() && list->tile(2)->height() > 0; }));
    QWidget* grip = list->tile(0)->handle();
    // Positions are in the list's coordinates, because the moves and the release are sent to the
    // list. Only the press goes to the grip, in the grip's own coordinates.
    const QPoint start = grip->mapTo(list, grip->rect().center());
    const QPoint end(start.x(), list->tile(2)->geometry().bottom() - 2);
    QTest::mousePress(grip, Qt::LeftButton, {}, grip->rect().center());
    // Moves in steps of 8 pixels, as a hand would, rather than in one jump. Each event names no
    // button as its cause but the left one as held down, the way Qt reports a drag.
    for (int y = start.y(); y <= end.y(); y += 8) {
        QMouseEvent move(QEvent::MouseMove, QPointF(start.x(), y), list->mapToGlobal(QPointF(start.x(), y)),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list, &move);
    }
    // Drop positions are the gaps between the tiles: 0 lies above the first and 3 below the third.
    // Once "Eins" has left its old place, gap 3 becomes index 2, hence "Eins2" below.
    EXPECT_EQ(list->dropPositionAt(end.y()), 3);
    QTest::mouseRelease(list, Qt::LeftButton, {}, end);
    EXPECT_TRUE(test::processEventsUntil([&] { return names() == QStringList {"Zwei0", "Drei1", "Eins2"}; }))
        << names().join(u',').toStdString();
    // The next move goes by index, so the list on screen has to show the new order first.
    // Otherwise index 2 could still mean "Drei".
    ASSERT_TRUE(test::processEventsUntil([&] { return s->shownDefinitions().value(0).fieldName == u"Zwei"; }));

    // Takes the third field, now "Eins", to the top, which restores the order in which the fields
    // were created.
    s->moveField(2, 0);
    EXPECT_TRUE(test::processEventsUntil([&] { return names() == QStringList {"Eins0", "Zwei1", "Drei2"}; }))
        << names().join(u',').toStdString();
}

// Each tile reads as a named list item; its switch, delete button and grip are in the tree by
// name and work from the keyboard and from assistive tools.
TEST(MemberCardConfigScreen, CustomFieldsWorkByKeyboardAndAssistiveTools)
{
    Config c(QStringLiteral("card_config_a11y"));
    for (const char* name : {"Eins", "Zwei", "Drei"})
        test::await(c.service()->createFieldDefinition(QString::fromLatin1(name), "text", std::nullopt, "both"));
    // Appends "-" to a hidden field, so that order and visibility are compared in one go.
    const auto names = [&] {
        QStringList out;
        for (const auto& d : c.definitions())
            out << d.fieldName + (d.isVisible ? "" : "-");
        return out;
    };
    auto* s = c.open();
    s->tabs()->setCurrentIndex(1);
    CustomFieldList* list = s->customFieldList();
    ASSERT_TRUE(test::processEventsUntil([&] { return list->count() == 3; }));
    // Keyboard focus needs an active window; without it the hasFocus checks below would fail
    // whatever the list does.
    c.h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(c.h.window()));

    QAccessibleInterface* listIface = QAccessible::queryAccessibleInterface(list);
    EXPECT_EQ(listIface->role(), QAccessible::List);
    EXPECT_EQ(listIface->text(QAccessible::Name), u"Eigene Felder");
    CustomFieldTile* zwei = list->tile(1);
    QAccessibleInterface* tile = QAccessible::queryAccessibleInterface(zwei);
    EXPECT_EQ(tile->role(), QAccessible::ListItem);
    EXPECT_EQ(tile->text(QAccessible::Name), u"Zwei, Text · Beide");
    EXPECT_EQ(test::accessibleNameOf(zwei->visibilitySwitch()), u"Zwei sichtbar");
    EXPECT_EQ(test::accessibleNameOf(zwei->deleteButton()), u"Zwei löschen");
    QAccessibleInterface* grip = QAccessible::queryAccessibleInterface(zwei->handle());
    EXPECT_EQ(grip->text(QAccessible::Name), u"Zwei verschieben");
    const QString setFocus = QAccessibleActionInterface::setFocusAction();
    // The middle tile can move both ways. The first one offers no "Nach oben verschieben", so an
    // assistive tool is not given an action without effect.
    EXPECT_EQ(grip->actionInterface()->actionNames(),
        (QStringList { "Nach oben verschieben", "Nach unten verschieben", setFocus }));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(list->tile(0)->handle())->actionInterface()->actionNames(),
        (QStringList { "Nach unten verschieben", setFocus }));

    // Tab goes from the tile to its switch, Space hides the field; the name says so.
    zwei->setFocus(Qt::TabFocusReason);
    QTest::keyClick(zwei, Qt::Key_Tab);
    ASSERT_TRUE(zwei->visibilitySwitch()->hasFocus());
    QTest::keyClick(zwei->visibilitySwitch(), Qt::Key_Space);
    ASSERT_TRUE(test::processEventsUntil([&] { return names() == QStringList { "Eins", "Zwei-", "Drei" }; }));
    ASSERT_TRUE(test::processEventsUntil([&] { return tile->text(QAccessible::Name) == u"Zwei, Text · Beide, ausgeblendet"; }));
    // The change is applied to the existing tile. A new object would lose the keyboard focus, and
    // the interface held in `tile` would belong to a widget that is gone.
    EXPECT_EQ(list->tile(1), zwei) << "the tiles stay";

    // The grip moves the field down with the arrow key and keeps the focus on it.
    QTest::keyClick(zwei->visibilitySwitch(), Qt::Key_Tab);
    // From the switch the first Tab leads to the delete button and the second to the grip. The key
    // goes to whichever widget has the focus, so the walk depends on the real tab order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(zwei->handle()->hasFocus());
    QTest::keyClick(zwei->handle(), Qt::Key_Down);
    ASSERT_TRUE(test::processEventsUntil([&] { return names() == QStringList { "Eins", "Drei", "Zwei-" }; }));
    // The focus follows the field, not the position: "Zwei" is now the third tile and its grip has
    // the focus, so a further arrow key would move the same field.
    ASSERT_TRUE(test::processEventsUntil([&] { return list->tile(2)->handle()->hasFocus(); }));
    // An assistive tool moves it back up to the top, in two steps.
    grip = QAccessible::queryAccessibleInterface(list->tile(2)->handle());
    grip->actionInterface()->doAction(QStringLiteral("Nach oben verschieben"));
    ASSERT_TRUE(test::processEventsUntil([&] { return names() == QStringList { "Eins", "Zwei-", "Drei" }; }));
    // Database and tiles are updated one after the other. The next key goes to a tile chosen by
    // index, so the tiles have to match the stored order first.
    ASSERT_TRUE(test::processEventsUntil([&] { return list->tile(1)->definition().fieldName == u"Zwei"; }));
    ASSERT_TRUE(list->tile(1)->handle()->hasFocus());
    // The last step comes from the neighbour: Alt+Down on the first tile moves "Eins" below
    // "Zwei", which puts "Zwei" on top.
    QTest::keyClick(list->tile(0), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(test::processEventsUntil([&] { return names() == QStringList { "Zwei-", "Eins", "Drei" }; }));
    ASSERT_TRUE(test::processEventsUntil([&] { return list->tile(2)->definition().fieldName == u"Drei"
                                                     && list->tile(0)->definition().fieldName == u"Zwei"; }));

    // Delete by keyboard: Tab to the button, Space, then "Löschen".
    CustomFieldTile* drei = list->tile(2);
    drei->visibilitySwitch()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(drei->visibilitySwitch(), Qt::Key_Tab);
    ASSERT_TRUE(drei->deleteButton()->hasFocus());
    QTest::keyClick(drei->deleteButton(), Qt::Key_Space);
    auto* ask = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(ask, nullptr);
    // The confirmation is given by keyboard too, so the whole deletion works without a mouse.
    ask->yesButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ask->yesButton(), Qt::Key_Space);
    ASSERT_TRUE(test::processEventsUntil([&] { return names() == QStringList { "Zwei-", "Eins" }; }));
    ASSERT_TRUE(test::processEventsUntil([&] { return list->count() == 2; }));

    // Enter on a tile and its accessible press open the field.
    c.h.window()->activateWindow();
    // The confirm dialog had been the active window, so the main window has to be active again
    // before a tile can take the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(c.h.window()));
    list->tile(1)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->tile(1)->hasFocus());
    QTest::keyClick(list->tile(1), Qt::Key_Return);
    auto* d = ScreenHarness::waitForDialog<CustomFieldDialog>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->nameField()->text(), u"Eins");
    // Closes the dialog and lets it go away, so that the next wait finds the newly opened one and
    // not this one.
    d->reject();
    ScreenHarness::settle();
    // Two fields are left, "Zwei" before "Eins". Return on index 1 opened "Eins", and the
    // accessible press on index 0 has to open "Zwei".
    QAccessible::queryAccessibleInterface(list->tile(0))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    d = ScreenHarness::waitForDialog<CustomFieldDialog>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->nameField()->text(), u"Zwei");
    d->reject();
}

TEST(MemberCardConfigScreen, ControlCharactersTypedIntoTheFieldNameAreDropped)
{
    Config c(QStringLiteral("card_config_controls"));
    auto* s = c.open();
    s->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(test::processEventsUntil([&] { return s->customFieldsState() == u"empty"; }));
    QTest::mouseClick(s->addButton(), Qt::LeftButton);
    auto* d = ScreenHarness::waitForDialog<CustomFieldDialog>();
    ASSERT_NE(d, nullptr);
    // The paste shortcut and the key event go to the name field, which needs the active window and
    // the focus for them.
    d->activateWindow();
    d->nameField()->setFocus(Qt::OtherFocusReason);
    // (A tab would become a blank; DEL goes like the other controls.)
    QApplication::clipboard()->setText(QStringLiteral("Sch\aicht\x7f"));
    // Pasting bypasses the single key presses, so the filter has to work on inserted text as well.
    // The bell character in the middle and the DEL at the end both vanish, which leaves "Schicht".
    QTest::keyClick(d->nameField(), Qt::Key_V, Qt::ControlModifier);
    // A key whose text carries a control character after a letter, as some input tools send.
    QTest::sendKeyEvent(QTest::Click, d->nameField(), Qt::Key_2, QStringLiteral("2\x07"), Qt::NoModifier);
    // Of the key's text "2" plus a control character only the digit remains. The key is not
    // refused as a whole, so the letter is not lost with it.
    EXPECT_EQ(d->nameField()->text(), QStringLiteral("Schicht2"));
    QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] { return c.definitions().size() == 1; }));
    // Checked in the database as well, since the cleaned name is what other places will read.
    EXPECT_EQ(c.definitions()[0].fieldName, QStringLiteral("Schicht2"));
}
