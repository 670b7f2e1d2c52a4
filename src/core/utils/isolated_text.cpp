/*
 * Scans a field for a character whose Unicode direction class could reorder its neighbours and
 * puts U+2068 and U+2069 around the field when one turns up. Joining treats each field separately,
 * so the separator stays outside the isolates.
 */
#include "core/utils/isolated_text.h"

namespace velun {

namespace {

bool turnsDirection(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

bool needsIsolation(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x0590) // below Hebrew no character changes the direction
            continue;
        char32_t c = u;
        // A surrogate pair is judged as one code point, because neither half alone reveals a
        // right-to-left letter: D802 DC00 is looked up as U+10800. An unpaired half is looked up
        // as it stands.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (turnsDirection(c))
            return true;
    }
    return false;
}

} // namespace

QString isolated(const QString& field)
{
    if (!needsIsolation(field))
        return field;
    return QChar(0x2068) + field + QChar(0x2069);
}

QString joinIsolated(const QStringList& fields, QStringView separator)
{
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += separator;
        out += isolated(fields.at(i));
    }
    return out;
}

} // namespace velun
