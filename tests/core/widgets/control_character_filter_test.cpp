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
    const Case cases[] = {
        { "typed at the end", QStringLiteral("Kasse"), QStringLiteral("Kasse\a"), 6, QStringLiteral("Kasse"), 5 },
        { "pasted in the middle", QStringLiteral("AZ"), QStringLiteral("A\tb\x01" "cZ"), 5, QStringLiteral("AbcZ"), 3 },
        { "replacing a selection", QStringLiteral("alt"), QStringLiteral("\x1f" "neu"), 4, QStringLiteral("neu"), 3 },
        { "cursor behind the stretch", QStringLiteral("ab"), QStringLiteral("x\aab"), 4, QStringLiteral("xab"), 3 },
        { "stored ones around the edit stay", QStringLiteral("Früh\tSpät"), QStringLiteral("Früh\tS\x01pät"), 7,
            QStringLiteral("Früh\tSpät"), 6 },
        { "a deletion next to a stored one", QStringLiteral("a\tbc"), QStringLiteral("a\tc"), 2, QStringLiteral("a\tc"), 2 },
        { "the whole text of only controls", QString(), QStringLiteral("\t\a"), 2, QString(), 0 },
        { "nothing to drop", QStringLiteral("a"), QStringLiteral("ab"), 2, QStringLiteral("ab"), 2 },
    };
    for (const auto& c : cases) {
        qsizetype cursor = c.cursor;
        EXPECT_EQ(dropInsertedControlCharacters(c.before, c.after, cursor), c.kept) << c.what;
        EXPECT_EQ(cursor, c.keptCursor) << c.what;
    }
}

namespace {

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
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        window.activateWindow();
    }
    void focus(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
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
};

} // namespace

TEST(ControlCharacterFilter, SingleLineFieldsLoseThemFromEveryKindOfInput)
{
    Form f;
    f.paste(f.line, QStringLiteral("Kassen\twart\a"));
    EXPECT_EQ(f.line->text(), QStringLiteral("Kassenwart"));
    EXPECT_EQ(f.line->cursorPosition(), 10);
    EXPECT_EQ(f.heard, QStringLiteral("Kassenwart")) << "the last textEdited carries the text that stays";

    // A key whose text carries more than one character, as some input tools send.
    QTest::sendKeyEvent(QTest::Click, f.line, Qt::Key_Exclam, QStringLiteral("!\x01"), Qt::NoModifier);
    EXPECT_EQ(f.line->text(), QStringLiteral("Kassenwart!"));

    // An input method's committed text.
    f.line->setCursorPosition(0);
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("\x1f>"));
    QApplication::sendEvent(f.line, &composed);
    EXPECT_EQ(f.line->text(), QStringLiteral(">Kassenwart!"));
    EXPECT_EQ(f.line->cursorPosition(), 1);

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
}
