#pragma once

// Inside the XLSX reader: the ZIP package, its parts as XML, and the relationships that
// lead from one part to another. Every failure is an XlsxReadException with a German text.

#include "formats/xlsx/xlsx_read_exception.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace velun {
class ZipArchive;
class ZipArchiveError;
}

namespace velun::xlsx {

[[noreturn]] void malformed(const QString& detail);
[[noreturn]] void tooLarge(const QString& detail);
[[noreturn]] void notXlsx(const QString& detail = {});
// Outside text in a message, in German quotes; raw XML text is cut short, as it may be anything.
QString quoted(const QString& s);
QString quoted(const char* s);

// Element names without their namespace prefix.
const char* localName(const char* name);
bool isElement(const pugi::xml_node& node, const char* local);
pugi::xml_node childElement(const pugi::xml_node& parent, const char* local);

// The folder of a part name, with its trailing "/"; empty at the package root.
QString dirOf(const QString& path);
bool parseUnsigned(const char* s, std::uint64_t max, std::uint64_t& value);
std::string_view trimmed(const char* s);

class Package {
public:
    // `chunkBytes`: how much of a part stream() hands on at a time.
    explicit Package(const QByteArray& bytes, qint64 chunkBytes = qint64(256) << 10);
    ~Package();

    bool has(const QString& part) const;
    // What the part may unpack to as far as its header and the bounds tell; 0 when unknown.
    qint64 expectedSize(const QString& part, qint64 maxBytes) const;
    // The unpacked part, or a null array when the package has no such part. All parts read
    // together stay within XlsxReader::unpackBudget of the file's size.
    QByteArray read(const QString& part, qint64 maxBytes);
    // The same part handed to `take` in chunks as it is unpacked; false when there is no such
    // part. The bounds are read's.
    bool stream(const QString& part, qint64 maxBytes, const std::function<void(const char* data, qint64 size)>& take);

private:
    [[noreturn]] void failedRead(const ZipArchiveError& e, const QString& part, qint64 maxBytes, qint64 index) const;

    std::unique_ptr<ZipArchive> zip_;
    qint64 budget_;
    qint64 fileBytes_;
    qint64 chunkBytes_;
};

// Parses a whole (small) part in place.
void parseWhole(pugi::xml_document& doc, QByteArray& data, const QString& part);

struct Relationship {
    QString type;
    QString target; // resolved part name
};

// The relationships of a part by id; the package's own for the empty part name.
QHash<QString, Relationship> readRelationships(Package& package, const QString& part);

// The part of the first relationship whose type ends with "/" + kind (transitional and strict
// namespaces differ only before that).
QString targetOfType(const QHash<QString, Relationship>& rels, const QString& kind);

// Calls `handle` for each element named `item` inside the first element named `container` of
// the part, unpacking it in chunks and parsing it piece by piece, so neither the unpacked part
// nor its parse is ever held whole. False when the package has no such part.
bool forEachItem(Package& package, const QString& part, qint64 maxBytes, const char* container, const char* item,
                 const std::function<void(const pugi::xml_node&)>& handle);

} // namespace velun::xlsx
