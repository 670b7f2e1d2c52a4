#include "python_tools.h"

#include <QFile>
#include <QProcess>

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
