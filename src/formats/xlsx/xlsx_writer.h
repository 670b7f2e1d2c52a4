#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <variant>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;
class QTemporaryDir;

namespace velun {

// A cell to write: nothing, a text, a number, a date ("dd.mm.yyyy") or a date and time
// ("dd.mm.yyyy hh:mm"), each shown in Excel as such. Dates are written as they read (local).
using XlsxValue = std::variant<std::monostate, QString, double, QDate, QDateTime>;

// Writes workbooks (libxlsxwriter): named sheets, rows of cells, a bold header, column widths.
// Failures throw ExportException; the files it needs on the way are gone once it is.
class XlsxWriter {
public:
    XlsxWriter();
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Starts a sheet; the writes that follow go to it. An empty name takes the writer's default
    // ("Sheet1", "Sheet2", ...).
    void addSheet(const QString& name = {});
    // Width in characters of the default font, as Excel counts it.
    void setColumnWidth(int column, double width);
    // Writes one row below the rows written so far on the current sheet.
    void appendRow(const QList<XlsxValue>& cells, bool bold = false);
    void writeCell(int row, int column, const XlsxValue& value, bool bold = false);
    // A row in bold on a solid background given as "#4CAF50" (a header row); texts and
    // numbers take the background, dates keep their own format.
    void appendStyledRow(const QList<XlsxValue>& cells, const QString& backgroundHex);

    // Finishes the workbook and returns its bytes; the writer is done afterwards.
    QByteArray toBytes();

private:
    lxw_worksheet* currentSheet();

    std::unique_ptr<QTemporaryDir> dir_;
    QByteArray path_;
    QByteArray tmpDir_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    std::map<quint32, lxw_format*> filled_; // bold on a background, by colour
    lxw_format* date_ = nullptr;
    lxw_format* boldDate_ = nullptr;
    lxw_format* dateTime_ = nullptr;
    lxw_format* boldDateTime_ = nullptr;
    int nextRow_ = 0;
};

} // namespace velun
