// Fuzzes the XLSX reader. The first byte chooses the input's form:
//  even: the bytes are the whole package;
//  odd:  the bytes are the contents of the sheet, shared strings, styles and workbook parts
//        (separated by 0xFF bytes), packed into a ZIP here so the XML handling sees them.
#include "formats/xlsx/xlsx_reader.h"
#include "formats/zip/zip_archive.h"
#include "formats/zip/zip_writer.h"

#include <QList>

#include <cstdint>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QByteArray bytes = (data[0] & 1) ? package(input) : input;
    try {
        const XlsxWorkbook workbook = XlsxReader::read(bytes);
        std::size_t total = 0;
        for (const XlsxSheet& sheet : workbook.sheets())
            for (int r = 0; r < sheet.rowCount(); ++r)
                for (const XlsxCell& cell : sheet.row(r).cells())
                    total += std::size_t(cell.text().size());
        (void)total;
    } catch (const XlsxReadException&) {
    }
    return 0;
}
