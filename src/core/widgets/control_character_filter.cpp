#include "core/widgets/control_character_filter.h"

#include "core/widgets/application_filter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QString>

#include <algorithm>

namespace velun {

namespace {

constexpr const char* kShownText = "velunShownText";

// C0 and C1 controls, DEL, and the line and paragraph separators: on one line they are drawn
// as boxes or break it.
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
}

class ControlCharacterFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every widget is polished before it is first shown, so before a user can edit it.
        if (event->type() == QEvent::Polish) {
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
                edit->setProperty(kShownText, edit->text());
                connect(edit, &QLineEdit::textChanged, this, &ControlCharacterFilter::changed, Qt::UniqueConnection);
                connect(edit, &QLineEdit::textEdited, this, &ControlCharacterFilter::edited, Qt::UniqueConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // textEdited comes before textChanged, so the text kept here is the one before a user's edit.
    void changed()
    {
        if (auto* edit = qobject_cast<QLineEdit*>(sender()))
            edit->setProperty(kShownText, edit->text());
    }

    // textEdited covers every way a user changes the text (keys, paste, drop, input method,
    // undo) and no way the program does.
    void edited(const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(sender());
        if (!edit || std::none_of(text.cbegin(), text.cend(), isControl))
            return;
        qsizetype cursor = edit->cursorPosition();
        const QString kept = dropInsertedControlCharacters(edit->property(kShownText).toString(), text, cursor);
        if (kept == text)
            return;
        // The field announces this edit with textChanged only after textEdited, carrying the text
        // as typed; a text set now would be followed by that one. So the text is mended once the
        // edit has been announced to everyone: this connection, the newest, is the last to hear it.
        connect(
            edit, &QLineEdit::textChanged, this,
            [edit, text, kept, cursor] {
                if (edit->text() != text)
                    return;
                edit->setText(kept);
                edit->setCursorPosition(int(cursor));
                // Those who follow the user's edits hear the text that stays as the last word.
                Q_EMIT edit->textEdited(kept);
            },
            Qt::SingleShotConnection);
    }
};

} // namespace

void installControlCharacterFilter(QCoreApplication* app)
{
    installApplicationFilterOnce<ControlCharacterFilter>(app, "velunControlCharacterFilter");
}

QString dropInsertedControlCharacters(const QString& before, const QString& after, qsizetype& cursor)
{
    // The changed stretch: what lies between the longest common start and end.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const qsizetype end = after.size() - tail;

    QString kept = after.left(head);
    kept.reserve(after.size());
    qsizetype newCursor = std::min(cursor, head);
    for (qsizetype i = head; i < end; ++i) {
        QChar c = after[i];
        if (c == u'\t')
            c = u' '; // a tab separated two words, and so does a blank
        else if (isControl(c))
            continue;
        kept += c;
        if (i < cursor)
            ++newCursor;
    }
    if (cursor > end)
        newCursor += cursor - end;
    kept += after.mid(end);
    cursor = newCursor;
    return kept;
}

} // namespace velun
