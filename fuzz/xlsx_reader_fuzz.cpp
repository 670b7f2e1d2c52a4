// Fuzzes the XLSX reader. The first byte chooses the input's form:
//  even: the bytes are the whole package;
//  odd:  the bytes are the contents of the sheet, shared strings, styles and workbook parts
//        (separated by 0xFF bytes), packed into a ZIP here so the XML handling sees them.
// Besides not crashing: the streamed first sheet must read as the whole read does, and the
// sheet's rows must not depend on where the unpacked chunks end (the rest of the first byte
// chooses a chunk size).
#include "formats/xlsx/xlsx_package.h"
#include "formats/xlsx/xlsx_reader.h"
#include "formats/zip/zip_archive.h"
#include "formats/zip/zip_writer.h"

#include <QList>

#include <cstdint>
#include <iterator>
#include <optional>
#include <tuple>
#include <vector>

using namespace velun;

namespace {

QByteArray package(const QByteArray& input)
{
    const char* names[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml", "xl/workbook.xml"};
    const QList<QByteArray> parts = input.split('\xFF');
    // What libzip cannot write goes on empty, as the reader must cope with that too.
    try {
        ZipWriter zip;
        const auto add = [&](const char* name, const QByteArray& data) {
            zip.addFile(name, data, ZipWriter::Compression::Store);
        };
        add("_rels/.rels", R"(<Relationships><Relationship Id="r1" Type="x/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
        add("xl/_rels/workbook.xml.rels", R"(<Relationships><Relationship Id="r1" Type="x/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="r2" Type="x/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="r3" Type="x/styles" Target="styles.xml"/></Relationships>)");
        for (int i = 0; i < 4; ++i) {
            QByteArray part = i < parts.size() ? parts[i] : QByteArray();
            if (i == 3 && part.isEmpty())
                part = R"(<workbook><sheets><sheet name="S" r:id="r1"/></sheets></workbook>)";
            add(names[i], part);
        }
        return zip.finish();
    } catch (const ZipArchiveError&) {
        return {};
    }
}

// Every cell of the first sheet as row, column and text, from the whole sheet or as streamed.
std::vector<std::tuple<int, std::uint32_t, QString>> cellsOf(const XlsxWorkbook& workbook)
{
    std::vector<std::tuple<int, std::uint32_t, QString>> cells;
    if (!workbook.sheets().empty())
        workbook.forEachRow(workbook.sheets().front(), [&](int index, const XlsxRow& row) {
            for (const XlsxCell& cell : row.cells())
                cells.emplace_back(index, cell.column, cell.text());
        });
    return cells;
}

// The rows of the first sheet part as the piece walker hands them on, with the part unpacked in
// chunks of `chunkBytes`; or the failure's message.
QStringList rowsInChunks(const QByteArray& bytes, qint64 chunkBytes)
{
    QStringList rows;
    try {
        xlsx::Package package(bytes, chunkBytes);
        xlsx::forEachItem(package, QStringLiteral("xl/worksheets/sheet1.xml"), XlsxReader::maxSheetPartBytes, "sheetData",
                          "row", [&](const pugi::xml_node& row) {
                              rows << QString::fromUtf8(row.attribute("r").value()) + u'/'
                                          + QString::number(std::distance(row.begin(), row.end()));
                          });
    } catch (const XlsxReadException& e) {
        rows << QStringLiteral("failed: ") + e.message();
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QByteArray bytes = (data[0] & 1) ? package(input) : input;
    std::optional<XlsxWorkbook> whole;
    std::optional<XlsxReadException::Kind> failure;
    try {
        whole.emplace(XlsxReader::read(bytes));
        std::size_t total = 0;
        for (const XlsxSheet& sheet : whole->sheets())
            for (int r = 0; r < sheet.rowCount(); ++r)
                for (const XlsxCell& cell : sheet.row(r).cells())
                    total += std::size_t(cell.text().size());
        (void)total;
    } catch (const XlsxReadException& e) {
        failure = e.kind();
    }
    // Where the unpacked chunks end changes nothing; only a failure to unpack may come after
    // more or fewer rows.
    const QStringList small = rowsInChunks(bytes, 1 + (data[0] >> 1) % 97);
    const QStringList large = rowsInChunks(bytes, qint64(256) << 10);
    const bool failed = !large.isEmpty() && large.back().startsWith(QStringLiteral("failed: "));
    if (failed ? small.isEmpty() || small.back() != large.back() : small != large)
        __builtin_trap();
    // The streamed first sheet reads what the whole read reads, and fails where it fails.
    try {
        const XlsxWorkbook streamed = XlsxReader::openStreamed(bytes);
        if (!whole || cellsOf(streamed) != cellsOf(*whole)
            || (!streamed.sheets().empty() && streamed.sheets().front().rowCount() != whole->sheets().front().rowCount()))
            __builtin_trap();
    } catch (const XlsxReadException& e) {
        if (!failure || e.kind() != *failure)
            __builtin_trap();
    }
    return 0;
}
