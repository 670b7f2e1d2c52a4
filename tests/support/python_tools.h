#pragma once

#include <QByteArray>
#include <QString>
#include <QList>
#include <QMap>
#include <QStringList>

namespace velun::test {

// The outcome of one run of a command-line tool.
struct PythonRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `program` without a terminal: in a session of its own, with `input` as its whole
// standard input. A tool that would prompt (getpass opens /dev/tty first) reads `input` or
// the end of it, and answers at once instead of waiting for someone to type.
PythonRun runTool(const QString& program, const QStringList& args, const QByteArray& input = {},
                  int timeoutMs = 120000);

// The system's Python (/usr/bin/python3, where Debian's modules such as msoffcrypto live).
PythonRun runPython(const QStringList& args, int timeoutMs = 120000);

// Whether /usr/bin/python3 exists and can import the module.
bool pythonHas(const QString& module);

// A word as poppler's `pdftotext -bbox` finds it: its page (from 0) and its box in points,
// counted from the page's top left corner.
struct PdfWord {
    QString text;
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
// The words of the PDF at `path` in poppler's reading order; empty when pdftotext is missing.
QList<PdfWord> pdfWordBoxes(const QString& path);

// What independent readers find in the fill-in fields of the PDF at `path`: the page text as
// poppler prints it with the fields drawn anew from their /DA and the form's /DR (as the file
// asks it to), the page text with the file's own field pictures (a copy without
// /NeedAppearances), pdffonts' table with the fonts it finds not embedded, and each text
// field's value as pypdf reads it. `complete` is false when one of the tools is missing.
struct PdfFormReading {
    bool complete = false;
    QString redrawnText;
    QString ownPicturesText;
    QString fonts;
    QStringList fontsNotEmbedded;
    QMap<QString, QString> values;
};
PdfFormReading readPdfForm(const QString& path);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace velun::test
