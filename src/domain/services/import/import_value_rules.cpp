#include "domain/services/import/import_value_rules.h"

#include "core/utils/local_day.h"
#include "core/utils/white_space_trim.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QTimeZone>

#include <atomic>

namespace velun {

namespace {

// The range a stored date can be read back in (about 273,000 years around 1970).
constexpr qint64 maxMillis = 8'640'000'000'000'000LL;
// Longer digit runs cannot give a storable date; refusing them keeps the arithmetic exact.
constexpr qsizetype maxDigits = 9;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Astronomical year (0 is 1 BC) to QDate's year, which skips 0.
int qtYear(qint64 y)
{
    return int(y <= 0 ? y - 1 : y);
}

QDate rolledDate(qint64 year, qint64 month, qint64 day)
{
    const qint64 months = year * 12 + (month - 1);
    const qint64 y = floorDiv(months, 12);
    const qint64 m = months - y * 12 + 1;
    if (y < -300000 || y > 300000)
        return {};
    const QDate first(qtYear(y), int(m), 1);
    if (!first.isValid())
        return {};
    return first.addDays(day - 1);
}

// Local time through the zone database Qt reads itself: the C library's local time looks the
// zone file up again on every call, which a file of 20,000 members feels. One per thread, as
// rows are mapped on several at once and a zone is not made to be shared between them; each
// thread takes the zone anew once followLocalZone has seen it change.
std::atomic<int> zoneGeneration { 0 };

struct LocalZone {
    int generation = -1;
    QTimeZone zone;
    // A member file repeats its dates many times over, and building a date-time in a zone
    // costs far more than finding it again.
    QHash<qint64, QDateTime> seen;
};

LocalZone& localZoneState()
{
    thread_local LocalZone state;
    const int generation = zoneGeneration.load(std::memory_order_acquire);
    if (state.generation != generation) {
        state.zone = QTimeZone::systemTimeZone();
        state.seen.clear();
        state.generation = generation;
    }
    return state;
}

const QTimeZone& localZone()
{
    return localZoneState().zone;
}

bool inRange(const QDateTime& dt)
{
    if (!dt.isValid())
        return false;
    const qint64 ms = dt.toMSecsSinceEpoch();
    return ms >= -maxMillis && ms <= maxMillis;
}

// A run of ASCII digits at `pos` (at least one, at most maxDigits); advances `pos`.
std::optional<qint64> digitRun(QStringView s, qsizetype& pos)
{
    const qsizetype start = pos;
    qint64 v = 0;
    while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
        if (pos - start >= maxDigits)
            return std::nullopt;
        v = v * 10 + (s[pos].unicode() - u'0');
        ++pos;
    }
    if (pos == start)
        return std::nullopt;
    return v;
}

std::optional<qint64> wholeNumber(QStringView s)
{
    qsizetype pos = 0;
    auto v = digitRun(s, pos);
    if (!v || pos != s.size())
        return std::nullopt;
    return v;
}

std::optional<QDateTime> midnight(qint64 y, qint64 m, qint64 d)
{
    QDateTime dt = ImportValueRules::localMidnight(y, m, d);
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

// ddMMyyyy, each part a decimal number.
std::optional<QDateTime> compactDate(QStringView s)
{
    const auto d = wholeNumber(s.sliced(0, 2));
    const auto m = wholeNumber(s.sliced(2, 2));
    const auto y = wholeNumber(s.sliced(4, 4));
    if (!d || !m || !y)
        return std::nullopt;
    return midnight(*y, *m, *d);
}

} // namespace

std::optional<QString> ImportValueRules::cellValue(QStringView raw, ImportFileKind kind)
{
    QStringView trimmed = trimWhiteSpace(raw);
    if (trimmed.isEmpty())
        return std::nullopt;
    const bool hasControl
        = trimmed.contains(QChar(0)) || (kind == ImportFileKind::Workbook && trimmed.contains(QChar(26)));
    if (!hasControl)
        return trimmed.toString();
    QString cleaned;
    cleaned.reserve(trimmed.size());
    for (QChar c : trimmed) {
        if (c.unicode() == 0 || (kind == ImportFileKind::Workbook && c.unicode() == 26))
            continue;
        cleaned.append(c);
    }
    // Removing the control characters can bare blanks that sat behind them.
    QString result = trimWhiteSpace(cleaned).toString();
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

void ImportValueRules::followLocalZone()
{
    static QMutex lock;
    static QByteArray last;
    const QByteArray id = QTimeZone::systemTimeZoneId();
    QMutexLocker locked(&lock);
    if (id != last) {
        last = id;
        zoneGeneration.fetch_add(1, std::memory_order_release);
    }
}

QDateTime ImportValueRules::localMidnight(qint64 year, qint64 month, qint64 day)
{
    const QDate date = rolledDate(year, month, day);
    if (!date.isValid())
        return {};
    LocalZone& local = localZoneState();
    QHash<qint64, QDateTime>& seen = local.seen;
    const auto it = seen.constFind(date.toJulianDay());
    if (it != seen.cend())
        return *it;
    QDateTime dt = startOfLocalDay(date, local.zone);
    if (!inRange(dt))
        dt = QDateTime();
    if (seen.size() >= 100000)
        seen.clear();
    seen.insert(date.toJulianDay(), dt);
    return dt;
}

std::optional<QDateTime> ImportValueRules::isoDate(QStringView text)
{
    static const QRegularExpression iso(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 year = m.capturedView(1).toLongLong();
    const qint64 month = m.capturedView(2).toLongLong();
    const qint64 day = m.capturedView(3).toLongLong();
    const QDate date = rolledDate(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    qint64 ms = m.capturedView(4).toLongLong() * 3600000 + m.capturedView(5).toLongLong() * 60000
        + m.capturedView(6).toLongLong() * 1000;
    if (m.hasCaptured(7))
        ms += m.capturedView(7).left(3).toString().leftJustified(3, u'0').toLongLong();
    // Hours 24 and up, minutes 60 and up roll over into the next day.
    const qint64 extraDays = floorDiv(ms, 86400000);
    const QDate day2 = date.addDays(extraDays);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms - extraDays * 86400000));
    QDateTime dt;
    if (m.hasCaptured(8)) {
        int offset = 0;
        if (m.hasCaptured(9)) {
            offset = int(m.capturedView(10).toInt() * 3600 + m.capturedView(11).toInt() * 60);
            if (m.capturedView(9) == u"-")
                offset = -offset;
        }
        dt = QDateTime(day2, time, Qt::OffsetFromUTC, offset);
    } else {
        dt = QDateTime(day2, time, localZone());
        if (!dt.isValid() && time == QTime(0, 0))
            dt = startOfLocalDay(day2, localZone());
    }
    if (!inRange(dt))
        return std::nullopt;
    return dt;
}

std::optional<QDateTime> ImportValueRules::csvDate(const std::optional<QString>& value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    const QStringView s(*value);
    if (s.contains(u'-')) {
        // The common "yyyy-MM-dd" without the pattern machinery; same result.
        if (s.size() == 10 && s[4] == u'-' && s[7] == u'-') {
            const auto y = wholeNumber(s.sliced(0, 4));
            const auto m = wholeNumber(s.sliced(5, 2));
            const auto d = wholeNumber(s.sliced(8, 2));
            if (y && m && d)
                return midnight(*y, *m, *d);
        }
        return isoDate(s);
    }
    if (s.size() == 8 && !s.contains(u'.') && !s.contains(u'/'))
        return compactDate(s);
    // Lenient day.month.year: digit runs of any length, the rest after the year ignored.
    qsizetype pos = 0;
    const auto d = digitRun(s, pos);
    if (!d || pos >= s.size() || s[pos] != u'.')
        return std::nullopt;
    ++pos;
    const auto m = digitRun(s, pos);
    if (!m || pos >= s.size() || s[pos] != u'.')
        return std::nullopt;
    ++pos;
    const auto y = digitRun(s, pos);
    if (!y)
        return std::nullopt;
    return midnight(*y, *m, *d);
}

std::optional<QDateTime> ImportValueRules::workbookDate(const std::optional<QString>& value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    const QStringView s(*value);
    if (s.contains(u'-') && s.size() >= 10) {
        // Ten characters hold no time, so this is already local midnight.
        return isoDate(s.left(10));
    }
    if (s.size() == 8 && !s.contains(u'.') && !s.contains(u'/'))
        return compactDate(s);
    if (s.contains(u'.')) {
        const auto parts = s.split(u'.');
        if (parts.size() != 3)
            return std::nullopt;
        const auto d = wholeNumber(trimWhiteSpace(parts[0]));
        const auto m = wholeNumber(trimWhiteSpace(parts[1]));
        const auto y = wholeNumber(trimWhiteSpace(parts[2]));
        if (!d || !m || !y)
            return std::nullopt;
        return midnight(*y, *m, *d);
    }
    return std::nullopt;
}

std::optional<QString> ImportValueRules::famRs(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    const QString v = trimWhiteSpace(*value).toString();
    const QString lower = v.toLower();
    if (lower == u"1" || lower == u"true" || lower == u"ja" || lower == u"yes")
        return QStringLiteral("1");
    if (lower == u"0" || lower == u"false" || lower == u"nein" || lower == u"no")
        return QStringLiteral("0");
    return v;
}

bool ImportValueRules::isBlankRow(const QStringList& row)
{
    const QList<QStringView> cells(row.begin(), row.end());
    return isBlankRow(std::span<const QStringView>(cells));
}

bool ImportValueRules::isBlankRow(std::span<const QStringView> row)
{
    for (QStringView cell : row) {
        if (!trimWhiteSpace(cell).isEmpty())
            return false;
    }
    return true;
}

} // namespace velun
