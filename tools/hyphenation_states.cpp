// Writes the hyphenation machine libhyphen builds from a dictionary file in the form the program
// reads back, so that the program carries the machine of the dictionary it was built with and
// its first printed list need not wait seconds for libhyphen.
#include "formats/pdf/pdf_hyphenation_cache.h"

#include <QFile>
#include <QSaveFile>

#include <hyphen.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DICTIONARY OUTPUT\n", argv[0]);
        return 2;
    }
    QFile in(QFile::decodeName(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const QByteArray source = in.readAll();
    HyphenDict* dict = velun::pdf::hyphenation_cache::parse(source);
    const QByteArray bytes = dict ? velun::pdf::hyphenation_cache::write(dict, source) : QByteArray();
    if (dict)
        hnj_hyphen_free(dict);
    QSaveFile out(QFile::decodeName(argv[2]));
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        std::fprintf(stderr, "%s: no machine written for %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
