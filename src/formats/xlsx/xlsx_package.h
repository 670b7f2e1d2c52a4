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
    explicit Package(const QByteArray& bytes);
    ~Package();

    bool has(const QString& part) const;
    // The unpacked part, or a null array when the package has no such part. All parts read
    // together stay within XlsxReader::maxTotalBytes.
    QByteArray read(const QString& part, qint64 maxBytes);

private:
    std::unique_ptr<ZipArchive> zip_;
    qint64 budget_;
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

// Calls `handle` for each element named `item` inside the first element named `container`,
// parsing the contents piece by piece, so the parser never holds more than one piece of a
// large sheet. Part names appear only in messages.
void forEachItem(QByteArray& xml, const char* container, const char* item, const QString& part,
                 const std::function<void(const pugi::xml_node&)>& handle);

} // namespace velun::xlsx
