#include "formats/pdf/pdf_hyphenation.h"
#include "formats/pdf/pdf_hyphenation_cache.h"
#include "python_tools.h"
#include "test_support.h"

#include <QFile>

#include <gtest/gtest.h>
#include <hyphen.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace velun;
using namespace Qt::StringLiterals;

namespace {

const QString german = u"/usr/share/hyphen/hyph_de_DE.dic"_s;

// Two levels, as the German dictionary has: compounds first, then syllables.
const QByteArray small = QByteArrayLiteral("ISO8859-1\n"
                                           "COMPOUNDLEFTHYPHENMIN 2\nCOMPOUNDRIGHTHYPHENMIN 2\n"
                                           "haus1t\xfcr\nhaus1tor\n"
                                           "NOHYPHEN -,'\n1-1\n"
                                           "NEXTLEVEL\n"
                                           "1ba\n1ta\n1t\xfc\n1to\n.ha2\nus1\n");

struct Free {
    void operator()(HyphenDict* d) const { hnj_hyphen_free(d); }
};
struct Release {
    void operator()(HyphenDict* d) const { pdf::hyphenation_cache::release(d); }
};

// Whether the bytes are taken as a kept file for `source`, or as states alone; what they make
// is freed at once.
bool taken(const QByteArray& bytes, const QByteArray& source)
{
    return std::unique_ptr<HyphenDict, Release>(pdf::hyphenation_cache::read(bytes, source)) != nullptr;
}
bool takenAsStates(const QByteArray& bytes)
{
    return std::unique_ptr<HyphenDict, Release>(pdf::hyphenation_cache::readStates(bytes)) != nullptr;
}

std::unique_ptr<HyphenDict, Free> libhyphen(const QByteArray& source)
{
    return std::unique_ptr<HyphenDict, Free>(pdf::hyphenation_cache::parse(source));
}

// The break values libhyphen gives every letter of `word` (Latin-1).
QByteArray hyphens(HyphenDict* dict, const QByteArray& word)
{
    QByteArray h(word.size() + 5, '\0');
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    hnj_hyphen_hyphenate3(dict, word.constData(), int(word.size()), h.data(), nullptr, &rep, &pos, &cut, 2, 2, 2, 2);
    if (rep) {
        for (qsizetype i = 0; i < word.size(); ++i)
            std::free(rep[i]);
        std::free(rep);
    }
    std::free(pos);
    std::free(cut);
    h.truncate(word.size());
    return h;
}

// Words of the dictionary's own compounds (its patterns without their digits) and of two of
// them run together, as compounds are.
QList<QByteArray> wordsOf(const QByteArray& source, int step)
{
    QList<QByteArray> words;
    const QList<QByteArray> lines = source.split('\n');
    for (qsizetype i = 0; i < lines.size(); i += step) {
        QByteArray w;
        for (const char c : lines[i])
            if (!(c >= '0' && c <= '9') && c != '.')
                w += c;
        w = w.trimmed();
        if (w.size() >= 4 && !w.contains(' ') && !w.contains('#') && w.toLower() == w)
            words << w;
    }
    for (qsizetype i = 0; i + 1 < words.size() && i < 2000; i += 2)
        words << words[i] + words[i + 1];
    return words;
}

} // namespace

// The kept machine hyphenates every word as the one libhyphen built from the patterns.
TEST(PdfHyphenationCache, KeptGermanDictionaryHyphenatesAsLibhyphenReadIt)
{
    QFile file(german);
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "hyphen-de missing";
    const QByteArray source = file.readAll();
    const auto built = libhyphen(source);
    ASSERT_TRUE(built);
    const QByteArray bytes = pdf::hyphenation_cache::write(built.get(), source);
    const std::unique_ptr<HyphenDict, Release> kept(pdf::hyphenation_cache::read(bytes, source));
    ASSERT_TRUE(kept);
    const QList<QByteArray> words = wordsOf(source, 13);
    ASSERT_GT(words.size(), 5000);
    int broken = 0;
    for (const QByteArray& w : words) {
        const QByteArray a = hyphens(built.get(), w), b = hyphens(kept.get(), w);
        broken += std::any_of(a.begin(), a.end(), [](char c) { return c & 1; });
        EXPECT_EQ(b, a) << w.toStdString();
    }
    EXPECT_GT(broken, words.size() / 2) << "the words have points to compare";
}

// A kept file that is cut short, changed, of another dictionary or no such file at all is not
// taken; the dictionary is then read anew and kept again.
TEST(PdfHyphenationCache, BrokenOrStaleFilesAreNotTaken)
{
    const auto built = libhyphen(small);
    ASSERT_TRUE(built);
    const QByteArray good = pdf::hyphenation_cache::write(built.get(), small);
    {
        const std::unique_ptr<HyphenDict, Release> kept(pdf::hyphenation_cache::read(good, small));
        ASSERT_TRUE(kept);
        for (const QByteArray& w : {QByteArrayLiteral("haust\xfcr"), QByteArrayLiteral("haustor"), QByteArrayLiteral("tabata")})
            EXPECT_EQ(hyphens(kept.get(), w), hyphens(built.get(), w)) << w.toStdString();
    }
    struct Case {
        const char* what;
        QByteArray bytes;
        QByteArray source = small;
    };
    QList<Case> cases{
        {"empty", {}},
        {"head only", good.left(44)},
        {"cut short", good.left(good.size() - 1)},
        {"one byte more", good + '\0'},
        {"another dictionary", good, small + "1ab\n"},
        {"other bytes", QByteArray(good.size(), 'x')},
    };
    for (const qsizetype at : {qsizetype(0), qsizetype(9), qsizetype(30), qsizetype(50), good.size() / 2, good.size() - 1}) {
        QByteArray flipped = good;
        flipped[at] = char(flipped[at] ^ 0x10);
        cases.append({"a byte changed", flipped});
    }
    for (const Case& c : cases)
        EXPECT_FALSE(taken(c.bytes, c.source)) << c.what;

    // The states alone, malformed: counts beyond the bytes, states that lead nowhere.
    const QByteArray states = good.mid(44);
    ASSERT_TRUE(takenAsStates(states));
    for (qsizetype cut = 0; cut < states.size(); cut += 7)
        EXPECT_FALSE(takenAsStates(states.left(cut))) << cut;
    QByteArray huge = states;
    // level flag, four limits, the count of no-hyphen strings and those strings ("-" and "'")
    const qsizetype stateCount = 1 + 4 + 4 + (4 + 1) + (4 + 1);
    const std::int32_t many = 40'000'000;
    huge.replace(stateCount, 4, QByteArray(reinterpret_cast<const char*>(&many), 4));
    EXPECT_FALSE(takenAsStates(huge));

    // Through the program's own reading: a broken kept file is replaced by a good one.
    const QString dir = test::freshDir(u"hyphenation_cache"_s);
    const QString dic = dir + u"/hyph_test.dic"_s;
    test::writeFile(dic, small);
    pdf::setHyphenationDictionaryForTesting(dic, dir);
    const QString keptPath = dir + u"/hyph_test.states"_s;
    ASSERT_TRUE(QFile::exists(keptPath));
    const std::vector<int> points = pdf::hyphenationPoints(u"Haustüren"_s);
    EXPECT_FALSE(points.empty());
    test::writeFile(keptPath, good.left(good.size() / 2));
    pdf::setHyphenationDictionaryForTesting(dic, dir);
    EXPECT_EQ(pdf::hyphenationPoints(u"Haustüren"_s), points);
    QFile keptFile(keptPath);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    const std::unique_ptr<HyphenDict, Release> again(pdf::hyphenation_cache::read(keptFile.readAll(), small));
    EXPECT_TRUE(again) << "kept anew";
    pdf::setHyphenationDictionaryForTesting(german);
}
