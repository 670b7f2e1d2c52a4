#include "python_tools.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace velun::test {

namespace {
const QString python = QStringLiteral("/usr/bin/python3");
}

PythonRun runPython(const QStringList& args, int timeoutMs)
{
    PythonRun run;
    if (!QFile::exists(python))
        return run;
    QProcess p;
    p.start(python, args);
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
