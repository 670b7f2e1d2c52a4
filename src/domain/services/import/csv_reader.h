#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace velun {

// Turns the bytes of a semicolon-separated export into rows of text cells. Knows nothing of
// mappings or members; the imports build on it.
class CsvReader {
public:
    // Drops a leading UTF-8 byte-order mark, then reads the rest as strict UTF-8, or, when
    // it is not valid UTF-8 as a whole, as Latin-1. Never fails.
    static QString decode(const QByteArray& bytes);

    // RFC 3629 UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut-off
    // sequence at the end.
    static bool isStrictUtf8(QByteArrayView bytes);

    // Separator ";", text delimiter '"' (doubled inside a quoted field), line end LF. Every
    // cell stays text; a CR before the LF stays in the last cell. Broken quoting never
    // fails: an unclosed quote runs to the end of the text, characters after a closing
    // quote join the cell. A line end at the very end starts no further row; empty text
    // gives no row at all.
    static QList<QStringList> readRows(QStringView text);
};

} // namespace velun
