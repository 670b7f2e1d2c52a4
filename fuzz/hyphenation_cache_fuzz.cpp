// Fuzzes the reading of the kept hyphenation machine: the whole file with its head, and the
// states behind it, which a reader of a broken file must refuse before using them.
#include "formats/pdf/pdf_hyphenation_cache.h"

#include <hyphen.h>

#include <cstdint>
#include <cstdlib>

using namespace velun;

namespace {

void hyphenate(HyphenDict* dict)
{
    if (!dict)
        return;
    static const char word[] = "donaudampfschifffahrt";
    char hyphens[sizeof word + 5] = {};
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    hnj_hyphen_hyphenate3(dict, word, int(sizeof word - 1), hyphens, nullptr, &rep, &pos, &cut, 2, 2, 2, 2);
    if (rep) {
        for (std::size_t i = 0; i < sizeof word - 1; ++i)
            std::free(rep[i]);
        std::free(rep);
    }
    std::free(pos);
    std::free(cut);
    pdf::hyphenation_cache::release(dict);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    hyphenate(pdf::hyphenation_cache::readStates(bytes));
    // The source the seed file was written for (a two-level dictionary of a few patterns).
    static const QByteArray source = QByteArrayLiteral("ISO8859-1\n"
                                                       "COMPOUNDLEFTHYPHENMIN 2\nCOMPOUNDRIGHTHYPHENMIN 2\n"
                                                       "haus1t\xfcr\nhaus1tor\n"
                                                       "NOHYPHEN -,'\n1-1\n"
                                                       "NEXTLEVEL\n"
                                                       "1ba\n1ta\n1t\xfc\n1to\n.ha2\nus1\n");
    hyphenate(pdf::hyphenation_cache::read(bytes, source));
    // As the machine compiled into the program is read, for whatever dictionary it was made.
    hyphenate(pdf::hyphenation_cache::read(bytes));
    return 0;
}
