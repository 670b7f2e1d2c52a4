// Fuzzes the reading of phone fields as imported files and call lists bring them: the split into
// single numbers, the two mobile fields an import fills, the number a link dials.
#include "core/utils/phone_number_utils.h"

#include <cstdint>
#include <cstdlib>

using namespace velun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList numbers = splitPhoneNumbers(text);
    qsizetype from = 0;
    for (const QString& n : numbers) {
        // A number is a stretch of the field, in order, without blanks or stray slashes around it,
        // and reads as itself again.
        if (n.isEmpty() || n.front().isSpace() || n.back().isSpace() || n.front() == u'/' || n.back() == u'/')
            std::abort();
        const qsizetype at = text.indexOf(n, from);
        if (at < 0)
            std::abort();
        from = at + n.size();
        if (splitPhoneNumbers(n) != QStringList { n })
            std::abort();
    }
    const auto [first, rest] = splitIntoTwoNumbers(text);
    if (first.has_value() != !numbers.isEmpty() || rest.has_value() != (numbers.size() > 1))
        std::abort();
    for (QChar c : numberForLink(text)) {
        if (c != u'+' && (c < u'0' || c > u'9'))
            std::abort();
    }
    return 0;
}
