/*
 * Builds ZIP containers and small XLSX workbooks in memory, so that tests need no files on disk.
 * The workbook path assembles a list of named parts, applies the caller's changes to it, and
 * passes the result to the general ZIP path, which writes the entries in list order. No state is
 * kept between calls.
 */
#include "zip_fixtures.h"

#include "formats/zip/zip_writer.h"

#include <algorithm>

namespace velun::test {

QByteArray makeZip(const ZipEntries& entries, std::uint16_t encryption, const char* password)
{
    ZipWriter zip;
    for (const auto& [name, contents] : entries)
        zip.addFile(name, contents, ZipWriter::Compression::Default, encryption, password);
    return zip.finish();
}

QByteArray makeWorkbook(const QByteArray& sheetData, const ZipEntries& changes)
{
    // The parts find each other by name: _rels/.rels leads to xl/workbook.xml, whose r:id "rId1"
    // is looked up in workbook.xml.rels and gives worksheets/sheet1.xml, relative to xl/. Renaming
    // one means changing its reference too. sheetData goes in unescaped, so it must be row markup.
    ZipEntries parts = {
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)"},
        {"_rels/.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml",
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Tabelle1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml",
         R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + sheetData
             + "</sheetData></worksheet>"},
    };
    // Changes apply in order, each searching the list as the previous ones left it, so a later
    // change can replace a part added earlier.
    for (const auto& [name, contents] : changes) {
        auto it = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == name; });
        // Null is not the same as empty here: QByteArray() removes an existing part, while
        // QByteArray("") keeps it with no contents.
        if (it != parts.end() && contents.isNull())
            parts.erase(it);
        else if (it != parts.end())
            it->second = contents;
        else
            parts.append({name, contents});
    }
    return makeZip(parts);
}

} // namespace velun::test
