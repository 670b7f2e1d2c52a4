// Fuzzes the XLSX reader. The first byte chooses the input's form:
//  even: the bytes are the whole package;
//  odd:  the bytes are the contents of the sheet, shared strings, styles and workbook parts
//        (separated by 0xFF bytes), packed into a ZIP here so the XML handling sees them.
#include "domain/services/import/xlsx_reader.h"

#include <QList>

#include <zip.h>

#include <cstdint>
#include <list>

using namespace velun;

namespace {

QByteArray package(const QByteArray& input)
{
    const char* names[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml", "xl/workbook.xml"};
    const QList<QByteArray> parts = input.split('\xFF');
    std::list<QByteArray> contents;
    contents.push_back(R"(<Relationships><Relationship Id="r1" Type="x/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
    contents.push_back(R"(<Relationships><Relationship Id="r1" Type="x/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="r2" Type="x/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="r3" Type="x/styles" Target="styles.xml"/></Relationships>)");
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_source_keep(target);
    const auto add = [&](const char* name, const QByteArray& data) {
        contents.push_back(data);
        zip_source_t* s = zip_source_buffer(zip, contents.back().constData(), zip_uint64_t(contents.back().size()), 0);
        const zip_int64_t index = zip_file_add(zip, name, s, 0);
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    };
    add("_rels/.rels", contents.front());
    add("xl/_rels/workbook.xml.rels", *std::next(contents.begin()));
    for (int i = 0; i < 4; ++i) {
        QByteArray part = i < parts.size() ? parts[i] : QByteArray();
        if (i == 3 && part.isEmpty())
            part = R"(<workbook><sheets><sheet name="S" r:id="r1"/></sheets></workbook>)";
        add(names[i], part);
    }
    zip_close(zip);
    QByteArray out;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(target, &st) == 0 && st.size > 0 && zip_source_open(target) == 0) {
        out.resize(qsizetype(st.size));
        zip_source_read(target, out.data(), st.size);
        zip_source_close(target);
    }
    zip_source_free(target);
    zip_error_fini(&error);
    return out;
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
