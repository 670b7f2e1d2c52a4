#include "core/utils/search_fold.h"

namespace velun {

namespace {

// Letters and signs that composition and case folding leave as they are, or only lower:
// printable ASCII and the Latin-1 letters. Most names and places are written in them alone.
bool isPlain(char16_t c)
{
    return (c > 0x20 && c < 0x7f) || (c >= 0xc0 && c <= 0xff);
}

char16_t plainFolded(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0xc0 && c <= 0xde && c != 0xd7))
        return char16_t(c + 0x20);
    return c;
}

// Plain letters with single blanks between words, or nothing when the text needs the full way.
bool foldPlain(QStringView text, QString& out)
{
    const qsizetype n = text.size();
    out.resize(n);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (isPlain(c))
            o[i] = plainFolded(c);
        else if (c == u' ' && i > 0 && i + 1 < n && text[i + 1] != u' ')
            o[i] = c;
        else
            return false;
    }
    return true;
}

} // namespace

QString foldForSearch(QStringView text)
{
    QString out;
    if (foldPlain(text, out))
        return out;

    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        qsizetype units = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        if (QChar::category(c) != QChar::Other_Format)
            kept.append(text.data() + i, units);
        i += units - 1;
    }
    kept = kept.normalized(QString::NormalizationForm_KC).toCaseFolded();

    // Composition may bring blanks of its own ("¨" is a blank and a diaeresis).
    out.clear();
    out.reserve(kept.size());
    bool blank = false;
    for (QChar c : std::as_const(kept)) {
        if (c.isSpace()) {
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out.append(u' ');
        blank = false;
        out.append(c);
    }
    return out;
}

} // namespace velun
