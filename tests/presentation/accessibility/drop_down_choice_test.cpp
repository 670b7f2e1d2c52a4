// Every kind of drop-down the program shows takes the entry the user picks in its opened list:
// by a click, by Down and Return, by Alt+Down, Up and Return. A screen reader listens, as then
// the boxes' accessible interfaces follow their lists.

#include "accessibility_probe.h"
#include "core/theme/app_theme.h"
#include "domain/services/column_mapping_service.h"
#include "plugins/dialog_file_picker.h"
#include "presentation/import/column_resolution_dialog.h"
#include "presentation/import/widgets/field_row.h"
#include "presentation/member/widgets/custom_field_dialog.h"
#include "presentation/statistics/statistics_screen.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace velun;
using namespace velun::test;

namespace {

QModelIndex entry(QComboBox* box, int row)
{
    return box->model()->index(row, box->modelColumn(), box->rootModelIndex());
}

// Opens the list by a click on the closed box.
bool openByClick(QComboBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton);
    return processEventsUntil([&] { return box->view()->isVisible(); });
}

// Clicks `row` in the opened list. A release right after the click that opened the list is taken
// as the end of that click, so the user's click comes again until the list takes it and closes.
bool clickEntry(QComboBox* box, int row)
{
    QAbstractItemView* view = box->view();
    return processEventsUntil([&] {
        if (view->isVisible()) {
            view->scrollTo(entry(box, row));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry(box, row)).center());
        }
        return !view->isVisible();
    });
}

// Keys as the keyboard sends them: to the opened list, else to the focused control.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* target = popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
}

// The entry highlighted in the opened list.
QString highlighted(QComboBox* box)
{
    return box->view()->currentIndex().data(Qt::DisplayRole).toString();
}

// The three ways of choosing in the opened list, each checked for the entry it chose: the one
// clicked, or the one highlighted when Return was pressed.
void chooseEveryWay(QComboBox* box, const std::string& place)
{
    ASSERT_NE(box, nullptr) << place;
    const auto shows = [&](const QString& chosen, const char* how) {
        EXPECT_FALSE(box->view()->isVisible()) << place << ", " << how;
        EXPECT_EQ(box->currentText(), chosen) << place << ", " << how;
        EXPECT_EQ(box->currentIndex(), box->findText(chosen)) << place << ", " << how;
    };

    // A click on the entry below the highlighted one (the first, below the last).
    ASSERT_TRUE(openByClick(box)) << place;
    ASSERT_GT(box->count(), 1) << place;
    const int below = box->view()->currentIndex().row() + 1;
    const int clicked = below > 0 && below < box->count() ? below : 0;
    const QString clickedText = box->itemText(clicked);
    ASSERT_TRUE(clickEntry(box, clicked)) << place;
    shows(clickedText, "clicked");

    // Down and Return in the list opened by a click.
    ASSERT_TRUE(openByClick(box)) << place;
    press(Qt::Key_Down);
    const QString downText = highlighted(box);
    press(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return !box->view()->isVisible(); })) << place;
    shows(downText, "Down, Return");

    // Alt+Down opens the list of the focused box; Up and Return.
    ASSERT_TRUE(processEventsUntil([&] { return box->hasFocus(); })) << place;
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(processEventsUntil([&] { return box->view()->isVisible(); })) << place;
    // Opened from the focused box, a short list shows every entry whole, with no arrow to scroll it.
    if (box->count() <= box->maxVisibleItems()) {
        const int shown = box->view()->viewport()->height();
        for (int row = 0; row < box->count(); ++row) {
            const QRect r = box->view()->visualRect(entry(box, row));
            EXPECT_TRUE(r.top() >= 0 && r.bottom() < shown)
                << place << ": \"" << box->itemText(row).toStdString() << "\" at " << r.top() << ".." << r.bottom()
                << " of " << shown << " px";
        }
    }
    press(Qt::Key_Up);
    const QString upText = highlighted(box);
    press(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return !box->view()->isVisible(); })) << place;
    shows(upText, "Alt+Down, Up, Return");

    // Escape closes the list and leaves the box as it was, on its screen.
    ASSERT_TRUE(openByClick(box)) << place;
    press(Qt::Key_Down);
    press(Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return !box->view()->isVisible(); })) << place;
    shows(upText, "Down, Escape");
    EXPECT_TRUE(box->isVisible()) << place << ", Escape";
}

// A screen reader reads a window as it opens.
void read(QAccessibleInterface* node, int depth = 0)
{
    if (!node || depth > 30)
        return;
    (void)node->text(QAccessible::Name);
    for (int i = 0; i < node->childCount(); ++i)
        read(node->child(i), depth + 1);
}

QComboBox* shownBox(QWidget* window, const std::function<QComboBox*()>& find)
{
    window->activateWindow();
    waitUntilLoaded(window);
    QComboBox* box = find();
    if (!box || !processEventsUntil([&] { return box->isVisible(); }))
        return nullptr;
    read(accessible(window->window()));
    return box;
}

} // namespace

// The program's own boxes: on a screen, in a dialog, and those of "Spalten zuordnen", which refill
// one another when one of them is chosen in.
TEST(DropDownChoice, OwnBoxesTakeTheEntryChosenInTheirList)
{
    // In the program's look, whose focused boxes draw a thicker border.
    struct ThemeScope {
        ThemeScope() { AppTheme::apply(AppTheme::lightTheme()); }
        ~ThemeScope() { qApp->setStyleSheet({}); }
    } theme;
    ScreenReader reader;
    ScreenHarness h("drop-down-choice");
    QWidget* w = h.window();
    const ColumnMatchResult missing = ColumnMappingService::checkMapping(ColumnMappingService::defaultStammdatenMapping(),
        { QStringLiteral("Mitgliedsnummer"), QStringLiteral("Vorname"), QStringLiteral("Nachname"), QStringLiteral("Ort") });
    ColumnResolutionDialog* columns = nullptr;
    const struct {
        const char* place;
        std::function<QComboBox*()> open;
    } cases[] = {
        { "Statistik, Auswertung",
            [&] {
                auto* screen = h.push(new StatisticsScreen(h.container()));
                return shownBox(screen, [screen] { return screen->dimensionField(); });
            } },
        { "Feld hinzufügen, Aus Spalte befüllen",
            [&] {
                auto* dialog = new CustomFieldDialog(h.container(), std::nullopt, w, w);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->show();
                return shownBox(dialog, [dialog] { return dialog->populateBox(); });
            } },
        { "Spalten zuordnen, Mitglieds-ID",
            [&] {
                columns = new ColumnResolutionDialog(missing, ColumnMappingService::stammdatenFieldLabels(), w);
                columns->setAttribute(Qt::WA_DeleteOnClose);
                columns->show();
                return shownBox(columns, [&] { return columns->row(QStringLiteral("memberId"))->comboBox(); });
            } },
        { "Spalten zuordnen, an optional column",
            [&] { return shownBox(columns, [&] { return columns->rows().last()->comboBox(); }); } },
    };
    for (const auto& c : cases)
        chooseEveryWay(c.open(), c.place);
}

// The folder box of the program's file dialogs (Qt's own dialog where the desktop offers none):
// the folder chosen in its list is the one the dialog shows. (Its type box offers one entry.)
TEST(DropDownChoice, FileDialogFolderBoxTakesTheEntryChosenInItsList)
{
    ScreenReader reader;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenster"));
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    DialogFilePicker picker;
    bool chosen = false;
    keepAnswering([] { return shownTopLevel<QFileDialog>(); },
        [&](QWidget* dialog) {
            if (!chosen) {
                chosen = true;
                auto* box = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
                chooseEveryWay(shownBox(dialog, [box] { return box; }), "Datei wählen, Suchen in");
            }
            static_cast<QFileDialog*>(dialog)->reject();
        },
        QStringLiteral("Datei wählen"));
    PickFileOptions options;
    options.type = PickFileType::Custom;
    options.allowedExtensions = { QStringLiteral("csv"), QStringLiteral("xlsx") };
    QFuture<std::optional<PickedFile>> picked = picker.pickFile(options);
    ASSERT_TRUE(processEventsUntil([&] { return picked.isFinished(); }));
    EXPECT_TRUE(chosen);
}
