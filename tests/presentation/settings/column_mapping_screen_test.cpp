/*
 * Drives the column mapping screen through simulated clicks and key presses, with a database
 * behind it, and checks both the widgets and the stored settings row. Each test creates its own
 * ScreenHarness, which supplies the container, navigator and database that the screen works on.
 * Data a test needs stored is written through ColumnMappingService before the screen is pushed, so
 * that the initial load picks it up. Loading, dialogs and saving finish through the event loop, so
 * the tests wait for a visible result before they check anything. Failures are provoked by closing
 * the database, before the push for loading and after it for saving.
 */
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/expansion_tile.h"
#include "domain/services/column_mapping_service.h"
#include "presentation/settings/column_mapping_screen.h"
#include "presentation/settings/widgets/header_picker_dialog.h"
#include "screen_harness.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velun;
using test::ScreenHarness;

namespace {

const QStringList kKeys{"stammdaten", "bewegungen", "xlsx", "lf"};

// Returns once loading has ended, so callers can use field edits and tiles right away. EXPECT is
// used because gtest's ASSERT macros only work in functions returning void; a timeout is therefore
// recorded but the pointer is still returned.
ColumnMappingScreen* openScreen(ScreenHarness& h, const QString& section)
{
    auto* screen = h.push(new ColumnMappingScreen(h.container(), section));
    EXPECT_TRUE(test::processEventsUntil([&] { return !screen->isLoading(); }));
    return screen;
}

// Reads the row from the database on each call, so a check sees what was stored and not what the
// screen holds. The database must still be open.
SettingsData settings(ScreenHarness& h)
{
    return test::await(h.database()->getSettings());
}

// The colour of the first opaque pixel of an icon.
QColor iconColour(const QIcon& icon)
{
    const QImage img = icon.pixmap(24, 24).toImage();
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Partly transparent pixels at the antialiased edges are skipped, since their colour
            // may not be exact.
            if (c.alpha() == 255)
                return c;
        }
    }
    // An icon with no opaque pixel gives an invalid colour, whose name() is "#000000" and so
    // matches neither arrow colour expected below.
    return {};
}

HeaderPickerDialog* openPicker(ColumnMappingScreen* screen, const QString& key, const QString& field)
{
    QAction* arrow = screen->pickerAction(key, field);
    EXPECT_NE(arrow, nullptr);
    // The wait comes after trigger(), so the screen must open the picker without blocking until it
    // is closed.
    arrow->trigger();
    return ScreenHarness::waitForDialog<HeaderPickerDialog>();
}

} // namespace

TEST(ColumnMappingScreen, StartsWithTheRequestedSectionExpanded)
{
    ScreenHarness h("mapping-expand");
    // Keys are matched case-sensitively: "Stammdaten" with a capital S, like the empty string,
    // opens no section.
    const struct {
        const char* argument;
        const char* expanded; // nullptr: none
    } cases[] = {{"bewegungen", "bewegungen"}, {"lf", "lf"}, {"stammdaten", "stammdaten"}, {"Stammdaten", nullptr},
                 {"", nullptr}};
    for (const auto& c : cases) {
        auto* screen = openScreen(h, c.argument);
        // For "bewegungen" this expects true for that key and false for the other three; a null
        // expanded makes it false for all four.
        for (const QString& key : kKeys)
            EXPECT_EQ(screen->sectionTile(key)->isExpanded(), c.expanded && key == c.expanded)
                << c.argument << " " << key.toStdString();
        h.navigator()->pop();
    }

    auto* screen = openScreen(h, "xlsx");
    const struct {
        const char* key;
        const char* title;
        const char* subtitle;
    } sections[] = {{"stammdaten", "CSV Stammdaten", "25 Felder"},
                    {"bewegungen", "CSV Bewegungen", "22 Felder"},
                    {"xlsx", "XLSX Daten", "25 Felder"},
                    {"lf", "WB XLSX Daten (Wahlbetrieb)", "23 Felder"}};
    for (const auto& s : sections) {
        EXPECT_EQ(screen->sectionTile(s.key)->titleLabel()->text(), s.title);
        EXPECT_EQ(screen->sectionTile(s.key)->subtitleLabel()->text(), s.subtitle);
    }
    // Nothing has been stored in this test, so the field shows the default header.
    EXPECT_EQ(screen->fieldEdit("xlsx", "memberId")->text(), "iD");
    EXPECT_EQ(screen->fieldEdit("xlsx", "memberId")->placeholderText(), "Spaltenname");
    EXPECT_FALSE(screen->saveButton()->isVisible());
    EXPECT_FALSE(screen->hasUnsavedChanges());
}

TEST(ColumnMappingScreen, PickerOffersTheLastHeadersSearchableAndMarksTheCurrentOne)
{
    ScreenHarness h("mapping-picker");
    ColumnMappingService service(h.database());
    // Only stammdaten gets a header row, so one screen shows both arrow colours and both picker
    // states.
    test::await(service.saveLastStammdatenHeaders({"iD", "Nachname", "Vorname", "Werber_Nachname", "Ort"}));

    auto* screen = openScreen(h, "stammdaten");
    // Darker arrow where a header row is known, light grey where none is.
    EXPECT_EQ(iconColour(screen->pickerAction("stammdaten", "lastName")->icon()).name(), "#616161");
    EXPECT_EQ(iconColour(screen->pickerAction("bewegungen", "lastName")->icon()).name(), "#bdbdbd");

    auto* picker = openPicker(screen, "stammdaten", "lastName");
    ASSERT_NE(picker, nullptr);
    // hasFocus() is false while the window is not active, as can happen in a test run;
    // focusWidget() still names the child that would get the focus.
    EXPECT_TRUE(picker->searchField()->hasFocus() || picker->focusWidget() == picker->searchField());
    EXPECT_EQ(picker->visibleHeaders(), (QStringList{"iD", "Nachname", "Vorname", "Werber_Nachname", "Ort"}));
    QTest::keyClicks(picker->searchField(), "NACH");
    // The search ignores case and matches anywhere in the header, so "NACH" also finds
    // "Werber_Nachname". The stored order is kept.
    EXPECT_EQ(picker->visibleHeaders(), (QStringList{"Nachname", "Werber_Nachname"}));
    // Rows count within the filtered list: row 0 is "Nachname", the field's current value, and
    // only that one carries a background.
    const QModelIndex current = picker->listView()->model()->index(0, 0);
    const QModelIndex other = picker->listView()->model()->index(1, 0);
    EXPECT_TRUE(current.data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(other.data(Qt::BackgroundRole).isValid());
    // These keys are appended, so the search text is now "NACHxyz".
    QTest::keyClicks(picker->searchField(), "xyz");
    EXPECT_EQ(picker->placeholderText(), "Keine Übereinstimmung");
    picker->searchField()->clear();

    // Picking the header the field already holds still counts as a change.
    QListView* list = picker->listView();
    // Clearing the search brought back all five headers, so "Nachname" is row 1 here, not row 0.
    // The click goes to the viewport because visualRect() uses its coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->hasUnsavedChanges(); }));
    EXPECT_EQ(screen->fieldEdit("stammdaten", "lastName")->text(), "Nachname");
    EXPECT_TRUE(screen->saveButton()->isVisible());
    EXPECT_EQ(screen->saveButton()->toolTip(), "Speichern");

    // A choice fills the field; cancelling changes nothing.
    picker = openPicker(screen, "stammdaten", "city");
    QTest::mouseClick(picker->listView()->viewport(), Qt::LeftButton, {},
                      picker->listView()->visualRect(picker->listView()->model()->index(3, 0)).center());
    // Waits for the value itself, as hasUnsavedChanges() is already true from the first pick and
    // would end the wait too early. Row 3 of the full list is "Werber_Nachname".
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->workingMapping("stammdaten").value("city") == "Werber_Nachname"; }));
    EXPECT_EQ(screen->fieldEdit("stammdaten", "city")->text(), "Werber_Nachname");
    picker = openPicker(screen, "stammdaten", "street");
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    // Nothing is expected to change, so there is no condition to wait for; pending events get
    // their chance to run first.
    ScreenHarness::settle();
    EXPECT_EQ(screen->fieldEdit("stammdaten", "street")->text(), "Straße");

    // Without a header row the picker says so.
    picker = openPicker(screen, "bewegungen", "memberId");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->placeholderText(), "Keine Spalten verfügbar.\nBitte zuerst eine Datei importieren.");
    picker->reject();
}

TEST(ColumnMappingScreen, SavingWritesAllFourMappings)
{
    ScreenHarness h("mapping-save");
    auto* screen = openScreen(h, "stammdaten");
    ASSERT_FALSE(settings(h).csvStammdatenMapping.has_value());

    QLineEdit* edit = screen->fieldEdit("stammdaten", "lastName");
    // Typing then replaces the default instead of adding to it. The trailing space checks that the
    // text is not trimmed, neither in the working mapping nor in the stored JSON.
    edit->selectAll();
    QTest::keyClicks(edit, "Familienname ");
    EXPECT_TRUE(screen->hasUnsavedChanges());
    EXPECT_EQ(screen->workingMapping("stammdaten").value("lastName"), "Familienname "); // as typed
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(h.waitForMessage("Einstellungen gespeichert"));
    EXPECT_FALSE(screen->hasUnsavedChanges());
    EXPECT_FALSE(screen->saveButton()->isVisible());

    const SettingsData row = settings(h);
    ASSERT_TRUE(row.csvStammdatenMapping.has_value());
    // The prefix also fixes the order of the keys, which a sorted map would not keep: "firstName"
    // would come first.
    EXPECT_TRUE(row.csvStammdatenMapping->startsWith(R"({"memberId":"iD","lastName":"Familienname ","firstName")"));
    // One save fills the untouched sections too, so their columns go from NULL to the encoded
    // defaults. xlsx shares its default with stammdaten.
    EXPECT_EQ(row.csvBewegungenMapping, ColumnMappingService::encodeMapping(ColumnMappingService::defaultBewegungenMapping()));
    EXPECT_EQ(row.xlsxMapping, ColumnMappingService::encodeMapping(ColumnMappingService::defaultStammdatenMapping()));
    EXPECT_EQ(row.xlsxLfMapping, ColumnMappingService::encodeMapping(ColumnMappingService::defaultListenfuehrerMapping()));
}

TEST(ColumnMappingScreen, SaveFailureKeepsTheChangesMarked)
{
    ScreenHarness h("mapping-save-fails");
    auto* screen = openScreen(h, "bewegungen");
    QTest::keyClicks(screen->fieldEdit("bewegungen", "city"), "X");
    // Closed only after the screen has loaded, so that the save is the step that fails.
    h.database()->close();
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(h.waitForMessage("Fehler beim Speichern: Die Datenbank ist geschlossen."));
    EXPECT_TRUE(screen->hasUnsavedChanges());
    EXPECT_TRUE(screen->saveButton()->isVisible());
}

TEST(ColumnMappingScreen, ALoadFailureIsShownInsteadOfLoadingForEver)
{
    ScreenHarness h("mapping-load-fails");
    h.database()->close();
    // Pushed directly, because the wait here is for the error label, which is null until loading
    // has failed.
    auto* screen = h.push(new ColumnMappingScreen(h.container(), "xlsx"));
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->loadErrorLabel() != nullptr; }));
    EXPECT_EQ(screen->loadErrorLabel()->text(), u"Fehler: Die Datenbank ist geschlossen.");
    EXPECT_TRUE(screen->loadErrorLabel()->isVisible());
    EXPECT_FALSE(screen->saveButton()->isVisible());
}

TEST(ColumnMappingScreen, ResetAsksThenRestoresTheDefaultAtOnce)
{
    ScreenHarness h("mapping-reset");
    ColumnMappingService service(h.database());
    test::await(service.saveXlsxMapping({{"memberId", "Nr"}, {"lastName", "Name"}, {"extra", "Zusatz"}}));

    auto* screen = openScreen(h, "xlsx");
    // A stored mapping replaces the default rather than being merged with it: three keys, in the
    // order they were saved.
    EXPECT_EQ(screen->workingMapping("xlsx").keys(), (QStringList{"memberId", "lastName", "extra"}));
    EXPECT_EQ(screen->fieldEdit("xlsx", "memberId")->text(), "Nr");
    ASSERT_NE(screen->fieldEdit("xlsx", "extra"), nullptr); // a key without a label shows the key

    // "Abbrechen" leaves everything as it was.
    QTest::mouseClick(static_cast<QPushButton*>(screen->resetButton("xlsx")), Qt::LeftButton);
    auto* ask = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), "Auf Standard zurücksetzen?");
    EXPECT_EQ(ask->findChild<QLabel*>("text")->text(),
              "Die Spaltenzuordnung für XLSX Daten wird auf die Standardwerte zurückgesetzt.");
    EXPECT_EQ(ask->noButton()->text(), "Abbrechen");
    EXPECT_EQ(ask->yesButton()->text(), "Zuruecksetzen");
    QTest::mouseClick(ask->noButton(), Qt::LeftButton);
    ScreenHarness::settle();
    EXPECT_TRUE(settings(h).xlsxMapping.has_value());
    EXPECT_EQ(screen->workingMapping("xlsx").size(), 3);

    // An unsaved edit elsewhere stays unsaved through the reset.
    QTest::keyClicks(screen->fieldEdit("stammdaten", "city"), "X");
    QTest::mouseClick(static_cast<QPushButton*>(screen->resetButton("xlsx")), Qt::LeftButton);
    ask = ScreenHarness::waitForDialog<ConfirmDialog>();
    QTest::mouseClick(ask->yesButton(), Qt::LeftButton);
    ASSERT_TRUE(h.waitForMessage("XLSX Daten auf Standard zurückgesetzt"));
    // The reset reaches the database without a press of the save button, and clears the column
    // instead of storing the default as JSON.
    EXPECT_FALSE(settings(h).xlsxMapping.has_value()); // the column is NULL again
    EXPECT_EQ(screen->workingMapping("xlsx"), ColumnMappingService::defaultStammdatenMapping());
    EXPECT_EQ(screen->sectionTile("xlsx")->subtitleLabel()->text(), "25 Felder");
    EXPECT_EQ(screen->fieldEdit("xlsx", "memberId")->text(), "iD");
    EXPECT_EQ(screen->fieldEdit("xlsx", "birthDate")->text(), "Geburtsdatum_ttmmjjj");
    // The default has no "extra" key, so its row disappears along with the entry.
    EXPECT_EQ(screen->fieldEdit("xlsx", "extra"), nullptr);
    EXPECT_TRUE(screen->hasUnsavedChanges());
    EXPECT_EQ(screen->workingMapping("stammdaten").value("city"), "OrtX");

    // Without unsaved edits the save button stays away; the fourth section has its short name.
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    // This clears the pending stammdaten edit, so the last check can show that a reset alone does
    // not bring up the save button.
    ASSERT_TRUE(h.waitForMessage("Einstellungen gespeichert"));
    screen->sectionTile("lf")->setExpanded(true);
    QTest::mouseClick(static_cast<QPushButton*>(screen->resetButton("lf")), Qt::LeftButton);
    ask = ScreenHarness::waitForDialog<ConfirmDialog>();
    // The dialog leaves out the "(Wahlbetrieb)" that the tile title carries.
    EXPECT_EQ(ask->findChild<QLabel*>("text")->text(),
              "Die Spaltenzuordnung für WB XLSX Daten wird auf die Standardwerte zurückgesetzt.");
    QTest::mouseClick(ask->yesButton(), Qt::LeftButton);
    ASSERT_TRUE(h.waitForMessage("WB XLSX Daten auf Standard zurückgesetzt"));
    // The save above had filled this column, so NULL here is the work of the reset.
    EXPECT_FALSE(settings(h).xlsxLfMapping.has_value());
    EXPECT_FALSE(screen->saveButton()->isVisible());
}
