// Fuzzes the reading of review files and of the day lists they carry: the file must either
// be refused or give an application whose month exists and whose day list reads back.
#include "domain/models/ehrenamt_day.h"
#include "domain/services/ehrenamt_review_service.h"

#include <cstdint>
#include <cstdlib>

using namespace velun;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto application = EhrenamtReviewService::parseReviewJson(text)) {
        check(application->month >= 1 && application->month <= 12);
        check(!application->firstName.isEmpty() || !application->lastName.isEmpty());
        const auto days = EhrenamtDay::decodeList(application->daysJson);
        check(EhrenamtDay::decodeList(EhrenamtDay::encodeList(days)) == days);
        const EhrenamtTotals totals = EhrenamtTotals::fromDays(days);
        check(totals.euroCapped() <= EhrenamtTotals::monthlyMaximum);
    }
    const auto days = EhrenamtDay::decodeList(text);
    check(EhrenamtDay::decodeList(EhrenamtDay::encodeList(days)) == days);
    return 0;
}
