#include "core/utils/search_fold.h"

#include <array>

namespace velun {

namespace {

// Latin letters with marks, from "À" to the end of Latin Extended-B and in Latin Extended
// Additional (Vietnamese): each is compared as its base letter, as a German keyboard types it
// ("Łódź" as "lodz", "Yılmaz" as "yilmaz"). "ä", "ö" and "ü" (also under a further mark, "ǖ")
// are letters of that keyboard and stay, as "ß" does, so "Muller" does not find "Müller".
constexpr char16_t latinFirst = 0xc0;
constexpr char16_t latinLast = 0x24f;
constexpr char16_t additionalFirst = 0x1e00;
constexpr char16_t additionalLast = 0x1eff;

bool isMark(char16_t c)
{
    return c >= 0x300 && c <= 0x36f;
}

// Letters whose mark is part of the letter (a stroke, no dot), which decomposition keeps whole.
char16_t strokeBase(char16_t c)
{
    switch (c) {
    case 0xf8: case 0xd8: return u'o';      // ø
    case 0x131: return u'i';                // ı
    case 0x142: case 0x141: return u'l';    // ł
    case 0x111: case 0x110: return u'd';    // đ
    case 0x127: case 0x126: return u'h';    // ħ
    case 0x167: case 0x166: return u't';    // ŧ
    case 0x180: return u'b';                // ƀ
    case 0x1b6: case 0x1b5: return u'z';    // ƶ
    case 0x1e5: case 0x1e4: return u'g';    // ǥ
    case 0x268: return u'i';                // ɨ
    default: return 0;
    }
}

// The letter `c` is compared as: its base letter, "ä"/"ö"/"ü", or itself (0: unchanged).
char16_t baseLetterOf(char16_t c)
{
    if (c == 0xe4 || c == 0xf6 || c == 0xfc || c == 0xc4 || c == 0xd6 || c == 0xdc)
        return 0;
    if (const char16_t stroke = strokeBase(c))
        return stroke;
    const QString parts = QString(QChar(c)).normalized(QString::NormalizationForm_D);
    if (parts.size() < 2)
        return 0; // no mark: "ß", "æ", "ð", "þ" are letters of their own
    char16_t base = parts.at(0).unicode();
    if (const char16_t stroke = strokeBase(base))
        base = stroke; // "ǿ"
    if (base < 0x80 && QChar::isLetter(base))
        base = char16_t(QChar::toLower(char32_t(base)));
    else
        return 0;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (!isMark(parts.at(i).unicode()))
            return 0;
    }
    if (parts.at(1).unicode() == 0x308) {
        switch (base) {
        case u'a': return 0xe4;
        case u'o': return 0xf6;
        case u'u': return 0xfc;
        default: break;
        }
    }
    return base;
}

using BaseTable = std::array<char16_t, (latinLast - latinFirst + 1) + (additionalLast - additionalFirst + 1)>;

const BaseTable& baseLetters()
{
    static const BaseTable table = [] {
        BaseTable t {};
        qsizetype i = 0;
        for (char16_t c = latinFirst; c <= latinLast; ++c)
            t[i++] = baseLetterOf(c);
        for (char16_t c = additionalFirst; c <= additionalLast; ++c)
            t[i++] = baseLetterOf(c);
        return t;
    }();
    return table;
}

// The base letter of `c` where it has one, else `c`.
char16_t baseLetter(char16_t c)
{
    char16_t base = 0;
    if (c >= latinFirst && c <= latinLast)
        base = baseLetters()[c - latinFirst];
    else if (c >= additionalFirst && c <= additionalLast)
        base = baseLetters()[(latinLast - latinFirst + 1) + (c - additionalFirst)];
    return base ? base : c;
}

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
            o[i] = baseLetter(plainFolded(c));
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
        // A mark that composition could not join to its Latin letter ("q" + tilde) goes too.
        if (isMark(c.unicode()) && !out.isEmpty() && out.back().unicode() < 0x80 && out.back().isLetter())
            continue;
        out.append(QChar(baseLetter(c.unicode())));
    }
    return out;
}

} // namespace velun
