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
constexpr const char* kSearchField = "velunSearchField";

// C0 and C1 controls, DEL, and the line and paragraph separators: on one line they are drawn
// as boxes or break it.
bool isControl(char32_t u)
{
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
}

bool isDropped(char32_t u, bool formatCharacters)
{
    return isControl(u) || (formatCharacters && QChar::category(u) == QChar::Other_Format);
}

// The character that starts at `i`, and how many UTF-16 units it takes: a format character may
// lie beyond the first plane (the language tags, U+E0001 and on).
char32_t codePointAt(const QString& text, qsizetype i, qsizetype& units)
{
    units = 1;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    }
    return text[i].unicode();
}

bool holdsDropped(const QString& text, bool formatCharacters)
{
    qsizetype units = 1;
    for (qsizetype i = 0; i < text.size(); i += units)
        if (isDropped(codePointAt(text, i, units), formatCharacters))
            return true;
    return false;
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
        if (!edit)
            return;
        const bool search = edit->property(kSearchField).toBool();
        if (!holdsDropped(text, search))
            return;
        qsizetype cursor = edit->cursorPosition();
        const QString kept
            = dropInsertedControlCharacters(edit->property(kShownText).toString(), text, cursor, search);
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

void markAsSearchField(QLineEdit* edit)
{
    edit->setProperty(kSearchField, true);
}

QString dropInsertedControlCharacters(
    const QString& before, const QString& after, qsizetype& cursor, bool formatCharacters)
{
    // The changed stretch: what lies between the longest common start and end.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // The stretch holds whole characters, not half of a surrogate pair.
    if (head > 0 && after[head - 1].isHighSurrogate())
        --head;
    if (tail > 0 && after[after.size() - tail].isLowSurrogate())
        --tail;
    const qsizetype end = after.size() - tail;

    QString kept = after.left(head);
    kept.reserve(after.size());
    qsizetype newCursor = std::min(cursor, head);
    qsizetype units = 1;
    for (qsizetype i = head; i < end; i += units) {
        const char32_t c = codePointAt(after, i, units);
        if (c == u'\t')
            kept += u' '; // a tab separated two words, and so does a blank
        else if (isDropped(c, formatCharacters))
            continue;
        else
            kept.append(after.constData() + i, units);
        if (i < cursor)
            newCursor += units;
    }
    if (cursor > end)
        newCursor += cursor - end;
    kept += after.mid(end);
    cursor = newCursor;
    return kept;
}

} // namespace velun
