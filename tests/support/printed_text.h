#pragma once

// What a printed table shows a reader, read back from poppler's word boxes.

#include "python_tools.h"

#include <QHash>
#include <QStringList>

namespace velun::test {

// What a cell's text breaks into at the places a line may always end: blanks, line breaks,
// after a hyphen between letters (a compound) and, in e-mail addresses, after a point or hyphen
// and before the "@". No-break spaces count as blanks.
QStringList atomsOf(const QString& text, bool email = false);

// How often each atom stands whole in the printed words: the atoms of every word, and two words
// of one line close together also joined by a blank (pdftotext may take a no-break space for a
// gap between words).
QHash<QString, int> printedAtoms(const QList<PdfWord>& words);

// The printed lines: the words of one line closer than `gap` points joined by blanks (so a
// cell's line, not the row across the table), no-break spaces as blanks.
QStringList printedLines(const QList<PdfWord>& words, double gap = 4);

// The lines of the table cell whose first line begins with the first three letters or more of
// `value`: that word and those below it at the same left edge, top to bottom, until they hold
// as many characters of `value` as it has (a hyphen printed where a line ends at a syllable is
// none of them). Empty when no word begins it.
QStringList cellLinesOf(const QList<PdfWord>& words, const QString& value);

// Those lines joined, without the hyphens printed at syllables: `value` when its letters stand
// in the cell whole and in order.
QString cellTextOf(const QList<PdfWord>& words, const QString& value);

} // namespace velun::test

namespace velun::test {

// A filled text field of a PDF form and what poppler draws in it.
struct PdfFieldDrawing {
    QString name;
    QString value;
    int page = 0;
    // The field's rectangle, counted from the page's top left corner as PdfWord is.
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double defaultSize = 0; // the size its /DA names
    double pictureSize = 0; // the size its own picture draws in
    // The words that begin in the field: as poppler draws the field anew from /DA and /DR (as
    // the file asks it to), and as its own picture shows (in a copy without /NeedAppearances).
    QList<PdfWord> redrawn;
    QList<PdfWord> ownPicture;
};
// Every text field with a value; empty when pypdf or poppler-utils is missing.
QList<PdfFieldDrawing> readFieldDrawings(const QString& path);

// What is wrong with how the fields show their values, one line per fault: a value that does
// not stand whole, in its words, inside its field (either way of drawing it).
QStringList fieldsNotDrawnWhole(const QList<PdfFieldDrawing>& fields);

} // namespace velun::test
