/*
 * Checks a text field with a "Variable einfügen" menu, first as a single TemplateEditor and then
 * inside the whole TemplatesSection. The tests that need widgets build them on a screen of their
 * own ScreenHarness, activate its window, and then drive them through direct calls, key presses or
 * the accessibility interface. Text travels two ways: what is typed or inserted reaches the owner
 * through the callback, collected here in a local list, while updateText brings text from the
 * owner without a report. One test needs no widgets and compares the order of the placeholder
 * lists. Focus and visibility settle through events, so they are awaited before keys are sent.
 */
#include "accessibility_probe.h"
#include "core/widgets/expansion_tile.h"
#include "presentation/settings/widgets/settings_section.h"
#include "presentation/settings/widgets/template_editor.h"
#include "presentation/settings/widgets/template_variable.h"
#include "presentation/settings/widgets/templates_section.h"
#include "screen_harness.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

using namespace velun;
using test::ScreenHarness;

namespace {

// Keeps the order of the list, so that comparing the result checks the place of each entry as well
// as its presence.
QStringList placeholders(const QList<TemplateVariable>& list)
{
    QStringList out;
    for (const auto& v : list)
        out.append(v.placeholder);
    return out;
}


} // namespace

// Follows insertVariable through its three cases: no caret set yet, a selection, and a bare caret.
// Each result starts from the text that the step before left behind, so the steps can't be
// reordered without new expected strings.
TEST(TemplateEditor, InsertsAtTheCaretOverTheSelectionOrAtTheEnd)
{
    ScreenHarness h("editor-insert");
    auto* screen = h.push(new QWidget);
    auto* column = new QVBoxLayout(screen);
    QStringList reports;
    // The line count picks the kind of field: with 1 the text is reached through lineEdit(), with
    // 8 through textEdit(). Both editors report into the same list, so it also records the order
    // of changes across them.
    auto* single = new TemplateEditor("Hallo Welt", [&](const QString& t) { reports.append(t); },
                                      groupSubjectVariables(), Qt::darkGreen, 1, {}, screen);
    auto* multi = new TemplateEditor("Zeile eins\nZeile zwei", [&](const QString& t) { reports.append(t); },
                                     memberTemplateVariables(false), Qt::darkGreen, 8, {}, screen);
    column->addWidget(single);
    column->addWidget(multi);
    h.window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(h.window()));

    // Never clicked into: appended at the end, caret after it.
    multi->insertVariable("{{firstName}}");
    EXPECT_EQ(multi->text(), "Zeile eins\nZeile zwei{{firstName}}");
    // The old text has 21 characters, counting the line break, and the placeholder 13, so the
    // caret belongs at 34.
    EXPECT_EQ(multi->textEdit()->textCursor().position(), multi->text().size());
    single->insertVariable("{{ogName}}");
    EXPECT_EQ(single->text(), "Hallo Welt{{ogName}}");

    // A selection made from right to left is replaced exactly.
    multi->textEdit()->setFocus();
    // textCursor() gives a copy, so the selection takes effect only once setTextCursor hands it
    // back. The anchor is at 10 and the caret at 6, which puts the caret at the start of the
    // selected "eins".
    QTextCursor c = multi->textEdit()->textCursor();
    c.setPosition(10); // after "Zeile eins"
    c.setPosition(6, QTextCursor::KeepAnchor);
    multi->textEdit()->setTextCursor(c);
    multi->insertVariable("{{lastName}}");
    EXPECT_EQ(multi->text(), "Zeile {{lastName}}\nZeile zwei{{firstName}}");
    // Six characters stay in front of the selection and {{lastName}} has 12, so the caret ends at
    // 18, right behind the placeholder.
    EXPECT_EQ(multi->textEdit()->textCursor().position(), 18);
    EXPECT_FALSE(multi->textEdit()->textCursor().hasSelection());

    single->lineEdit()->setFocus();
    // A negative length selects to the left: from 10 back by 4 covers 6 to 10 and leaves the caret
    // at 6.
    single->lineEdit()->setSelection(10, -4); // "Welt" selected backwards
    single->insertVariable("{{position}}");
    EXPECT_EQ(single->text(), "Hallo {{position}}{{ogName}}");
    EXPECT_EQ(single->lineEdit()->cursorPosition(), 18);

    // Four insertions give exactly four reports, each with the full text after the change. Moving
    // the caret or selecting adds none, and replacing a selection counts as one change, with no
    // report of the text in between.
    EXPECT_EQ(reports, QStringList({"Zeile eins\nZeile zwei{{firstName}}", "Hallo Welt{{ogName}}",
                                    "Zeile {{lastName}}\nZeile zwei{{firstName}}", "Hallo {{position}}{{ogName}}"}));

    // The menu lists the labels and inserts the placeholder.
    QMenu* menu = single->variableMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(single->variableButton()->toolTip(), "Variable einfügen");
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "OG-Name");
    // With the caret at 0 and no selection the placeholder must go in front of the text.
    // Triggering the action directly tests the insertion without opening the menu.
    single->lineEdit()->setCursorPosition(0);
    menu->actions()[1]->trigger();
    EXPECT_EQ(single->text(), "{{position}}Hallo {{position}}{{ogName}}");
}

// Guards against an echo: if updateText reported like typing does, the owner would be told of its
// own text as though the user had entered it.
TEST(TemplateEditor, TypingIsReportedButTextsFromTheOwnerAreNot)
{
    ScreenHarness h("editor-sync");
    auto* screen = h.push(new QWidget);
    auto* column = new QVBoxLayout(screen);
    QStringList reports;
    auto* editor = new TemplateEditor("alt", [&](const QString& t) { reports.append(t); }, {}, Qt::darkGreen, 1,
                                      "Standard: Willkommen", screen);
    column->addWidget(editor);
    h.window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(h.window()));
    EXPECT_EQ(editor->variableButton(), nullptr) << "no menu without placeholders";
    EXPECT_EQ(editor->lineEdit()->placeholderText(), "Standard: Willkommen");

    editor->lineEdit()->setFocus();
    // With all of "alt" selected, the first typed space replaces it and the next two follow, so
    // the last report is three blanks, passed on untrimmed.
    editor->lineEdit()->selectAll();
    QTest::keyClicks(editor->lineEdit(), "   ");
    EXPECT_EQ(reports.last(), "   ");
    // The owner drops the blank text: a change of what it gives empties the field.
    editor->updateText("");
    EXPECT_EQ(editor->text(), "");
    // Giving back what the user typed changes nothing.
    QTest::keyClicks(editor->lineEdit(), " x");
    editor->updateText(" x");
    EXPECT_EQ(editor->text(), " x");
    EXPECT_EQ(editor->lineEdit()->cursorPosition(), 2);
    // Counted after the typing, so that the later comparisons speak only of texts set by the
    // owner, here and in the second editor.
    const qsizetype before = reports.size();
    editor->updateText("neu");
    EXPECT_EQ(editor->text(), "neu");
    EXPECT_EQ(reports.size(), before);

    // An empty hint makes the field of many lines show its default placeholder text, whereas the
    // editor above was given its own.
    auto* plain = new TemplateEditor({}, [&](const QString& t) { reports.append(t); }, {}, Qt::darkGreen, 8, {}, screen);
    column->addWidget(plain);
    EXPECT_EQ(plain->textEdit()->placeholderText(), "Template eingeben...");
    plain->updateText("von außen");
    EXPECT_EQ(reports.size(), before);
}

// The flag adds entries without moving the others: the member list grows from 14 to 17, with
// {{salutation}} after {{lastName}}, {{ogNameMember}} after {{location}} and {{contributionGroup}}
// after {{phone}}. The signature list grows from 5 to 6 at its front.
TEST(TemplateVariables, WbMenusAddTheirEntriesInPlace)
{
    EXPECT_EQ(placeholders(memberTemplateVariables(false)),
              QStringList({"{{anrede}}", "{{firstName}}", "{{lastName}}", "{{street}}", "{{postalCode}}", "{{city}}",
                           "{{company}}", "{{location}}", "{{email}}", "{{mobile}}", "{{phone}}", "{{famRs}}",
                           "{{mteSince}}", "{{signature}}"}));
    EXPECT_EQ(placeholders(memberTemplateVariables(true)),
              QStringList({"{{anrede}}", "{{firstName}}", "{{lastName}}", "{{salutation}}", "{{street}}",
                           "{{postalCode}}", "{{city}}", "{{company}}", "{{location}}", "{{ogNameMember}}",
                           "{{email}}", "{{mobile}}", "{{phone}}", "{{contributionGroup}}", "{{famRs}}",
                           "{{mteSince}}", "{{signature}}"}));
    EXPECT_EQ(placeholders(signatureTemplateVariables(false)),
              QStringList({"{{ogName}}", "{{position}}", "{{ogMobile}}", "{{ogEmail}}", "{{ogWebsite}}"}));
    EXPECT_EQ(placeholders(signatureTemplateVariables(true)).first(), "{{wahlbetrieb}}");
    EXPECT_EQ(signatureTemplateVariables(true).size(), 6);
}

TEST(TemplateEditor, TabLeavesTheMultiLineFieldAndTheMenuOpensForAssistiveTools)
{
    ScreenHarness h("editor-tab");
    auto* screen = h.push(new QWidget);
    auto* column = new QVBoxLayout(screen);
    QStringList reports;
    auto* editor = new TemplateEditor("Hallo", [&](const QString& t) { reports.append(t); },
                                      memberTemplateVariables(false), Qt::darkGreen, 8, {}, screen);
    auto* after = new QLineEdit(screen);
    column->addWidget(editor);
    column->addWidget(after);
    h.window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(h.window()));

    // Tab passes over hidden widgets, so the field that should receive the focus must be visible
    // before the key is sent.
    after->show();
    ASSERT_TRUE(test::processEventsUntil([&] { return after->isVisible(); }));
    editor->textEdit()->setFocus(Qt::TabFocusReason);
    // Puts the caret behind "Hallo", so that the typed " Welt" is appended rather than put in
    // front.
    editor->textEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->textEdit(), " Welt");
    ASSERT_TRUE(editor->textEdit()->hasFocus());
    ASSERT_TRUE(editor->textEdit()->tabChangesFocus());
    QTest::keyClick(editor->textEdit(), Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(editor->text(), "Hallo Welt");
    // Searches all reported texts, not just the final one, so a tab that was in the text only for
    // a moment would show up too.
    EXPECT_FALSE(reports.join('|').contains('\t'));

    // The placeholder menu opens from the accessible action as from a click.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(editor->variableButton());
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->actionInterface(), nullptr);
    EXPECT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    bool shown = false;
    // An open menu holds control in its own event loop, so something must close it for the test to
    // go on. The close is queued because aboutToShow comes before the menu is visible; a direct
    // call would have nothing to close yet.
    QObject::connect(editor->variableMenu(), &QMenu::aboutToShow, editor->variableMenu(), [&] {
        shown = true;
        QMetaObject::invokeMethod(editor->variableMenu(), &QMenu::close, Qt::QueuedConnection);
    });
    button->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_FALSE(shown) << "the caller gets its answer before the menu runs";
    EXPECT_TRUE(test::processEventsUntil([&] { return shown; }));
}

// "Vorlagen & Signatur" by keys and by ear: every field is named by the label above it and
// describes itself by its placeholder; "Variable einfügen" follows its field as a Tab stop, Space
// or Return opens its menu, and the variable chosen there by keys lands at the caret, with the
// keyboard back in the field.
TEST(TemplateEditor, FieldsAreNamedAndTheirVariablesAreReachedByKeys)
{
    ScreenHarness h("editor-names");
    auto* screen = h.push(new QWidget);
    auto* column = new QVBoxLayout(screen);
    auto* section = new TemplatesSection(Qt::darkGreen, false, {}, {}, {}, screen);
    column->addWidget(section);
    // A null description means that the wording isn't fixed here; the loop still requires the
    // accessible description to equal the field's placeholder.
    struct Case {
        TemplateEditor* editor;
        const char* name;
        const char* description;
    };
    const Case cases[] = {
        { section->salutationEditor("male"), "Anrede Männlich", "z.B. „Sehr geehrter Herr {{lastName}}\" oder „Liebe:r\"" },
        { section->templateEditor("email_signature"), "Signatur", "Template eingeben..." },
        { section->templateEditor("jugend_email_template"), "Email Jugend", "Template eingeben..." },
        { section->subjectEditor("jugend"), "Betreff Email Jugend", nullptr },
        { section->subjectEditor("board"), "Nachricht an Vorstand", nullptr },
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.editor, nullptr) << c.name;
        // An editor holds either a line edit or a text edit, and a null lineEdit() tells that it
        // is the one of many lines.
        QWidget* field = c.editor->lineEdit() ? static_cast<QWidget*>(c.editor->lineEdit())
                                              : static_cast<QWidget*>(c.editor->textEdit());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name));
        const QString placeholder = c.editor->lineEdit() ? c.editor->lineEdit()->placeholderText()
                                                         : c.editor->textEdit()->placeholderText();
        EXPECT_EQ(iface->text(QAccessible::Description), placeholder) << c.name;
        if (c.description) {
            EXPECT_EQ(placeholder, QString::fromUtf8(c.description));
        }
        ASSERT_NE(c.editor->variableButton(), nullptr) << c.name;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(c.editor->variableButton())->text(QAccessible::Name),
                  QStringLiteral("Variable einfügen"));
    }

    // Every field is told apart by its name: the subjects read "Betreff" on screen, each in its own block.
    QStringList names;
    for (TemplateEditor* editor : section->findChildren<TemplateEditor*>()) {
        QWidget* field = editor->lineEdit() ? static_cast<QWidget*>(editor->lineEdit())
                                            : static_cast<QWidget*>(editor->textEdit());
        names << QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name);
    }
    // Keeps the comparison below from passing on an empty or short list, whose names would be
    // distinct without proving anything.
    EXPECT_GT(names.size(), 20);
    EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), names.size()) << names.join(u" | ").toStdString();

    // The field sits inside a block inside the section, so both must be open before it can be
    // visible and take the focus.
    section->section()->setExpanded(true);
    section->salutationsBlock()->setExpanded(true);
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    TemplateEditor* male = section->salutationEditor("male");
    ASSERT_TRUE(test::processEventsUntil([&] { return male->isVisible(); }));
    male->lineEdit()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(male->lineEdit(), "Hallo ");
    // Each round starts and ends in the text field: Tab to the button, open the menu, choose, and
    // return. The second round therefore also depends on the focus having come back in the first.
    for (const Qt::Key opener : { Qt::Key_Space, Qt::Key_Return }) {
        QTest::keyClick(male->lineEdit(), Qt::Key_Tab);
        ASSERT_TRUE(male->variableButton()->hasFocus());
        // Opened from the keyboard, the menu stands on its first entry; it runs its own loop.
        // The answering is over (its poll gone) before the menu is opened again.
        const auto polls = [] { return qApp->findChildren<QTimer*>(Qt::FindDirectChildrenOnly).size(); };
        // Taken before the answering starts, as the number to which the timers directly under the
        // application must fall back. Otherwise a leftover poll from the Space round could press
        // Return in the menu of the next one.
        const auto pollsBefore = polls();
        // Must be set up before the button is pressed, because that press may not return while the
        // menu runs. The QPointer turns null if the menu is destroyed, so the lambda never hands
        // out a dangling pointer.
        test::keepAnswering([menu = QPointer<QMenu>(male->variableMenu())]() -> QWidget* { return menu.data(); },
            [](QWidget* menu) { QTest::keyClick(menu, Qt::Key_Return); }, QStringLiteral("Variable einfügen"));
        QTest::keyClick(male->variableButton(), opener);
        ASSERT_TRUE(test::processEventsUntil([&] { return !male->variableMenu()->isVisible() && polls() == pollsBefore; }));
        EXPECT_TRUE(test::processEventsUntil([&] { return male->lineEdit()->hasFocus(); }));
    }
    // The action's data holds the placeholder that is inserted. Two rounds put it in twice in a
    // row, which also shows that the caret stayed behind the first one.
    const QString first = male->variableMenu()->actions().first()->data().toString();
    EXPECT_EQ(male->text(), "Hallo " + first + first);
}

// From every field of "Vorlagen & Signatur", of one line or of many, Tab reaches the field's own
// "Variable einfügen" and Shift+Tab goes back into the field; a field of many lines takes no Tab
// into its text.
TEST(TemplateEditor, TabReachesTheVariablesOfEveryField)
{
    ScreenHarness h("editor-every-tab");
    auto* screen = h.push(new QWidget);
    auto* column = new QVBoxLayout(screen);
    auto* section = new TemplatesSection(Qt::darkGreen, false, {}, {}, {}, screen);
    column->addWidget(section);
    section->section()->setExpanded(true);
    for (ExpansionTile* block : section->findChildren<ExpansionTile*>())
        block->setExpanded(true);
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    const QList<TemplateEditor*> editors = section->findChildren<TemplateEditor*>();
    // Requires all 30 editors, so that the loop below can't pass by finding fewer fields than
    // expected.
    ASSERT_EQ(editors.size(), 3 + 11 + 9 + 7);
    ASSERT_TRUE(test::processEventsUntil([&] {
        return std::all_of(editors.begin(), editors.end(), [](TemplateEditor* e) { return e->isVisible(); });
    }));
    for (TemplateEditor* editor : editors) {
        QWidget* field = editor->lineEdit() ? static_cast<QWidget*>(editor->lineEdit())
                                            : static_cast<QWidget*>(editor->textEdit());
        // Used only in failure messages, where it tells which of the 30 fields broke and whether
        // it has one line or many.
        const std::string name = test::accessibleNameOf(field).toStdString() + (editor->lineEdit() ? " (line)" : " (lines)");
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::processEventsUntil([&] { return field->hasFocus(); })) << name;
        // Compared after the Tab, since a field that keeps the key for itself would gain a tab
        // character.
        const QString before = editor->text();
        QTest::keyClick(field, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        EXPECT_EQ(now, editor->variableButton())
            << name << ": Tab went to " << (now ? test::accessibleNameOf(now).toStdString() : "nothing");
        EXPECT_EQ(editor->text(), before) << name;
        // Shift+Tab is sent as Backtab with the Shift modifier, the form in which Qt delivers it.
        // It goes to the widget that really has the focus, and is left out if there is none, so a
        // wrong target is reported instead of crashing the test.
        if (now)
            QTest::keyClick(now, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(field->hasFocus()) << name << ": Shift+Tab from the variables";
    }
}
