/*
 * Checks how control characters are kept out of text fields, first on the comparing function alone
 * and then through live Qt widgets. The function gets the text before and after an edit plus the
 * cursor, cleans just the stretch that the edit put in, and moves the cursor back by what it
 * dropped in front of it. Characters stored earlier stay, which is why the old text is needed at
 * all. The widget test sends pastes, keys and input method text through the event path and watches
 * text, cursor and signals. Search fields differ in that they lose format characters too.
 */
#include "core/widgets/control_character_filter.h"

#include "qstring_printer.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QIntValidator>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velun;

TEST(ControlCharacterFilter, DropsOnlyWhatTheEditPutIn)
{
    struct Case {
        const char* what;
        QString before, after;
        qsizetype cursor; // in `after`
        QString kept;
        qsizetype keptCursor;
    };
    // Some literals are split because a hex escape takes in the hex digits that follow: "\x1bb"
    // would be one escape, "\x1b" "b" is two characters. In the pasted case the cursor stands at 5
    // in the new text, behind A, ESC, b, 0x01 and c; two dropped characters lie before it, so it
    // ends at 3. An inserted tab is replaced by a blank instead of dropped, so there the cursor
    // keeps its 9.
    const Case cases[] = {
        { "typed at the end", QStringLiteral("Kasse"), QStringLiteral("Kasse\a"), 6, QStringLiteral("Kasse"), 5 },
        { "pasted in the middle", QStringLiteral("AZ"), QStringLiteral("A\x1b" "b\x01" "cZ"), 5, QStringLiteral("AbcZ"), 3 },
        { "replacing a selection", QStringLiteral("alt"), QStringLiteral("\x1f" "neu"), 4, QStringLiteral("neu"), 3 },
        { "cursor behind the stretch", QStringLiteral("ab"), QStringLiteral("x\aab"), 4, QStringLiteral("xab"), 3 },
        { "stored ones around the edit stay", QStringLiteral("Früh\tSpät"), QStringLiteral("Früh\tS\x01pät"), 7,
            QStringLiteral("Früh\tSpät"), 6 },
        { "a deletion next to a stored one", QStringLiteral("a\tbc"), QStringLiteral("a\tc"), 2, QStringLiteral("a\tc"), 2 },
        { "the whole text of only controls", QString(), QStringLiteral("\r\a"), 2, QString(), 0 },
        { "nothing to drop", QStringLiteral("a"), QStringLiteral("ab"), 2, QStringLiteral("ab"), 2 },
        { "a tab becomes a blank", QString(), QStringLiteral("Früh\tSpät"), 9, QStringLiteral("Früh Spät"), 9 },
        { "DEL", QStringLiteral("ab"), QStringLiteral("a\x7f" "b"), 2, QStringLiteral("ab"), 1 },
        { "C1 controls, first and last", QString(), QString::fromUtf16(u"\u0080x\u009f"), 3, QStringLiteral("x"), 1 },
        { "next to C1: NBSP and Latin-1 stay", QString(), QString::fromUtf16(u"\u00a0\u007e\u00e4"), 3,
            QString::fromUtf16(u"\u00a0\u007e\u00e4"), 3 },
        { "line and paragraph separators", QStringLiteral("ab"), QString::fromUtf16(u"a\u2028\u2029b"), 3,
            QStringLiteral("ab"), 1 },
        { "a pasted line with its break", QString(), QStringLiteral("Braun\r\n"), 7, QStringLiteral("Braun"), 5 },
        { "a stored DEL beside the edit stays", QStringLiteral("a\x7f"), QStringLiteral("a\x7f" "b"), 3,
            QStringLiteral("a\x7f" "b"), 3 },
        { "format characters stay in a field that stores", QString(), QString::fromUtf16(u"\u200cx\u00ad"), 3,
            QString::fromUtf16(u"\u200cx\u00ad"), 3 },
    };
    for (const auto& c : cases) {
        // The function writes the new position back through this argument, so it gets a copy, and
        // the cursor is checked after the call.
        qsizetype cursor = c.cursor;
        EXPECT_EQ(dropInsertedControlCharacters(c.before, c.after, cursor), c.kept) << c.what;
        EXPECT_EQ(cursor, c.keptCursor) << c.what;
    }
}

TEST(ControlCharacterFilter, ASearchDropsFormatCharactersToo)
{
    struct Case {
        const char* what;
        QString before, after;
        qsizetype cursor; // in `after`
        QString kept;
        qsizetype keptCursor;
    };
    // Positions count UTF-16 units: a character beyond the first plane takes two, so "a" and two
    // language tags put the cursor at 5. U+E0001 and U+E0020 share their first surrogate, 0xDB40,
    // and differ just in the second, so a comparison unit by unit would see half a pair as
    // inserted; the whole pair has to go, which leaves an empty text and cursor 0.
    const Case cases[] = {
        { "marks around a name", QString(), QString::fromUtf16(u"\u200eBraun\u200f"), 7, QStringLiteral("Braun"), 5 },
        { "controls and format characters at once", QString(), QStringView(u"\ufeffBr\x01" u"aun\n").toString(), 8,
            QStringLiteral("Braun"), 5 },
        { "language tags beyond the first plane", QStringLiteral("ab"),
            QString::fromUtf16(u"a\U000e0001\U000e0020b"), 5, QStringLiteral("ab"), 1 },
        { "an edit between the halves of a stored pair", QString::fromUtf16(u"\U000e0001"),
            QString::fromUtf16(u"\U000e0020"), 2, QString(), 0 },
        { "stored ones around the edit stay", QString::fromUtf16(u"\u200cab"), QString::fromUtf16(u"\u200ca\u00adb"), 3,
            QString::fromUtf16(u"\u200cab"), 2 },
        { "an astral letter is no format character", QString(), QString::fromUtf16(u"\U0001d400"), 2,
            QString::fromUtf16(u"\U0001d400"), 2 },
    };
    for (const auto& c : cases) {
        qsizetype cursor = c.cursor;
        // The last argument adds format characters to what is dropped; without it, the test above
        // keeps U+200C and U+00AD.
        EXPECT_EQ(dropInsertedControlCharacters(c.before, c.after, cursor, true), c.kept) << c.what;
        EXPECT_EQ(cursor, c.keptCursor) << c.what;
    }
}

namespace {

// The window owns the three fields as their parent. The handlers overwrite heard and heardChanged,
// so both hold the text of the last signal: textEdited comes from user edits, textChanged also
// from setText().
struct Form {
    Form()
    {
        auto* column = new QVBoxLayout(&window);
        line = new QLineEdit(&window);
        digits = new QLineEdit(&window);
        digits->setValidator(new QIntValidator(0, 999, digits));
        multi = new QPlainTextEdit(&window);
        column->addWidget(line);
        column->addWidget(digits);
        column->addWidget(multi);
        QObject::connect(line, &QLineEdit::textEdited, [this](const QString& t) { heard = t; });
        QObject::connect(line, &QLineEdit::textChanged, [this](const QString& t) { heardChanged = t; });
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        window.activateWindow();
    }
    // Processing events here lets the focus change arrive before the keys that follow.
    void focus(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    // Goes through the clipboard and Ctrl+V, the path of a user's paste; setText() would count as
    // text set by the program and stay as given.
    void paste(QWidget* w, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        focus(w);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    }
    QWidget window;
    QLineEdit* line;
    QLineEdit* digits;
    QPlainTextEdit* multi;
    QString heard;
    QString heardChanged;
};

} // namespace

TEST(ControlCharacterFilter, SingleLineFieldsLoseThemFromEveryKindOfInput)
{
    Form f;
    f.paste(f.line, QStringLiteral("Kassen\twart\a"));
    EXPECT_EQ(f.line->text(), QStringLiteral("Kassen wart"));
    EXPECT_EQ(f.line->cursorPosition(), 11);
    EXPECT_EQ(f.heard, QStringLiteral("Kassen wart")) << "the last textEdited carries the text that stays";
    EXPECT_EQ(f.heardChanged, QStringLiteral("Kassen wart")) << "and so does the last textChanged";

    // A key whose text carries more than one character, as some input tools send.
    QTest::sendKeyEvent(QTest::Click, f.line, Qt::Key_Exclam, QString::fromUtf16(u"!\u2028\x01"), Qt::NoModifier);
    EXPECT_EQ(f.line->text(), QStringLiteral("Kassen wart!"));
    EXPECT_EQ(f.heardChanged, QStringLiteral("Kassen wart!"));

    // An input method's committed text.
    f.line->setCursorPosition(0);
    QInputMethodEvent composed;
    // The commit string goes in at position 0; U+0085 is dropped and ">" stays, so the cursor ends
    // at 1.
    composed.setCommitString(QString::fromUtf16(u"\u0085>"));
    QApplication::sendEvent(f.line, &composed);
    EXPECT_EQ(f.line->text(), QStringLiteral(">Kassen wart!"));
    EXPECT_EQ(f.line->cursorPosition(), 1);
    EXPECT_EQ(f.heardChanged, QStringLiteral(">Kassen wart!"));

    // Text the program sets stays as given, also while the user edits beside it.
    f.line->setText(QStringLiteral("Früh\tSpät"));
    EXPECT_EQ(f.line->text(), QStringLiteral("Früh\tSpät"));
    f.line->end(false);
    QTest::keyClicks(f.line, QStringLiteral("e"));
    EXPECT_EQ(f.line->text(), QStringLiteral("Früh\tSpäte"));

    // A field with its own validator still takes what it accepts and nothing else.
    f.focus(f.digits);
    QTest::keyClicks(f.digits, QStringLiteral("4x2"));
    EXPECT_EQ(f.digits->text(), QStringLiteral("42"));

    // Several lines keep their breaks and tabs.
    f.paste(f.multi, QStringLiteral("a\n\tb"));
    EXPECT_EQ(f.multi->toPlainText(), QStringLiteral("a\n\tb"));

    // A name keeps its zero-width non-joiner; a search field drops it with the other format
    // characters.
    const QString persian = QString::fromUtf16(u"\u0645\u06cc\u200c\u0631\u0636\u0627\u200e");
    f.line->clear();
    f.paste(f.line, persian);
    EXPECT_EQ(f.line->text(), persian);
    markAsSearchField(f.line);
    // Emptying the field first makes the whole paste count as inserted; characters already stored
    // would stay even in a search field.
    f.line->clear();
    f.paste(f.line, persian);
    EXPECT_EQ(f.line->text(), QString::fromUtf16(u"\u0645\u06cc\u0631\u0636\u0627"));
    EXPECT_EQ(f.heard, f.line->text());
}
