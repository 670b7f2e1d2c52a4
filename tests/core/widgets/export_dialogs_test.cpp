/*
 * Opens the export format dialog and the Excel password dialog on a short-lived parent, operates
 * them through their own buttons and fields, and reads the answer from the future that the show
 * function returned. That future stays unfinished while the dialog is open and ends with the
 * choice, or with nullopt after cancelling. For the password, an empty string and nullopt mean
 * different things: the user chose to go without one, or gave no answer.
 */
#include "core/widgets/excel_password_dialog.h"
#include "core/widgets/export_format_dialog.h"
#include "core/widgets/text_form_field.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace velun;
using namespace Qt::StringLiterals;

namespace {

// Does not wait: the dialog has to be a child of the screen as soon as the show function has
// returned. The result is null if there is none.
template <class D>
D* openDialog(QWidget& screen)
{
    screen.show();
    return screen.findChild<D*>();
}

} // namespace

TEST(ExportFormatDialog, TilesCloseWithTheirChoice)
{
    // The third tile is offered when the flag is true; the part after the loop leaves the flag out
    // and expects null for that tile.
    struct Case { ExportFormat format; bool formblatt; };
    for (const Case c : {Case{ExportFormat::excel, false}, Case{ExportFormat::pdf, false}, Case{ExportFormat::formblatt, true}}) {
        QWidget screen;
        auto chosen = showExportFormatDialog(&screen, u"Jubilare exportieren"_s, c.formblatt);
        auto* dialog = openDialog<ExportFormatDialog>(screen);
        ASSERT_NE(dialog, nullptr);
        dialog->tile(c.format)->click();
        EXPECT_EQ(test::await(chosen), c.format);
    }
    QWidget screen;
    auto chosen = showExportFormatDialog(&screen, u"Kassenprüfer exportieren"_s);
    auto* dialog = openDialog<ExportFormatDialog>(screen);
    EXPECT_EQ(dialog->tile(ExportFormat::formblatt), nullptr);
    EXPECT_TRUE(dialog->tile(ExportFormat::excel)->text().startsWith(u"Excel (.xlsx)\nTabellenkalkulation"_s));
    EXPECT_TRUE(dialog->tile(ExportFormat::pdf)->text().startsWith(u"PDF (.pdf)\nDruckfertig"_s));
    EXPECT_EQ(dialog->cancelButton()->text(), u"Abbrechen"_s);
    dialog->cancelButton()->click();
    EXPECT_EQ(test::await(chosen), std::nullopt);
}

TEST(ExcelPasswordDialog, AnswersPasswordEmptyOrNothing)
{
    {
        QWidget screen;
        auto answer = showExcelPasswordDialog(&screen);
        auto* dialog = openDialog<ExcelPasswordDialog>(screen);
        EXPECT_EQ(dialog->windowTitle(), u"Excel-Datei schützen?"_s);
        EXPECT_EQ(dialog->field()->lineEdit()->echoMode(), QLineEdit::Password);
        // Blanks at both ends are cut off the answer while the one inside stays.
        dialog->field()->setText(u"  geheim 1 "_s);
        QTest::keyClick(dialog->field()->lineEdit(), Qt::Key_Return); // Enter exports
        EXPECT_EQ(test::await(answer), u"geheim 1"_s);
    }
    {
        QWidget screen;
        auto answer = showExcelPasswordDialog(&screen);
        auto* dialog = openDialog<ExcelPasswordDialog>(screen);
        dialog->field()->setText(u"wird ignoriert"_s);
        dialog->withoutButton()->click();
        // Matches an answer that holds an empty text; nullopt would compare unequal, so this is
        // told apart from cancelling.
        EXPECT_EQ(test::await(answer), QString());
    }
    {
        QWidget screen;
        auto answer = showExcelPasswordDialog(&screen);
        openDialog<ExcelPasswordDialog>(screen)->cancelButton()->click();
        EXPECT_EQ(test::await(answer), std::nullopt);
    }
    {
        auto screen = std::make_unique<QWidget>();
        auto answer = showExcelPasswordDialog(screen.get());
        screen.reset(); // the screen closes with its dialog
        EXPECT_EQ(test::await(answer), std::nullopt);
    }
}

// A password of blanks only would save the workbook unprotected: it is refused with a hint and
// the dialog stays open.
TEST(ExcelPasswordDialog, BlanksOnlyAreRefusedWithAHint)
{
    QWidget screen;
    auto answer = showExcelPasswordDialog(&screen);
    auto* dialog = openDialog<ExcelPasswordDialog>(screen);
    dialog->field()->setText(u"   "_s);
    dialog->exportButton()->click();
    // Not awaited here: a refusal leaves the same future open, and the later valid password "x"
    // answers it.
    EXPECT_FALSE(answer.isFinished());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->field()->errorText().contains(u"Leerzeichen"_s));
    // The hint stands whole below the field, inside the dialog.
    QApplication::processEvents();
    auto* hint = dialog->field()->findChild<QLabel*>(u"error"_s);
    ASSERT_TRUE(hint && hint->isVisible());
    // Both rectangles are mapped to dialog coordinates, because the positions of nested widgets
    // relate to their own parents and could not be compared directly.
    const QRect edit(dialog->field()->lineEdit()->mapTo(dialog, QPoint()), dialog->field()->lineEdit()->size());
    const QRect shown(hint->mapTo(dialog, QPoint()), hint->size());
    EXPECT_GE(shown.top(), edit.bottom()) << "hint over the field";
    // A label that wraps needs more height the narrower it is, so the required height is asked for
    // the width it actually got.
    EXPECT_GE(shown.height(), hint->heightForWidth(shown.width())) << "hint cut";
    EXPECT_TRUE(dialog->rect().contains(shown)) << "hint outside the dialog";
    EXPECT_LT(shown.bottom(), dialog->exportButton()->mapTo(dialog, QPoint()).y()) << "hint under the buttons";
    dialog->field()->setText(u"x"_s);
    dialog->exportButton()->click();
    EXPECT_EQ(test::await(answer), u"x"_s);
}

TEST(ExcelPasswordDialog, EyeShowsAndHidesTheText)
{
    QWidget screen;
    showExcelPasswordDialog(&screen);
    auto* dialog = openDialog<ExcelPasswordDialog>(screen);
    EXPECT_EQ(dialog->eye()->toolTip(), u"Passwort anzeigen"_s);
    dialog->eye()->trigger();
    EXPECT_EQ(dialog->field()->lineEdit()->echoMode(), QLineEdit::Normal);
    // The tooltip names what the next click does, so it is the opposite of the current state.
    EXPECT_EQ(dialog->eye()->toolTip(), u"Passwort verbergen"_s);
    dialog->eye()->trigger();
    EXPECT_EQ(dialog->field()->lineEdit()->echoMode(), QLineEdit::Password);
}
