/*
 * Builds an XLSX workbook through libxlsxwriter and returns it as bytes. The constructor sets up a
 * scratch folder, the workbook and its shared formats; rows then go to the current sheet, which is
 * created on first use if addSheet was not called. nextRow_ carries the append position and starts
 * again with each sheet. toBytes comes last: it closes the workbook, which writes the file, and
 * reads that file back. Library errors pass through check and end as an ExportException with a
 * German message.
 */
#include "formats/xlsx/xlsx_writer.h"

#include "core/errors/app_exception.h"
#include "core/platform/directories.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>

namespace velun {
namespace {

[[noreturn]] void fail(const QString& reason)
{
    throw ExportException(QStringLiteral("Die XLSX-Datei konnte nicht erstellt werden: ") + reason);
}

// Turns a library result into an exception. The cases need no break, because fail does not return.
void check(lxw_error error)
{
    switch (error) {
    case LXW_NO_ERROR:
        return;
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        fail(QStringLiteral("Ein Text ist länger als 32.767 Zeichen."));
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        fail(QStringLiteral("Die Tabelle ist zu groß."));
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        fail(QStringLiteral("Nicht genügend Arbeitsspeicher."));
    default:
        fail(QStringLiteral("Fehler %1 (%2).").arg(int(error)).arg(QString::fromUtf8(lxw_strerror(error))));
    }
}

// Excel's day number in the 1900 system; dates before 1900 have none.
bool serialOf(const QDate& date, double& serial)
{
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999)
        return false;
    // Before 1 March 1900 the count starts a day later, past the 29 February 1900 Excel assumes.
    const QDate base = date < QDate(1900, 3, 1) ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    // The two bases leave 60 unused: 28 February 1900 is 59 and 1 March 1900 is 61, as the reading
    // side expects.
    serial = double(base.daysTo(date));
    return true;
}

// The writer escapes control characters as "_xHHHH_" but leaves such a sequence that is part
// of the text as it is, so a reader would decode it; "_x005F_" keeps its underscore literal.
QByteArray cellText(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    if (!utf8.contains("_x"))
        return utf8;
    QByteArray out;
    out.reserve(utf8.size() + 16);
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // Only a complete sequence of seven bytes counts, hex digits in either case: "_x0041_"
        // becomes "_x005F_x0041_", while "_x41_" stays as it is.
        const bool escaped = i + 6 < utf8.size() && utf8[i] == '_' && utf8[i + 1] == 'x' && utf8[i + 6] == '_'
                             && std::all_of(utf8.begin() + i + 2, utf8.begin() + i + 6, [](char c) { return std::isxdigit(uchar(c)); });
        out += escaped ? QByteArray("_x005F_") : QByteArray(1, utf8[i]);
    }
    return out;
}

// libxlsxwriter writes only to files: the workbook and its parts go into a folder of their own
// until the bytes are read back. The temporary folder serves; where it takes nothing (read-only),
// the documents folder does, as it holds the store and is writable wherever the program works.
std::unique_ptr<QTemporaryDir> scratchFolder()
{
    for (const QString& base : { Directories::temporary(), Directories::documents() }) {
        if (base.isEmpty())
            continue;
        // QTemporaryDir replaces the XXXXXX with a unique ending and removes the folder with its
        // contents when destroyed.
        auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/.velun-xlsx-XXXXXX"));
        if (dir->isValid())
            return dir;
    }
    return nullptr;
}

} // namespace

XlsxWriter::XlsxWriter()
    : dir_(scratchFolder())
{
    if (!dir_)
        fail(QStringLiteral("Kein beschreibbarer Ordner verfügbar."));
    // The library takes plain char paths, so they are kept in the file system's encoding; toBytes
    // decodes this one again.
    path_ = QFile::encodeName(dir_->filePath(QStringLiteral("workbook.xlsx")));
    tmpDir_ = QFile::encodeName(dir_->path());
    lxw_workbook_options options{};
    // Puts the library's own temporary files into the scratch folder too, so they go away with it.
    options.tmpdir = tmpDir_.data();
    workbook_ = workbook_new_opt(path_.constData(), &options);
    if (!workbook_)
        fail(QStringLiteral("Nicht genügend Arbeitsspeicher."));
    // A cell takes a single format, so bold and date pattern cannot be combined when writing; each
    // pairing is made here once and shared by its cells.
    bold_ = workbook_add_format(workbook_);
    format_set_bold(bold_);
    date_ = workbook_add_format(workbook_);
    format_set_num_format(date_, "dd.mm.yyyy");
    boldDate_ = workbook_add_format(workbook_);
    format_set_num_format(boldDate_, "dd.mm.yyyy");
    format_set_bold(boldDate_);
    dateTime_ = workbook_add_format(workbook_);
    format_set_num_format(dateTime_, "dd.mm.yyyy hh:mm");
    boldDateTime_ = workbook_add_format(workbook_);
    format_set_num_format(boldDateTime_, "dd.mm.yyyy hh:mm");
    format_set_bold(boldDateTime_);
}

XlsxWriter::~XlsxWriter()
{
    // Frees a workbook that was never closed; after toBytes the pointer is null and there is
    // nothing left to free.
    if (workbook_)
        lxw_workbook_free(workbook_);
}

void XlsxWriter::addSheet(const QString& name)
{
    if (!workbook_)
        fail(QStringLiteral("Die Arbeitsmappe ist bereits abgeschlossen."));
    const QByteArray utf8 = name.toUtf8();
    // Checked before sheet_ changes, so a refused name leaves the current sheet and its append
    // position as they were. An empty name skips the check and lets the library choose one.
    if (!name.isEmpty() && workbook_validate_sheet_name(workbook_, utf8.constData()) != LXW_NO_ERROR)
        fail(QStringLiteral("Ungültiger Tabellenname „%1“.").arg(name));
    sheet_ = workbook_add_worksheet(workbook_, name.isEmpty() ? nullptr : utf8.constData());
    if (!sheet_)
        fail(QStringLiteral("Ungültiger Tabellenname „%1“.").arg(name));
    // Rows count per sheet, so the new one is filled from the top.
    nextRow_ = 0;
}

lxw_worksheet* XlsxWriter::currentSheet()
{
    // Lets callers write without addSheet; the sheet then gets the library's default name.
    if (!sheet_)
        addSheet();
    return sheet_;
}

void XlsxWriter::setColumnWidth(int column, double width)
{
    // Must come before the cast: lxw_col_t is narrower than int, and a large index would wrap
    // round to another column.
    if (column < 0 || column >= LXW_COL_MAX)
        fail(QStringLiteral("Die Tabelle ist zu groß."));
    check(worksheet_set_column(currentSheet(), lxw_col_t(column), lxw_col_t(column), width, nullptr));
}

void XlsxWriter::appendRow(const QList<XlsxValue>& cells, bool bold)
{
    // Taken before the loop because writeCell moves nextRow_ on with the first cell; reading it
    // again there would put each cell on a row of its own.
    const int row = nextRow_;
    for (qsizetype column = 0; column < cells.size(); ++column)
        writeCell(row, int(column), cells[column], bold);
    // Also moves on for an empty list, which thus leaves a blank row.
    nextRow_ = row + 1;
}

void XlsxWriter::appendStyledRow(const QList<XlsxValue>& cells, const QString& backgroundHex)
{
    if (!workbook_)
        fail(QStringLiteral("Die Arbeitsmappe ist bereits abgeschlossen."));
    QStringView hex(backgroundHex);
    if (hex.startsWith(u'#'))
        hex = hex.mid(1);
    bool ok = false;
    // Any length other than six leaves `ok` false and is refused, so the short form "#FC0" fails
    // while "#FFCC00" and "FFCC00" both give 0xFFCC00.
    const quint32 color = hex.size() == 6 ? hex.toUInt(&ok, 16) : 0;
    if (!ok)
        fail(QStringLiteral("Ungültige Farbe „%1“.").arg(backgroundHex));
    // One format per colour, made at its first use; the reference stores the new pointer straight
    // into filled_, so later rows of that colour reuse it.
    lxw_format*& format = filled_[color];
    if (!format) {
        format = workbook_add_format(workbook_);
        format_set_bold(format);
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, lxw_color_t(color));
    }
    lxw_worksheet* sheet = currentSheet();
    const int row = nextRow_;
    if (row >= int(LXW_ROW_MAX))
        fail(QStringLiteral("Die Tabelle ist zu groß."));
    for (qsizetype column = 0; column < cells.size(); ++column) {
        if (column >= LXW_COL_MAX)
            fail(QStringLiteral("Die Tabelle ist zu groß."));
        const XlsxValue& value = cells[column];
        const auto r = lxw_row_t(row);
        const auto c = lxw_col_t(column);
        // Text, numbers and empty values are written here with the fill. An empty value needs an
        // explicit blank cell, since otherwise the colour would have a gap there.
        if (const auto* text = std::get_if<QString>(&value))
            check(worksheet_write_string(sheet, r, c, cellText(*text).constData(), format));
        else if (const auto* number = std::get_if<double>(&value))
            check(worksheet_write_number(sheet, r, c, *number, format));
        else if (std::holds_alternative<std::monostate>(value))
            check(worksheet_write_blank(sheet, r, c, format));
        else
            writeCell(row, int(column), value, true);
    }
    nextRow_ = row + 1;
}

void XlsxWriter::writeCell(int row, int column, const XlsxValue& value, bool bold)
{
    lxw_worksheet* sheet = currentSheet();
    // Tested on the int values, before the casts below could wrap a negative or too large index.
    if (row < 0 || row >= int(LXW_ROW_MAX) || column < 0 || column >= LXW_COL_MAX)
        fail(QStringLiteral("Die Tabelle ist zu groß."));
    const auto r = lxw_row_t(row);
    const auto c = lxw_col_t(column);
    // Keeps the append position below the lowest row written, so a cell placed at row 9 makes the
    // next appended row 10; writing further up does not move it back.
    if (row >= nextRow_)
        nextRow_ = row + 1;

    // An empty value matches no branch and an invalid date passes both of its tests, so neither
    // writes a cell, though the row still counts as used.
    if (const auto* text = std::get_if<QString>(&value)) {
        check(worksheet_write_string(sheet, r, c, cellText(*text).constData(), bold ? bold_ : nullptr));
    } else if (const auto* number = std::get_if<double>(&value)) {
        check(worksheet_write_number(sheet, r, c, *number, bold ? bold_ : nullptr));
    } else if (const auto* date = std::get_if<QDate>(&value)) {
        double serial = 0;
        if (serialOf(*date, serial))
            check(worksheet_write_number(sheet, r, c, serial, bold ? boldDate_ : date_));
        else if (date->isValid()) // no day number before 1900: keep it readable as text
            check(worksheet_write_string(sheet, r, c, date->toString(QStringLiteral("dd.MM.yyyy")).toUtf8().constData(), bold ? bold_ : nullptr));
    } else if (const auto* dateTime = std::get_if<QDateTime>(&value)) {
        double serial = 0;
        if (serialOf(dateTime->date(), serial)) {
            // The time is the fraction of the day: 18:00 adds 0.75, so 15 March 2023 at 18:00
            // becomes 45000.75. Date and time are taken as the value shows them, without
            // converting the time zone.
            serial += double(dateTime->time().msecsSinceStartOfDay()) / 86'400'000.0;
            check(worksheet_write_number(sheet, r, c, serial, bold ? boldDateTime_ : dateTime_));
        } else if (dateTime->isValid()) {
            check(worksheet_write_string(sheet, r, c, dateTime->toString(QStringLiteral("dd.MM.yyyy HH:mm")).toUtf8().constData(), bold ? bold_ : nullptr));
        }
    }
}

QByteArray XlsxWriter::toBytes()
{
    if (!workbook_)
        fail(QStringLiteral("Die Arbeitsmappe ist bereits abgeschlossen."));
    currentSheet(); // a workbook needs at least one sheet
    lxw_workbook* workbook = workbook_;
    // Cleared before the close, because check may throw and the destructor would then free the
    // workbook a second time.
    workbook_ = nullptr;
    check(workbook_close(workbook)); // frees the workbook whatever it returns
    QFile file(QFile::decodeName(path_));
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // A file that cannot be opened and one that reads as empty both end here, so the caller never
    // gets an empty result.
    if (bytes.isEmpty())
        throw ExportException(QStringLiteral("Die XLSX-Datei konnte nicht erstellt werden."));
    return bytes;
}

} // namespace velun
