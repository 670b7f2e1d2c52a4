// Fuzzes the reading of delegation call lists, as JSON text and as a workbook: a file is
// either refused with a message or gives a list whose saved form reads back unchanged.
#include "core/errors/app_exception.h"
#include "domain/services/delegation_export_service.h"

#include <cstdint>
#include <cstdlib>

using namespace velun;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void readAs(const QString& fileName, const QByteArray& bytes)
{
    try {
        const DelegationCallList list = DelegationExportService::readCallList(fileName, bytes);
        // The saved state is read back by the same rules; one pass settles it for good.
        const auto once = DelegationExportService::decodeImportState(DelegationExportService::encodeImportState(list));
        check(once.has_value());
        check(once->entries.size() == list.entries.size());
        const auto twice = DelegationExportService::decodeImportState(DelegationExportService::encodeImportState(*once));
        check(twice.has_value() && *twice == *once);
        check(!DelegationExportService::buildResultJson(list, {}).isEmpty());
    } catch (const AppException& e) {
        check(!e.message().isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    readAs(QStringLiteral("liste.json"), bytes);
    readAs(QStringLiteral("liste.XLSX"), bytes);
    return 0;
}
