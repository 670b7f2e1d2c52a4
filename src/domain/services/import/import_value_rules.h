#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <span>

namespace velun {

// Which reader a value came from: text files and workbooks clean cells and read dates a
// little differently.
enum class ImportFileKind { Csv, Workbook };

// How single cell values of import files become member and movement values.
class ImportValueRules {
public:
    // The cell without NUL characters (for workbooks also without SUB), trimmed; nothing
    // when that leaves it empty.
    static std::optional<QString> cellValue(QStringView raw, ImportFileKind kind = ImportFileKind::Csv);

    // The start of the day built from year, month and day like the calendar does it:
    // out-of-range months and days roll over (31.02.1985 is 03.03.1985, month 13 is January
    // of the next year). Local midnight, or the day's first moment where the zone has no
    // midnight that day (startOfLocalDay). Invalid when the result lies outside the storable range.
    static QDateTime localMidnight(qint64 year, qint64 month, qint64 day);
    // Takes up a change of the system's zone since the last file (once per file; the dates
    // of one file all use the same zone).
    static void followLocalZone();

    // Text-file dates: ISO 8601 when the text holds "-", ddMMyyyy for eight characters
    // without "." or "/", else day.month.year with any number of digits per part and
    // anything after the year ignored. Anything unreadable gives no date.
    static std::optional<QDateTime> csvDate(const std::optional<QString>& value);

    // Workbook dates: date cells arrive as ISO text (first ten characters yyyy-MM-dd), typed
    // ones as ddMMyyyy or day.month.year in exactly three parts.
    static std::optional<QDateTime> workbookDate(const std::optional<QString>& value);

    static std::optional<QDateTime> date(const std::optional<QString>& value, ImportFileKind kind)
    {
        return kind == ImportFileKind::Csv ? csvDate(value) : workbookDate(value);
    }

    // Family legal protection: yes-words become "1", no-words "0", anything else stays.
    static std::optional<QString> famRs(const std::optional<QString>& value);

    // A data row without cells, or whose cells are all blank after trimming.
    static bool isBlankRow(std::span<const QStringView> row);
    static bool isBlankRow(const QStringList& row);

    // ISO 8601 as the exports write it: date, optional time with fraction, optional zone.
    static std::optional<QDateTime> isoDate(QStringView text);
};

} // namespace velun
