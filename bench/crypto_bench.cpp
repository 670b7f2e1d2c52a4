// Times the Office encryption in both directions on a real file:
//   crypto_bench encrypt|decrypt IN OUT PASSWORD [ROUNDS]
// Runs the operation ROUNDS times (default 5), prints each time and the best, writes the
// result of the last round to OUT.

#include "core/errors/app_exception.h"
#include "formats/office_crypto/office_crypto.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace velun;

int main(int argc, char** argv)
{
    if (argc < 5 || (std::strcmp(argv[1], "encrypt") != 0 && std::strcmp(argv[1], "decrypt") != 0)) {
        std::fprintf(stderr, "usage: %s encrypt|decrypt IN OUT PASSWORD [ROUNDS]\n", argv[0]);
        return 2;
    }
    const bool encrypt = std::strcmp(argv[1], "encrypt") == 0;
    QFile in(QString::fromLocal8Bit(argv[2]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    const QByteArray input = in.readAll();
    const QString password = QString::fromLocal8Bit(argv[4]);
    const int rounds = argc > 5 ? std::max(1, std::atoi(argv[5])) : 5;

    QByteArray output;
    qint64 best = -1;
    try {
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer t;
            t.start();
            output = encrypt ? office_crypto::encryptOfficeFile(input, password)
                             : office_crypto::decryptOfficeFile(input, password);
            const qint64 us = t.nsecsElapsed() / 1000;
            best = best < 0 ? us : std::min(best, us);
            std::printf("%s %lld bytes -> %lld bytes: %.1f ms\n", argv[1], qlonglong(input.size()),
                        qlonglong(output.size()), us / 1000.0);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText(e)));
        return 1;
    }
    std::printf("best of %d: %.1f ms\n", rounds, best / 1000.0);
    QFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly) || out.write(output) != output.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
