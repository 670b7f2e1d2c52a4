/*
 * Runs command-line tools for the tests and turns their output into plain structures. Everything
 * started here goes through runTool, which reports a missing program, a timeout or a crash as exit
 * code -1, so callers need test only for 0. pdfWordBoxes parses the tags of pdftotext, and
 * readPdfForm joins the findings of pypdf, pdftotext and pdffonts. The two file functions at the
 * end throw on failure instead.
 */
#include "python_tools.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <stdexcept>

#include <unistd.h>

namespace velun::test {

namespace {
const QString python = QStringLiteral("/usr/bin/python3");
}

PythonRun runTool(const QString& program, const QStringList& args, const QByteArray& input, int timeoutMs)
{
    PythonRun run;
    if (!QFile::exists(program))
        return run;
    QProcess p;
    // Runs in the child before the program starts: a new session has no controlling terminal, so
    // opening /dev/tty fails there.
    p.setChildProcessModifier([] { ::setsid(); });
    p.start(program, args);
    p.write(input);
    // Without this end of input a tool that reads to the end would wait until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Lets the killed process end before `p` is destroyed.
        p.waitForFinished();
        run.err = "timed out";
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

PythonRun runPython(const QStringList& args, int timeoutMs)
{
    return runTool(python, args, {}, timeoutMs);
}

bool pythonHas(const QString& module)
{
    return runPython({QStringLiteral("-c"), QStringLiteral("import ") + module}, 30000).exitCode == 0;
}

QList<PdfWord> pdfWordBoxes(const QString& path)
{
    const PythonRun run = runTool(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QList<PdfWord> words;
    if (run.exitCode != 0)
        return words;
    // Both tags stand in one pattern so that they come in document order and each word gets the
    // page counted last; starting at -1 makes the first page 0.
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page |<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re"));
    int page = -1;
    for (auto it = tag.globalMatch(QString::fromUtf8(run.out)); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
        // The ampersand comes last: "&amp;lt;" stands for the text "&lt;" and would end as "<" if
        // it were replaced first.
        text.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        words.append(PdfWord{text, page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                             m.captured(4).toDouble()});
    }
    return words;
}

PdfFormReading readPdfForm(const QString& path)
{
    // Values as JSON on one line; the copy keeps everything but the request to redraw.
    const QString script = QStringLiteral(R"(
import json, sys
from pypdf import PdfReader, PdfWriter
from pypdf.generic import BooleanObject, NameObject
r = PdfReader(sys.argv[1])
values = {}
for p in r.pages:
    for a in (a.get_object() for a in p.get('/Annots', [])):
        if a.get('/FT') == '/Tx':
            values[str(a['/T'])] = str(a.get('/V', ''))
w = PdfWriter()
w.clone_reader_document_root(r)
w._root_object['/AcroForm'][NameObject('/NeedAppearances')] = BooleanObject(False)
with open(sys.argv[2], 'wb') as f:
    w.write(f)
print(json.dumps(values))
)");
    PdfFormReading reading;
    const QString copy = path + QStringLiteral(".own-pictures.pdf");
    // Has to run first, since it writes the copy that the second pdftotext call reads.
    const PythonRun py = runPython({QStringLiteral("-c"), script, path, copy});
    const PythonRun redrawn = runTool(QStringLiteral("/usr/bin/pdftotext"), {path, QStringLiteral("-")});
    const PythonRun own = runTool(QStringLiteral("/usr/bin/pdftotext"), {copy, QStringLiteral("-")});
    const PythonRun fonts = runTool(QStringLiteral("/usr/bin/pdffonts"), {path});
    reading.complete = py.exitCode == 0 && redrawn.exitCode == 0 && own.exitCode == 0 && fonts.exitCode == 0;
    reading.redrawnText = QString::fromUtf8(redrawn.out);
    reading.ownPicturesText = QString::fromUtf8(own.out);
    reading.fonts = QString::fromUtf8(fonts.out);
    // name, type, encoding, emb, sub, uni, object ID: the flags counted from the right, as
    // names and types may hold blanks.
    const QStringList lines = reading.fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(2)) {
        const QStringList columns = line.simplified().split(QLatin1Char(' '));
        // The object ID takes two columns, so emb is fifth from the right: in "Abc TrueType
        // WinAnsi yes yes no 12 0" that is index 3 of 8 columns.
        if (columns.size() >= 6 && columns.at(columns.size() - 5) != QLatin1String("yes"))
            reading.fontsNotEmbedded.append(columns.first());
    }
    // The parser throws on empty text, so a failed script leaves the values empty. Of fields with
    // the same /T the last one stays.
    if (py.exitCode == 0) {
        const nlohmann::json values = nlohmann::json::parse(py.out.toStdString());
        for (auto it = values.begin(); it != values.end(); ++it)
            reading.values.insert(QString::fromStdString(it.key()), QString::fromStdString(it.value().get<std::string>()));
    }
    return reading;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Opening for writing empties an existing file, so its old contents are gone even when the
    // write fails.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace velun::test
