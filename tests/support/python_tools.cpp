#include "python_tools.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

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
    p.setChildProcessModifier([] { ::setsid(); });
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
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
        text.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        words.append(PdfWord{text, page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                             m.captured(4).toDouble()});
    }
    return words;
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
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace velun::test
