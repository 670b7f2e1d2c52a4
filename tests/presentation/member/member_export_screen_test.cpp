/*
 * Exercises the export of member lists to Excel and PDF: which members and columns go in, what the
 * file is called and what ends up on disk. A screen either gets its members as a list, through
 * openFixed, or loads them from the database when given std::nullopt, which the tests have to wait
 * for. An export runs from the export button, for Excel by way of the password dialog, to the save
 * dialog, whose answers the tests put into FakePlatform beforehand; the outcome is read from the
 * messages. Saved files are read back by outside tools, and a check whose tool or right is lacking
 * is skipped.
 */
#include "core/widgets/app_bar.h"
#include "core/widgets/excel_password_dialog.h"
#include "core/widgets/expansion_tile.h"
#include "core/widgets/labeled_checkbox.h"
#include "core/widgets/multi_select_filter_field.h"
#include "core/widgets/text_form_field.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/board_providers.h"
#include "domain/providers/import_service_providers.h"
#include "domain/services/board_service.h"
#include "domain/services/column_mapping_service.h"
#include "presentation/member/member_export_screen.h"
#include "presentation/member/member_list_screen.h"

#include "fake_platform.h"
#include "member_fixtures.h"
#include "python_tools.h"
#include "screen_harness.h"
#include "small_disk.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

// Failure messages name QStrings as text.
static std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}

using namespace velun;
using namespace Qt::StringLiterals;
using test::memberRow;
using test::ScreenHarness;
using Role = MemberExportScreen::Role;

namespace {

// Fills the id and the names and leaves the other fields at their defaults; more then sets what a
// case needs. It is tested before the call because calling an empty std::function throws.
MemberData member(const QString& id, const QString& last, const std::function<void(MemberData&)>& more = {})
{
    MemberData m;
    m.memberId = id;
    m.lastName = last;
    m.firstName = u"Vorname"_s + id;
    if (more)
        more(m);
    return m;
}

// Four members given to the screen, as a group screen hands them over.
QList<MemberData> four()
{
    // The four differ in what they lack: 1 has an e-mail but no mobile number, 2 the reverse, 3
    // has both, though in mobilePrivate2 and emailAih, and 4 has neither. Member 4's company is
    // empty, not absent, and must not turn up as a filter option.
    return {
        member(u"1"_s, u"Berg"_s, [](MemberData& m) {
            m.company1 = u"X"_s;
            m.gender = u"w"_s;
            m.emailPrivate = u"berg@example.org"_s;
        }),
        member(u"2"_s, u"Adler"_s, [](MemberData& m) {
            m.company1 = u"Bahn"_s;
            m.gender = u"w"_s;
            m.mobilePrivate = u"0170 2"_s;
        }),
        member(u"3"_s, u"Zander"_s, [](MemberData& m) {
            m.company1 = u"X"_s;
            m.gender = u"m"_s;
            m.mobilePrivate2 = u"0160 3"_s;
            m.emailAih = u"z@amt.example"_s;
        }),
        member(u"4"_s, u"Mai"_s, [](MemberData& m) { m.company1 = u""_s; }),
    };
}

// Keeps the order of the members, so a comparison checks the order too.
QStringList ids(const QList<MemberData>& members)
{
    QStringList out;
    for (const MemberData& m : members)
        out << m.memberId;
    return out;
}

// The members are handed over, so there is no loading to wait for and callers can check at once.
// The presets go into the suggested file name, as unter30 does in jugend_og_unter30.
MemberExportScreen* openFixed(ScreenHarness& h, const QList<MemberData>& members, const QStringList& presets = {})
{
    return h.push(new MemberExportScreen(h.container(), members, u"jugend"_s, u"Jugend Export"_s, presets));
}

// The suggested file names carry the current day in this form, so the expected names have to be
// built when the test runs.
QString today()
{
    return QDate::currentDate().toString(u"yyyy-MM-dd"_s);
}

// Returns an empty text once the button is clicked and a reason otherwise, so a caller that
// compares with QString() gets the reason printed. The button is chosen by a function because the
// dialog does not exist yet when the caller names it.
QString clickPasswordDialog(const std::function<QPushButton*(ExcelPasswordDialog*)>& button, const QString& password = {})
{
    auto* dialog = ScreenHarness::waitForDialog<ExcelPasswordDialog>();
    if (!dialog)
        return u"no dialog"_s;
    // Without a password the field is left as the dialog set it up.
    if (!password.isEmpty())
        dialog->field()->lineEdit()->setText(password);
    QTest::mouseClick(button(dialog), Qt::LeftButton);
    return {};
}

// The colour of a text field's frame, in the middle of its top edge.
QColor frameColour(QLineEdit* edit)
{
    // Row 0 is the outermost line of pixels, and half the width keeps clear of the corners.
    return edit->grab().toImage().pixelColor(edit->width() / 2, 0);
}

// The sheets of a saved workbook (optionally decrypted first) as openpyxl reads them.
QString openpyxlDump(const QString& path, const QString& password = {})
{
    // Prints two lines per sheet: the title with the cells of the first row joined by " | ", then
    // the row count. A sheet with columns A and B and one member gives "Title: A | B" and "rows
    // 2", as the header counts as a row. Given a second argument, the script decrypts the file in
    // memory before openpyxl loads it.
    const QString script = uR"(
import sys, io, openpyxl
src = sys.argv[1]
if len(sys.argv) > 2:
    import msoffcrypto
    f = msoffcrypto.OfficeFile(open(src, 'rb'))
    f.load_key(password=sys.argv[2])
    out = io.BytesIO()
    f.decrypt(out)
    src = out
wb = openpyxl.load_workbook(src)
for ws in wb.worksheets:
    print(ws.title + ': ' + ' | '.join('' if c.value is None else str(c.value) for c in ws[1]))
    print('rows', ws.max_row)
)"_s;
    QStringList args{u"-c"_s, script, path};
    if (!password.isEmpty())
        args << password;
    const test::PythonRun py = test::runPython(args);
    // A failure comes back as text with a fixed start instead of failing the test here; the check
    // that a protected file does not open without its password relies on that.
    return py.exitCode == 0 ? QString::fromUtf8(py.out) : u"python failed: "_s + QString::fromUtf8(py.err);
}

} // namespace

TEST(MemberExportScreen, FiltersCountAndFileName)
{
    ScreenHarness h(u"member_export_filters"_s);
    auto* s = openFixed(h, four(), {u"unter30"_s});
    EXPECT_EQ(s->appBar()->title(), u"Jugend Export"_s);
    EXPECT_EQ(s->countLabel()->text(), u"4 von 4 Mitgliedern werden exportiert"_s);
    EXPECT_EQ(s->suggestedFileName(), u"jugend_og_unter30_%1.xlsx"_s.arg(today()));

    // Options: the present, non-empty values of every given member, by character code.
    EXPECT_EQ(s->filterField(u"Unternehmen"_s)->sortedOptions(), (QStringList{u"Bahn"_s, u"X"_s}));
    EXPECT_EQ(s->filterField(u"Fehlende Daten"_s)->sortedOptions(),
              (QStringList{u"E-Mail"_s, u"Handy"_s, u"Telefonnummer"_s}));

    struct Case {
        // Field name and chosen values. The order of the values matters, because the file name
        // follows it.
        QList<QPair<QString, QStringList>> filters;
        QStringList kept;
        QString fileTail; // between the preset and the date
    };
    const Case cases[] = {
        {{{u"Unternehmen"_s, {u"X"_s}}}, {u"1"_s, u"3"_s}, u"x"_s}, // no company: dropped
        {{{u"Unternehmen"_s, {u"X"_s}}, {u"Geschlecht"_s, {u"w"_s}}}, {u"1"_s}, u"x_w"_s}, // both rows must match
        {{{u"Unternehmen"_s, {u"X"_s, u"Bahn"_s}}}, {u"1"_s, u"2"_s, u"3"_s}, u"x_bahn"_s}, // in selection order
        // Either kind missing suffices; the second mobile number counts as a mobile number.
        {{{u"Fehlende Daten"_s, {u"Handy"_s, u"E-Mail"_s}}}, {u"1"_s, u"2"_s, u"4"_s}, u"ohne_handy_ohne_e_mail"_s},
        {{{u"Fehlende Daten"_s, {u"E-Mail"_s}}}, {u"2"_s, u"4"_s}, u"ohne_e_mail"_s},
    };
    for (const Case& c : cases) {
        // The cases share one screen, and its filters combine with AND, so a selection left over
        // from the case before would narrow this one.
        for (const QString& name : MemberExportScreen::filterNames())
            s->setFilterSelection(name, {});
        for (const auto& [name, values] : c.filters)
            s->setFilterSelection(name, values);
        // The filters are run here over a fresh four(), while the label counts the members the
        // screen was given; both have to agree.
        EXPECT_EQ(ids(s->applyDataFilters(four())), c.kept) << c.fileTail;
        EXPECT_EQ(s->countLabel()->text(), u"%1 von 4 Mitgliedern werden exportiert"_s.arg(c.kept.size()));
        // The values are lower-cased, and the hyphen of "E-Mail" becomes an underscore. The second
        // case therefore gives jugend_og_unter30_x_w_ and the date.
        EXPECT_EQ(s->suggestedFileName(), u"jugend_og_unter30_%1_%2.xlsx"_s.arg(c.fileTail, today()));
    }

    // Two values are spelled out in sorted order, so w and m read "m, w"; three are shown as a
    // number.
    s->setFilterSelection(u"Geschlecht"_s, {u"w"_s, u"m"_s});
    EXPECT_EQ(s->filterField(u"Geschlecht"_s)->displayText(), u"m, w"_s);
    s->setFilterSelection(u"Fehlende Daten"_s, {u"Handy"_s, u"E-Mail"_s, u"Telefonnummer"_s});
    EXPECT_EQ(s->filterField(u"Fehlende Daten"_s)->displayText(), u"3 ausgewählt"_s);
}

TEST(MemberExportScreen, ColumnsRolesAndTheDataMode)
{
    ScreenHarness h(u"member_export_columns"_s);
    test::insertMembers(*h.database(), {memberRow(u"1"_s, u"Anna"_s, u"Berg"_s)});
    auto* s = h.push(new MemberExportScreen(h.container(), std::nullopt, u"mitglieder"_s));
    // Given std::nullopt, the screen loads the members itself, so the row has to be awaited.
    test::processEventsUntil([&] { return s->givenMembers().size() == 1; });
    EXPECT_EQ(s->appBar()->title(), u"OG Liste Export"_s);
    EXPECT_EQ(s->countLabel()->text(), u"1 von 1 Mitgliedern werden exportiert"_s);
    EXPECT_EQ(s->chosenCountLabel()->text(), u"29 ausgewählt"_s);
    for (ExpansionTile* g : s->fieldGroups())
        EXPECT_FALSE(g->isExpanded());
    EXPECT_EQ(s->fieldBox(u"memberId"_s)->text(), u"Mitglieds-ID"_s);
    EXPECT_EQ(s->fieldBox(u"exitDate"_s)->text(), u"exitDate"_s);
    EXPECT_EQ(s->fieldBox(u"lastName"_s)->text(), u"Nachname *"_s);

    // The name columns cannot be switched off; the others follow each tap.
    s->fieldBox(u"lastName"_s)->click();
    s->fieldBox(u"street"_s)->click();
    // The first name is tried through the setter and the last name by a click, so both routes meet
    // the rule.
    s->setFieldChosen(u"firstName"_s, false);
    // Of the three attempts one takes effect: both names stay, the street goes, and 29 becomes 28.
    EXPECT_EQ(s->chosenCountLabel()->text(), u"28 ausgewählt"_s);
    EXPECT_FALSE(s->activeSelectedFields().contains(u"street"_s));
    EXPECT_EQ(s->activeSelectedFields().mid(0, 4), (QStringList{u"memberId"_s, u"salutation"_s, u"lastName"_s, u"firstName"_s}));

    // Role boxes only with "Excel"; their ticks come back with it.
    EXPECT_TRUE(s->roleArea()->isVisible());
    EXPECT_EQ(s->roleBox(Role::board)->label()->text(), u"Vorstand"_s);
    EXPECT_TRUE(s->roleBox(Role::strikeLeaders)->isVisible());
    // The tick set here is the one expected back after the detour through PDF.
    QTest::mouseClick(s->roleBox(Role::strikeLeaders)->checkBox(), Qt::LeftButton);
    EXPECT_TRUE(s->role(Role::strikeLeaders));
    QTest::mouseClick(s->pdfChoice(), Qt::LeftButton);
    EXPECT_FALSE(s->isExcel());
    EXPECT_FALSE(s->roleArea()->isVisible());
    EXPECT_EQ(s->suggestedFileName(), u"mitglieder_og_%1.pdf"_s.arg(today()));
    s->excelChoice()->click();
    EXPECT_TRUE(s->roleArea()->isVisible());
    EXPECT_TRUE(s->roleBox(Role::strikeLeaders)->value());

    // lf: its title, labels, filters and only the faction as role.
    test::await(h.container().notifier(activeViewProvider).setActiveView(u"lf"_s));
    // Lets the open screen take over the new mode before its texts are read.
    ScreenHarness::settle(50);
    EXPECT_EQ(s->appBar()->title(), u"WB Liste Export"_s);
    EXPECT_EQ(s->fieldBox(u"memberId"_s)->text(), u"Adressen-ID"_s);
    // A field without a title in the current mode is shown by its own key, as exitDate was in the
    // other mode above.
    EXPECT_EQ(s->fieldBox(u"phonePrivate"_s)->text(), u"phonePrivate"_s);
    // The role is the same as before; the mode changes its label.
    EXPECT_EQ(s->roleBox(Role::board)->label()->text(), u"Fraktionsmitglieder"_s);
    EXPECT_FALSE(s->roleBox(Role::auditors)->isVisible());
    QStringList shown;
    // filterField answers for each name in either mode. Fields that do not apply are hidden, not
    // removed, so isVisible decides.
    for (const QString& name : MemberExportScreen::filterNames())
        if (s->filterField(name)->isVisible())
            shown << name;
    EXPECT_EQ(shown, (QStringList{u"Geschlecht"_s, u"Berufsgruppe"_s, u"Ortsgruppe"_s, u"Wahlbetrieb"_s,
                                  u"Fehlende Daten"_s}));
    // The mode lf appears as "wb" in the file name.
    EXPECT_EQ(s->suggestedFileName(), u"mitglieder_wb_%1.xlsx"_s.arg(today()));
}

// The export through the password dialog and the save dialog, read back by openpyxl (and
// msoffcrypto with a password) and pdftotext.
TEST(MemberExportScreen, ExportsAndSavesWorkbookAndPdf)
{
    if (!test::pythonHas(u"openpyxl"_s))
        GTEST_SKIP() << "python3-openpyxl missing";
    // Declared before the harness and so destroyed after it: the fake is still there while the
    // harness takes its screens down.
    test::FakePlatform platform;
    ScreenHarness h(u"member_export_save"_s);
    test::insertMembers(*h.database(), {memberRow(u"1"_s, u"Anna"_s, u"Berg"_s), memberRow(u"2"_s, u"Bert"_s, u"Adler"_s)});
    // Bert's office gives the board sheet one row below its header, which is the "rows 2" expected
    // further down.
    test::await(h.container().read(boardServiceProvider)->addBoardMember(u"2"_s, u"Vorsitz"_s, QDateTime::currentDateTime(), u"og"_s));
    ColumnMapping stored = ColumnMappingService::defaultStammdatenMapping();
    // Stored before the screen opens, so that the header row shows whether the export uses the
    // stored titles.
    stored.insert(u"memberId"_s, u"Mitgliedsnummer"_s);
    test::await(h.container().read(columnMappingServiceProvider)->saveXlsxMapping(stored));
    auto* s = h.push(new MemberExportScreen(h.container(), std::nullopt, u"mitglieder"_s));
    test::processEventsUntil([&] { return s->givenMembers().size() == 2; });
    const QString dir = test::freshDir(u"member_export_files"_s);

    // With the board sheet, without a password; og keeps the application's field frames.
    QTest::mouseClick(s->roleBox(Role::board)->checkBox(), Qt::LeftButton);
    // The save dialog's answer has to be ready before the click, because the export asks for it
    // while it runs.
    platform.filePicker->saveAnswers.append(dir + u"/plain.xlsx"_s);
    QTest::mouseClick(s->exportButton(), Qt::LeftButton);
    // Busy is set by the click itself, before the password dialog is answered, so a second click
    // meets a disabled button.
    EXPECT_TRUE(s->isBusy());
    EXPECT_FALSE(s->exportButton()->isEnabled());
    if (auto* dialog = ScreenHarness::waitForDialog<ExcelPasswordDialog>()) {
        // This is the light teal that the lf test expects around the same field; here it must not
        // appear.
        EXPECT_NE(frameColour(dialog->field()->lineEdit()), QColor(0xB2, 0xDF, 0xDB));
    }
    EXPECT_EQ(clickPasswordDialog([](ExcelPasswordDialog* d) { return d->withoutButton(); }), QString());
    ASSERT_TRUE(h.waitForMessage(u"Excel exportiert"_s));
    EXPECT_FALSE(s->isBusy());
    EXPECT_EQ(platform.filePicker->saveRequests.last().fileName, u"mitglieder_og_%1.xlsx"_s.arg(today()));
    const QString dump = openpyxlDump(dir + u"/plain.xlsx"_s);
    // The second column has no title in the mapping, so its key salutation stands in the header.
    EXPECT_TRUE(dump.startsWith(u"Mitglieder: Mitgliedsnummer | salutation | Nachname | Vorname | Straße"_s)) << dump;
    EXPECT_TRUE(dump.contains(u"Vorstand: Mitgliedsnummer"_s)) << dump;
    // The line break ties the row count to this sheet: the three # columns end its header, and the
    // next line counts the header and Bert.
    EXPECT_TRUE(dump.contains(u"| #Position | #ImAmtSeit | #Sort\nrows 2"_s)) << dump;

    // Cancelling the password dialog.
    QTest::mouseClick(s->exportButton(), Qt::LeftButton);
    // No save answer is prepared, because cancelling here ends the export before a file is asked
    // for.
    EXPECT_EQ(clickPasswordDialog([](ExcelPasswordDialog* d) { return d->cancelButton(); }), QString());
    ASSERT_TRUE(h.waitForMessage(u"Export abgebrochen"_s));

    // With a password: only msoffcrypto with it opens the file.
    if (test::pythonHas(u"msoffcrypto"_s)) {
        platform.filePicker->saveAnswers.append(dir + u"/secret.xlsx"_s);
        // The filter adds ohne_e_mail to the suggested name, which is checked below. The board
        // tick is still set, so the sheet is expected again.
        s->setFilterSelection(u"Fehlende Daten"_s, {u"E-Mail"_s});
        QTest::mouseClick(s->exportButton(), Qt::LeftButton);
        EXPECT_EQ(clickPasswordDialog([](ExcelPasswordDialog* d) { return d->exportButton(); }, u"Geheim 1"_s), QString());
        // The first export already left this message, so waiting for it to appear would return at
        // once; the test waits for the second one. The limit is raised for this step.
        ASSERT_TRUE(test::processEventsUntil([&] { return h.messages().count(u"Excel exportiert"_s) == 2; }, 120000));
        EXPECT_EQ(platform.filePicker->saveRequests.last().fileName, u"mitglieder_og_ohne_e_mail_%1.xlsx"_s.arg(today()));
        EXPECT_TRUE(openpyxlDump(dir + u"/secret.xlsx"_s, u"Geheim 1"_s).contains(u"Vorstand: "_s));
        // openpyxl cannot load an encrypted workbook, so failing without the password shows that
        // the file is protected.
        EXPECT_TRUE(openpyxlDump(dir + u"/secret.xlsx"_s).startsWith(u"python failed"_s));
        // Both members have to be back for the total of 2 in the PDF.
        s->setFilterSelection(u"Fehlende Daten"_s, {});
    }

    // The PDF list with the chosen columns.
    s->pdfChoice()->click();
    s->setFieldChosen(u"street"_s, false);
    platform.filePicker->saveAnswers.append(dir + u"/liste.pdf"_s);
    // A PDF export goes straight to the save dialog, so no password dialog is answered here.
    QTest::mouseClick(s->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(h.waitForMessage(u"PDF exportiert"_s, 30000));
    EXPECT_EQ(platform.filePicker->saveRequests.last().fileName, u"mitglieder_og_%1.pdf"_s.arg(today()));
    QProcess p;
    p.start(u"pdftotext"_s, {dir + u"/liste.pdf"_s, u"-"_s});
    // When pdftotext cannot run or fails, the text is left unchecked and the message and file name
    // above carry the test.
    if (p.waitForFinished(60000) && p.exitCode() == 0) {
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains(u"Mitgliederliste"_s)) << text;
        EXPECT_TRUE(text.contains(u"Gesamt: 2 Mitglieder"_s)) << text;
        EXPECT_FALSE(text.contains(u"Strasse"_s)) << "the column left out";
    }
}

// The keyboard stays on "Als PDF exportieren" through an export, which disables it while it
// runs: the next Return exports again instead of leaving the screen by "Zurück".
TEST(MemberExportScreen, KeyboardStaysOnTheExportButtonThroughTheExport)
{
    test::FakePlatform platform;
    ScreenHarness h(u"member_export_focus"_s);
    test::insertMembers(*h.database(), {memberRow(u"1"_s, u"Anna"_s, u"Berg"_s)});
    auto* s = h.push(new MemberExportScreen(h.container(), std::nullopt, u"mitglieder"_s));
    test::processEventsUntil([&] { return s->givenMembers().size() == 1; });
    s->pdfChoice()->click();
    const QString dir = test::freshDir(u"member_export_focus_files"_s);
    // One answer for each of the two exports.
    platform.filePicker->saveAnswers = {dir + u"/a.pdf"_s, dir + u"/b.pdf"_s};
    // Describes the focused widget for failure messages: its accessible name, else its object
    // name, else a fixed text when nothing has the focus.
    const auto focused = [] {
        QWidget* w = QApplication::focusWidget();
        return w ? (w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName()) : u"(nothing)"_s;
    };
    s->exportButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(s->exportButton(), Qt::Key_Return);
    ASSERT_TRUE(h.waitForMessage(u"PDF exportiert"_s, 30000));
    // Qt takes the focus away from a widget that gets disabled, so the screen has to give it back
    // after the export. That may happen after the message, hence the wait.
    EXPECT_TRUE(test::processEventsUntil([&] { return s->exportButton()->hasFocus(); })) << focused();
    // Sent to whatever has the focus and not to the button, so that a focus gone astray would
    // press something else.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return h.messages().count(u"PDF exportiert"_s) == 2; }, 30000))
        << focused();
    // "Zurück" would have taken the screen off the navigator. That it is still on top after two
    // save requests shows that both Returns exported.
    EXPECT_EQ(h.navigator()->top(), s);
    EXPECT_EQ(platform.filePicker->saveRequests.size(), 2);
}

TEST(MemberExportScreen, LfWorkbookKeepsTheBuiltInTitlesAndFailuresAreShown)
{
    if (!test::pythonHas(u"openpyxl"_s))
        GTEST_SKIP() << "python3-openpyxl missing";
    test::FakePlatform platform;
    ScreenHarness h(u"member_export_lf"_s);
    test::await(h.container().notifier(activeViewProvider).setActiveView(u"lf"_s));
    ColumnMapping own = ColumnMappingService::defaultListenfuehrerMapping();
    // This title is stored as the user's own, yet the lf workbook must not take it: the header is
    // expected to start with Adressen_ID, not Eigene_ID.
    own.insert(u"memberId"_s, u"Eigene_ID"_s);
    test::await(h.container().read(columnMappingServiceProvider)->saveLfMapping(own));
    auto* s = openFixed(h, four());
    EXPECT_EQ(s->palette().color(QPalette::Highlight), QColor(0x00, 0x79, 0x6B)) << "teal selections";
    const QString path = test::freshDir(u"member_export_lf_files"_s) + u"/lf.xlsx"_s;
    platform.filePicker->saveAnswers.append(path);
    QTest::mouseClick(s->exportButton(), Qt::LeftButton);
    // The password field takes the lf frames of the screen: light teal, teal when focused.
    auto* dialog = ScreenHarness::waitForDialog<ExcelPasswordDialog>();
    ASSERT_TRUE(dialog);
    QLineEdit* edit = dialog->field()->lineEdit();
    dialog->activateWindow();
    // The focus is parked on a button first, so that the field is drawn in its unfocused frame.
    // Moving it to the field afterwards has to change the colour.
    dialog->withoutButton()->setFocus();
    ScreenHarness::settle(20);
    ASSERT_FALSE(edit->hasFocus());
    EXPECT_EQ(frameColour(edit), QColor(0xB2, 0xDF, 0xDB));
    edit->setFocus();
    // Time for the focus change and the repaint before the pixels are read.
    ScreenHarness::settle(20);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(frameColour(edit), QColor(0x00, 0x79, 0x6B));
    EXPECT_EQ(edit->palette().color(QPalette::Highlight), QColor(0x00, 0x79, 0x6B)) << "teal selection";
    // The second row of pixels is teal as well, so the focused frame is two pixels thick.
    EXPECT_EQ(edit->grab().toImage().pixelColor(edit->width() / 2, 1), QColor(0x00, 0x79, 0x6B)) << "2 wide";
    QTest::mouseClick(dialog->withoutButton(), Qt::LeftButton);
    ASSERT_TRUE(h.waitForMessage(u"Excel exportiert"_s));
    EXPECT_TRUE(openpyxlDump(path).startsWith(u"Mitglieder: Adressen_ID | Briefanrede | Nachname"_s))
        << openpyxlDump(path);

    // A store that fails: the message names it, and the screen stays usable.
    test::await(h.container().notifier(activeViewProvider).setActiveView(u"og"_s));
    // With the database closed under the open screen, the export fails by itself; the message
    // comes without a password dialog being answered.
    h.database()->close();
    QTest::mouseClick(s->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] {
        for (const QString& m : h.messages())
            if (m.startsWith(u"Fehler beim Export: "_s))
                return true;
        return false;
    }));
    // The busy state has to end on the failing path too, or the button would stay disabled and the
    // user could not try again.
    EXPECT_FALSE(s->isBusy());
    EXPECT_TRUE(s->exportButton()->isEnabled());
}

TEST(MemberExportScreen, MemberListOpensItForTheModeOrTheSbvMembers)
{
    ScreenHarness h(u"member_export_from_list"_s);
    test::insertMembers(*h.database(), {memberRow(u"1"_s, u"Anna"_s, u"Berg"_s),
                                        memberRow(u"2"_s, u"Bert"_s, u"Adler"_s, [](auto& m) { m.sbv = u"1"_s; })});
    auto* list = h.push(new MemberListScreen(h.container()));
    test::processEventsUntil([&] { return list->stateName() != u"loading"; });
    ASSERT_NE(list->exportButton(), nullptr);
    list->exportButton()->click();
    auto* all = qobject_cast<MemberExportScreen*>(h.navigator()->top());
    ASSERT_NE(all, nullptr);
    // Opened from the plain list, the export screen loads its members itself, so both rows are
    // awaited.
    test::processEventsUntil([&] { return all->givenMembers().size() == 2; });
    EXPECT_EQ(all->appBar()->title(), u"OG Liste Export"_s);
    EXPECT_EQ(all->suggestedFileName(), u"mitglieder_og_%1.xlsx"_s.arg(today()));
    h.navigator()->pop();

    // With these flags the list is limited to members whose sbv is set, here Bert. The export
    // screen gets them from the list and takes its title and file prefix from the same choice.
    auto* sbvList = h.push(new MemberListScreen(h.container(), false, true));
    test::processEventsUntil([&] { return sbvList->stateName() != u"loading"; });
    sbvList->exportButton()->click();
    // The list itself is on top until the export screen is pushed, so the cast gives null until
    // then and serves as the condition to wait for.
    ASSERT_TRUE(test::processEventsUntil([&] { return qobject_cast<MemberExportScreen*>(h.navigator()->top()); }));
    auto* sbv = qobject_cast<MemberExportScreen*>(h.navigator()->top());
    EXPECT_EQ(sbv->appBar()->title(), u"SBV Export"_s);
    EXPECT_EQ(ids(sbv->givenMembers()), QStringList{u"2"_s});
    EXPECT_EQ(sbv->suggestedFileName(), u"sbv_og_%1.xlsx"_s.arg(today()));
}

namespace {
// Answers the password dialog with "without password", as often as it takes.
void answerWithoutPassword()
{
    // The first function finds the dialog, the second clicks its button. Qt's list of top-level
    // widgets includes hidden ones, so a dialog that has just closed is passed over by isVisible.
    // The finder returns nothing but password dialogs or null, which is what makes the static_cast
    // valid.
    test::keepAnswering(
        []() -> QWidget* {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<ExcelPasswordDialog*>(w); d && d->isVisible())
                    return d;
            return nullptr;
        },
        [](QWidget* d) { QTest::mouseClick(static_cast<ExcelPasswordDialog*>(d)->withoutButton(), Qt::LeftButton); },
        u"password dialog"_s);
}
} // namespace

// A list saved onto a full disk: the officer learns that the file is missing and why, in words
// other than those of a cancel, and no piece of it is left under the chosen name.
TEST(MemberExportScreen, AFailedSaveSaysWhyAndIsNoCancel)
{
    // A real file system with too little room for either file, so the write fails in the system
    // itself and not in a stub.
    test::SmallDisk disk(4 * 1024);
    if (!disk.ready())
        GTEST_SKIP() << "no right to mount a small file system here";
    test::FakePlatform platform;
    ScreenHarness h(u"member_export_full_disk"_s);
    auto* s = openFixed(h, four());
    // Both formats have to give this same sentence. It names the cause, while a cancel reads
    // "Export abgebrochen".
    const QString failed = u"Fehler beim Export: Auf dem Datenträger ist kein Platz mehr frei."_s;

    struct Case {
        const char* what;
        bool workbook;
        QString file;
    };
    const Case cases[] = {
        {"PDF", false, u"liste.pdf"_s},
        {"workbook", true, u"liste.xlsx"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (c.workbook ? s->excelChoice() : s->pdfChoice())->click();
        platform.filePicker->saveAnswers.append(disk.path() + u'/' + c.file);
        // Messages pile up over the cases, so those after this mark are compared, and exactly one
        // is expected.
        const int before = h.messages().size();
        QTest::mouseClick(s->exportButton(), Qt::LeftButton);
        // A PDF export shows no password dialog, so there is nothing to answer for it.
        if (c.workbook) {
            answerWithoutPassword();
        }
        ASSERT_TRUE(test::processEventsUntil([&] { return h.messages().size() > before; }, 30000));
        EXPECT_EQ(h.messages().mid(before), QStringList{failed});
        EXPECT_FALSE(s->isBusy());
        // The disk has to be empty after each case: a partly written file would show here under
        // its final name or a temporary one.
        EXPECT_EQ(disk.entries(), QStringList()) << "nothing under the final name, nor a piece beside it";
    }

    // A cancelled save dialog still reads as one.
    platform.filePicker->saveAnswers.append(std::nullopt);
    QTest::mouseClick(s->exportButton(), Qt::LeftButton);
    answerWithoutPassword();
    ASSERT_TRUE(h.waitForMessage(u"Export abgebrochen"_s, 30000));
}
