// The date rules work in local time; this program pins it to Berlin before anything reads
// the zone, so the clock changes of 2026 fall on 29 March and 25 October.
#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace {
const bool berlin = [] {
    qputenv("TZ", QByteArrayLiteral("Europe/Berlin"));
    tzset();
    return true;
}();
} // namespace
