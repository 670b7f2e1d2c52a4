/*
 * Reads back what a PDF shows and compares it with the text it should hold. The first half works
 * on word boxes alone, joining neighbours into lines or gathering the lines of one table cell. The
 * second half gets the boxes itself: readFieldDrawings has a Python script list the filled form
 * fields and write a copy of the file, then sorts the words of both files into the fields, and
 * fieldsNotDrawnWhole turns mismatches into messages.
 */
#include "printed_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace velun::test {

namespace {

// Asks whether b follows a on one line, so their order matters. With a gap of 3, a word ending at
// x 50 and one beginning at 52.5 belong together; one beginning at 53 does not.
bool sameLine(const PdfWord& a, const PdfWord& b, double gap)
{
    return a.page == b.page && std::abs(a.yMin - b.yMin) < 0.5 && b.xMin - a.xMax < gap && b.xMin > a.xMin;
}

// Whether `line`, standing at `at` in `value`, ends in a hyphen that `value` has not there.
bool printedHyphen(const QString& line, const QString& value, qsizetype at)
{
    // For the value "Donaudampf" the line "Donau-" at 0 gives true; for "E-Mail" the line "E-"
    // gives false, as that hyphen is the value's own. A lone "-" is ruled out by its size: without
    // the hyphen it is empty, and every text starts with that.
    return line.size() > 1 && line.endsWith(u'-') && !value.mid(at).startsWith(line)
           && value.mid(at).startsWith(line.chopped(1));
}

QString blanks(QString s)
{
    return s.replace(QChar(0xA0), u' ');
}

} // namespace

QStringList atomsOf(const QString& text, bool email)
{
    QStringList out;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString& word : blanks(text).split(space, Qt::SkipEmptyParts)) {
        QString atom;
        for (qsizetype i = 0; i < word.size(); ++i) {
            const QChar c = word.at(i);
            if (email && c == u'@' && !atom.isEmpty()) {
                out << atom;
                atom.clear();
            }
            atom += c;
            const bool inner = i > 0 && i + 1 < word.size();
            const bool compound = c == u'-' && inner && word.at(i - 1).isLetter() && word.at(i + 1).isLetter();
            if (inner && (compound || (email && (c == u'.' || c == u'-')))) {
                out << atom;
                atom.clear();
            }
        }
        if (!atom.isEmpty())
            out << atom;
    }
    return out;
}

QHash<QString, int> printedAtoms(const QList<PdfWord>& words)
{
    QHash<QString, int> found;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString text = blanks(words[i].text);
        for (const QString& a : atomsOf(text))
            ++found[a];
        // Only neighbours in the list are tried, and the pair is counted besides its parts: "10"
        // and "kg" 2 points apart add "10", "kg" and "10 kg".
        if (i + 1 < words.size() && sameLine(words[i], words[i + 1], 3))
            ++found[text + u' ' + blanks(words[i + 1].text)];
    }
    return found;
}

QStringList printedLines(const QList<PdfWord>& words, double gap)
{
    QStringList lines;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0 && sameLine(words[i - 1], words[i], gap))
            lines.last() += u' ' + blanks(words[i].text);
        else
            lines << blanks(words[i].text);
    }
    return lines;
}

QStringList cellLinesOf(const QList<PdfWord>& words, const QString& value)
{
    const auto start = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) {
        return w.text.size() >= 3 && (value.startsWith(w.text) || printedHyphen(w.text, value, 0));
    });
    if (start == words.end())
        return {};
    QList<const PdfWord*> below;
    for (const PdfWord& w : words)
        if (w.page == start->page && std::abs(w.xMin - start->xMin) < 0.5 && w.yMin >= start->yMin - 0.5)
            below << &w;
    std::sort(below.begin(), below.end(), [](const PdfWord* a, const PdfWord* b) { return a->yMin < b->yMin; });
    QStringList lines;
    qsizetype held = 0;
    for (const PdfWord* w : below) {
        // Without this stop the cells further down the column would be taken as well. For
        // "Donaudampf", 10 characters, "Donau-" counts 5 and "dampf" 5, so the next word is left
        // out.
        if (held >= value.size())
            break;
        lines << w->text;
        held += w->text.size() - (printedHyphen(w->text, value, held) ? 1 : 0);
    }
    return lines;
}

QString cellTextOf(const QList<PdfWord>& words, const QString& value)
{
    QString out;
    for (QString line : cellLinesOf(words, value)) {
        // out.size() grows by the same amounts as `held` in cellLinesOf, so both judge a hyphen at
        // the same place in the value.
        if (printedHyphen(line, value, out.size()))
            line.chop(1);
        out += line;
    }
    return out;
}

} // namespace velun::test

namespace velun::test {

QList<PdfFieldDrawing> readFieldDrawings(const QString& path)
{
    // One line per filled field: page, rectangle, sizes, name and value, tab-separated.
    const QString script = QStringLiteral(R"(
import re, sys
from pypdf import PdfReader, PdfWriter
from pypdf.generic import BooleanObject, NameObject
r = PdfReader(sys.argv[1])
w = PdfWriter()
w.clone_reader_document_root(r)
w._root_object['/AcroForm'][NameObject('/NeedAppearances')] = BooleanObject(False)
with open(sys.argv[2], 'wb') as f:
    w.write(f)
size = lambda text: (re.findall(r'([\d.]+)\s+Tf', text) or ['0'])[0]
for i, p in enumerate(r.pages):
    h = float(p.mediabox.height)
    for a in (a.get_object() for a in p.get('/Annots', [])):
        if a.get('/FT') != '/Tx' or not str(a.get('/V', '')):
            continue
        x1, y1, x2, y2 = (float(v) for v in a['/Rect'])
        picture = a['/AP']['/N'].get_object().get_data().decode('latin-1')
        print('\t'.join([str(i), str(x1), str(h - y2), str(x2), str(h - y1), size(str(a['/DA'])), size(picture),
                         str(a['/T']), str(a['/V']).replace('\t', ' ').replace('\n', ' ')]))
)");
    // The script writes this copy, so the folder of `path` must be writable; a failed run gives an
    // empty list.
    const QString copy = path + QStringLiteral(".own-pictures.pdf");
    const PythonRun py = runPython({QStringLiteral("-c"), script, path, copy});
    QList<PdfFieldDrawing> fields;
    if (py.exitCode != 0)
        return fields;
    const QList<PdfWord> redrawn = pdfWordBoxes(path);
    const QList<PdfWord> own = pdfWordBoxes(copy);
    const auto inField = [](const PdfFieldDrawing& f, const QList<PdfWord>& words) {
        QList<PdfWord> in;
        for (const PdfWord& w : words) {
            const double middle = (w.yMin + w.yMax) / 2;
            // The beginning and the middle height decide, not the end: a word that runs out over
            // the right edge still belongs to the field, and fieldsNotDrawnWhole can report it.
            if (w.page == f.page && w.xMin >= f.xMin - 0.5 && w.xMin < f.xMax && middle >= f.yMin && middle <= f.yMax)
                in << w;
        }
        return in;
    };
    for (const QString& line : QString::fromUtf8(py.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList c = line.split(QLatin1Char('\t'));
        if (c.size() < 9)
            continue;
        PdfFieldDrawing f;
        f.page = c[0].toInt();
        f.xMin = c[1].toDouble();
        // The script has already turned y around, as PDF counts it from the bottom: on a page 842
        // high, a rectangle from 700 to 720 arrives as 122 to 142.
        f.yMin = c[2].toDouble();
        f.xMax = c[3].toDouble();
        f.yMax = c[4].toDouble();
        f.defaultSize = c[5].toDouble();
        f.pictureSize = c[6].toDouble();
        f.name = c[7];
        f.value = c.mid(8).join(QLatin1Char('\t'));
        f.redrawn = inField(f, redrawn);
        f.ownPicture = inField(f, own);
        fields << f;
    }
    return fields;
}

QStringList fieldsNotDrawnWhole(const QList<PdfFieldDrawing>& fields)
{
    QStringList faults;
    for (const PdfFieldDrawing& f : fields) {
        // The shown words are joined by single blanks, so runs of blanks in the value must shrink
        // to one before the comparison.
        const QString value = blanks(f.value).simplified();
        for (const auto& [way, words] : {std::pair{QStringLiteral("redrawn"), &f.redrawn},
                                         std::pair{QStringLiteral("own picture"), &f.ownPicture}}) {
            QStringList shown;
            // Starting from the opposite edges lets the words set both ends. With no words neither
            // end lies outside, and only the text can differ.
            double left = f.xMax, right = f.xMin;
            for (const PdfWord& w : *words) {
                shown << blanks(w.text);
                left = std::min(left, w.xMin);
                right = std::max(right, w.xMax);
            }
            const QString text = shown.join(u' ');
            // A hundredth of a point for rounding in poppler's boxes.
            if (text != value || left < f.xMin - 0.01 || right > f.xMax + 0.01)
                faults << QStringLiteral("%1 (%2): \"%3\" shows \"%4\" from x %5 to %6 in a field from %7 to %8 at %9 pt")
                              .arg(f.name, way, value, text)
                              .arg(left, 0, 'f', 2)
                              .arg(right, 0, 'f', 2)
                              .arg(f.xMin, 0, 'f', 2)
                              .arg(f.xMax, 0, 'f', 2)
                              .arg(f.defaultSize);
        }
    }
    return faults;
}

} // namespace velun::test
