/*
 * Builds a sample import file, as CSV or XLSX, from two built-in members laid out by the column
 * mapping passed in. The mapping decides the columns: its values become the header row and its
 * keys are looked up in each sample member, and since both walk it in the same order, headers and
 * cells line up. Both formats take their texts from the same two functions; only the CSV path has
 * to quote them.
 */
#include "domain/services/column_mapping_service.h"
#include "formats/xlsx/xlsx_writer.h"

#include <QDate>

namespace velun {

namespace {

const QList<ColumnMapping>& sampleMembers()
{
    // Keyed by field, not by column heading, because sampleRows looks the values up by the
    // mapping's keys. A mapped field without an entry here becomes an empty cell. The list is
    // built once, on the first call.
    static const QList<ColumnMapping> members {
        {
            { "memberId", "100001" },
            { "lastName", "Mustermann" },
            { "firstName", "Max" },
            { "street", "Bahnhofstraße 12" },
            { "postalCode", "60311" },
            { "city", "Frankfurt" },
            { "state", "Hessen" },
            { "gender", "m" },
            { "famRs", "1" },
            { "emailPrivate", "max.mustermann@beispiel.de" },
            { "mobilePrivate", "0151 1234567" },
            { "company1", "Beispielbahn GmbH" },
            { "location1", "Frankfurt Hbf" },
            { "activity", "Lokführer" },
            { "contributionGroup", "Vollzahler" },
            { "isActive", "1" },
        },
        {
            { "memberId", "100002" },
            { "lastName", "Musterfrau" },
            { "firstName", "Erika" },
            { "street", "Gleisweg 7" },
            { "postalCode", "34117" },
            { "city", "Kassel" },
            { "state", "Hessen" },
            { "gender", "w" },
            { "famRs", "0" },
            { "emailPrivate", "erika.musterfrau@beispiel.de" },
            { "mobilePrivate", "0160 7654321" },
            { "company1", "Beispielbahn GmbH" },
            { "location1", "Kassel Hbf" },
            { "activity", "Lokführerin" },
            { "contributionGroup", "Vollzahler" },
            { "isActive", "1" },
        },
    };
    return members;
}

QString csvCell(const QString& text)
{
    // Only a cell holding the separator, a quote or a line break needs quoting; others go out
    // unchanged.
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, or the outer ones would be doubled
    // as well: Gleis "7"; Nord becomes "Gleis ""7""; Nord".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvLine(const QStringList& cells)
{
    QStringList out;
    out.reserve(cells.size());
    for (const QString& c : cells)
        out.append(csvCell(c));
    return out.join(QLatin1Char(';'));
}

QStringList headers(const ColumnMapping& mapping)
{
    QStringList h;
    for (const auto& entry : mapping)
        h.append(entry.second);
    return h;
}

} // namespace

QString ColumnMappingService::sampleFileName(const QString& extension)
{
    // The extension comes without its dot: "csv" on 5 March 2025 gives 20250305_Beispiel_all.csv.
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_Beispiel_all.") + extension;
}

QList<QStringList> ColumnMappingService::sampleRows(const ColumnMapping& mapping)
{
    QList<QStringList> rows;
    for (const ColumnMapping& member : sampleMembers()) {
        QStringList row;
        // A cell is appended even when the member has no value for the field; skipping it would
        // shift the later cells under the wrong headers.
        for (const auto& entry : mapping)
            row.append(member.value(entry.first, QString()));
        rows.append(row);
    }
    return rows;
}

QByteArray ColumnMappingService::buildSampleCsv(const ColumnMapping& mapping)
{
    QStringList lines { csvLine(headers(mapping)) };
    for (const QStringList& row : sampleRows(mapping))
        lines.append(csvLine(row));
    // The line ends are joined in between, so none follows the last row. The bytes are UTF-8
    // without a byte-order mark.
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

QByteArray ColumnMappingService::buildSampleXlsx(const ColumnMapping& mapping)
{
    XlsxWriter writer;
    writer.addSheet();
    // Every cell is made from a string, so a postal code or a phone number with a leading zero is
    // handed over as text, not as a number.
    auto textCells = [](const QStringList& texts) {
        QList<XlsxValue> cells;
        cells.reserve(texts.size());
        for (const QString& t : texts)
            cells.append(t);
        return cells;
    };
    writer.appendRow(textCells(headers(mapping)));
    for (const QStringList& row : sampleRows(mapping))
        writer.appendRow(textCells(row));
    return writer.toBytes();
}

} // namespace velun
