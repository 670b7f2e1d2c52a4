/*
 * Builds zip archives in memory for tests, and minimal xlsx workbooks on top of them. makeWorkbook
 * takes a fixed set of parts with one sheet, applies the caller's changes and passes the result to
 * makeZip, which lets libzip write into a memory source and copies the bytes out. A failure to
 * create, fill, encrypt or close the archive throws std::runtime_error.
 */
#include "zip_fixtures.h"

#include <zip.h>

#include <list>
#include <stdexcept>

namespace velun::test {

QByteArray makeZip(const ZipEntries& entries, std::uint16_t encryption, const char* password)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!zip)
        throw std::runtime_error("cannot create zip");
    // zip_close drops the archive's reference to its source. Without this extra one the finished
    // bytes would be gone before they are read below; zip_source_free gives it back.
    zip_source_keep(target);
    // zip_source_buffer does not copy, and libzip reads the contents only in zip_close, so the
    // arrays must live until then.
    std::list<QByteArray> kept;
    for (const auto& [name, contents] : entries) {
        kept.push_back(contents);
        zip_source_t* source = zip_source_buffer(zip, kept.back().constData(), zip_uint64_t(kept.back().size()), 0);
        const zip_int64_t index = zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            throw std::runtime_error("cannot add entry");
        if (encryption != ZIP_EM_NONE && zip_file_set_encryption(zip, zip_uint64_t(index), encryption, password) != 0)
            throw std::runtime_error("cannot encrypt entry");
    }
    if (zip_close(zip) != 0)
        throw std::runtime_error("cannot close zip");
    QByteArray out;
    zip_stat_t st;
    zip_stat_init(&st);
    // A size of zero, or a failed stat or open, returns an empty array instead of throwing.
    if (zip_source_stat(target, &st) == 0 && st.size > 0 && zip_source_open(target) == 0) {
        out.resize(qsizetype(st.size));
        zip_source_read(target, out.data(), st.size);
        zip_source_close(target);
    }
    zip_source_free(target);
    zip_error_fini(&error);
    return out;
}

QByteArray makeWorkbook(const QByteArray& sheetData, const ZipEntries& changes)
{
    // The relationships form a chain: .rels leads to xl/workbook.xml, whose rId1 leads to
    // worksheets/sheet1.xml, relative to xl/. sheetData goes in unescaped, so it must be
    // well-formed row XML.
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
    // Changes apply in order. Null contents remove a part, while an empty but non-null array
    // replaces it with an empty one; an unknown name is added.
    for (const auto& [name, contents] : changes) {
        auto it = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == name; });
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
