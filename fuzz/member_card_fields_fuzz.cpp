// Fuzzes the reading of stored card-field texts (they also arrive in configuration backups):
// a text is either all visible or a key list that writes back to the same list.
#include "domain/models/member_card_fields.h"

#include <cstdint>
#include <cstdlib>

using namespace velun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const VisibleFields visible = parseVisibleFields(text);
    if (parseVisibleFields(encodeVisibleFields(visible)) != visible)
        std::abort();
    const VisibleFields shown = withFieldVisible(visible, QStringLiteral("street"), true);
    if (!isFieldVisible(shown, QStringLiteral("street")))
        std::abort();
    return 0;
}
