#include "printed_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace velun::test {

namespace {

bool sameLine(const PdfWord& a, const PdfWord& b, double gap)
{
    return a.page == b.page && std::abs(a.yMin - b.yMin) < 0.5 && b.xMin - a.xMax < gap && b.xMin > a.xMin;
}

// Whether `line`, standing at `at` in `value`, ends in a hyphen that `value` has not there.
bool printedHyphen(const QString& line, const QString& value, qsizetype at)
{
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
        if (printedHyphen(line, value, out.size()))
            line.chop(1);
        out += line;
    }
    return out;
}

} // namespace velun::test
