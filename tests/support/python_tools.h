#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velun::test {

// The outcome of one run of the system's Python (/usr/bin/python3, where Debian's modules
// such as msoffcrypto live).
struct PythonRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

PythonRun runPython(const QStringList& args, int timeoutMs = 120000);

// Whether /usr/bin/python3 exists and can import the module.
bool pythonHas(const QString& module);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace velun::test
