#pragma once

#include <QList>
#include <QString>

namespace velun {

// The German notes a successful import adds to its count, shared by the text files and the
// workbooks. Rows are 0-based with the header as row 0, and named as a spreadsheet numbers
// them (the header is row 1).
class ImportNotes {
public:
    // "Zeile 3", "Zeilen 3 und 7", "Zeilen 3, 7 und 12"; past ten rows the rest only as a count.
    static QString rowsLabel(const QList<qsizetype>& rows);
    // The rows in which an unreadable character became U+FFFD.
    static QString replacedCharacters(const QList<qsizetype>& rows);
};

} // namespace velun
