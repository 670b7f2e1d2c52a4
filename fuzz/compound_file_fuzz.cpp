// Compound-file reader on arbitrary bytes: must end in an ImportException or the streams,
// never read outside the input, loop or exhaust memory.
#include "core/errors/app_exception.h"
#include "formats/cfb/cfb_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const velun::CfbReader reader(bytes);
        for (const velun::DirEntry& e : reader.entries())
            if (e.type == 2)
                reader.readStream(e.name);
    } catch (const velun::AppException&) {
    }
    return 0;
}
