#include "formats/xlsx/xlsx_package.h"

#include "formats/xlsx/xlsx_reader.h"
#include "formats/zip/zip_archive.h"

#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

namespace velun::xlsx {

using Kind = XlsxReadException::Kind;

namespace {

constexpr unsigned xmlFlags = pugi::parse_default | pugi::parse_ws_pcdata_single;
// Sheets and shared strings are parsed in pieces of about this size.
constexpr std::size_t chunkBytes = 1 << 20;

QString relsPathOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// A relationship target as a part name: relative to the source part's folder unless it starts
// with "/", with "." and ".." resolved; ".." never climbs above the package root.
QString resolveTarget(const QString& baseDir, QString target)
{
    if (target.contains(QLatin1Char('%')))
        target = QUrl::fromPercentEncoding(target.toUtf8());
    const QString joined = target.startsWith(QLatin1Char('/')) ? target : baseDir + target;
    QStringList parts;
    for (const QString& segment : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(segment);
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace

[[noreturn]] void malformed(const QString& detail)
{
    throw XlsxReadException(Kind::Malformed, QStringLiteral("Die Arbeitsmappe ist beschädigt: ") + detail);
}

[[noreturn]] void tooLarge(const QString& detail)
{
    throw XlsxReadException(Kind::Malformed, QStringLiteral("Die Arbeitsmappe ist zu groß: ") + detail);
}

[[noreturn]] void notXlsx(const QString& detail)
{
    QString message = QStringLiteral("Die Datei ist keine XLSX-Arbeitsmappe.");
    if (!detail.isEmpty())
        message += QLatin1Char(' ') + detail;
    throw XlsxReadException(Kind::NotXlsxPackage, message);
}

QString quoted(const QString& s)
{
    return QStringLiteral("„") + s + QStringLiteral("“");
}

QString quoted(const char* s)
{
    // Outside text in a message is cut short; it may be anything.
    QString text = QString::fromUtf8(s, qsizetype(std::min<std::size_t>(std::strlen(s), 40)));
    return quoted(text);
}

const char* localName(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool isElement(const pugi::xml_node& node, const char* local)
{
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), local) == 0;
}

pugi::xml_node childElement(const pugi::xml_node& parent, const char* local)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (isElement(n, local))
            return n;
    return {};
}

QString dirOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

bool parseUnsigned(const char* s, std::uint64_t max, std::uint64_t& value)
{
    while (*s == ' ')
        ++s;
    const char* end = s + std::strlen(s);
    while (end > s && end[-1] == ' ')
        --end;
    auto [ptr, ec] = std::from_chars(s, end, value);
    return ec == std::errc() && ptr == end && value <= max;
}

std::string_view trimmed(const char* s)
{
    std::string_view v(s);
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!v.empty() && isSpace(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && isSpace(v.back()))
        v.remove_suffix(1);
    return v;
}

Package::Package(const QByteArray& bytes) : budget_(XlsxReader::maxTotalBytes)
{
    try {
        zip_ = std::make_unique<ZipArchive>(bytes);
    } catch (const ZipArchiveError&) {
        notXlsx();
    }
}

Package::~Package() = default;

bool Package::has(const QString& part) const
{
    return zip_->find(part.toUtf8()).has_value();
}

QByteArray Package::read(const QString& part, qint64 maxBytes)
{
    const auto index = zip_->find(part.toUtf8());
    if (!index)
        return {};
    QByteArray data;
    try {
        data = zip_->read(*index, std::min(maxBytes, budget_));
    } catch (const ZipArchiveError& e) {
        if (e.tooLarge())
            tooLarge(budget_ < maxBytes ? QStringLiteral("Sie enthält entpackt mehr als %1 MB.").arg(XlsxReader::maxTotalBytes >> 20)
                                        : QStringLiteral("Der Teil %1 ist entpackt größer als %2 MB.").arg(quoted(part)).arg(maxBytes >> 20));
        if (zip_->isEncrypted(*index))
            notXlsx(QStringLiteral("Ihr Inhalt ist verschlüsselt."));
        malformed(QStringLiteral("Der Teil %1 kann nicht entpackt werden. ").arg(quoted(part)) + e.text());
    }
    budget_ -= data.size();
    if (data.isNull())
        data = QByteArray("", 0);
    return data;
}

void parseWhole(pugi::xml_document& doc, QByteArray& data, const QString& part)
{
    if (!doc.load_buffer_inplace(data.data(), std::size_t(data.size()), xmlFlags, pugi::encoding_auto))
        malformed(QStringLiteral("Der Teil %1 ist kein gültiges XML.").arg(quoted(part)));
}

QHash<QString, Relationship> readRelationships(Package& package, const QString& part)
{
    QHash<QString, Relationship> rels;
    const QString relsPart = relsPathOf(part);
    QByteArray data = package.read(relsPart, XlsxReader::maxSmallPartBytes);
    if (data.isNull())
        return rels;
    pugi::xml_document doc;
    parseWhole(doc, data, relsPart);
    const QString baseDir = dirOf(part);
    for (pugi::xml_node n = doc.document_element().first_child(); n; n = n.next_sibling()) {
        if (!isElement(n, "Relationship"))
            continue;
        if (QLatin1String(n.attribute("TargetMode").value()) == QLatin1String("External"))
            continue;
        const QString id = QString::fromUtf8(n.attribute("Id").value());
        if (!rels.contains(id))
            rels.insert(id, {QString::fromUtf8(n.attribute("Type").value()),
                             resolveTarget(baseDir, QString::fromUtf8(n.attribute("Target").value()))});
    }
    return rels;
}

// The part of the first relationship whose type ends with "/" + kind (transitional and strict
// namespaces differ only before that).
QString targetOfType(const QHash<QString, Relationship>& rels, const QString& kind)
{
    const QString suffix = QLatin1Char('/') + kind;
    QString found;
    for (auto it = rels.begin(); it != rels.end(); ++it)
        if (it->type.endsWith(suffix) && (found.isEmpty() || it->target < found))
            found = it->target;
    return found;
}

void forEachItem(QByteArray& xml, const char* container, const char* item, const QString& part,
                 const std::function<void(const pugi::xml_node&)>& handle)
{
    if (xml.startsWith("\xFF\xFE") || xml.startsWith("\xFE\xFF")) {
        // The pieces are found by byte search, which needs UTF-8.
        QStringDecoder decoder(xml.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        xml = QString(decoder(xml.mid(2))).toUtf8();
    }
    const std::string_view text(xml.constData(), std::size_t(xml.size()));
    const auto nameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    };
    const auto endsName = [](char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };

    // Start tag of the container, with its namespace prefix if any.
    const std::size_t containerLength = std::strlen(container);
    std::string prefix;
    std::size_t pos = 0;
    for (;; ++pos) {
        pos = text.find(container, pos);
        if (pos == std::string_view::npos)
            return;
        if (pos == 0 || pos + containerLength >= text.size() || !endsName(text[pos + containerLength]))
            continue;
        if (text[pos - 1] == '<')
            break;
        if (text[pos - 1] != ':')
            continue;
        std::size_t lt = pos - 1;
        while (lt > 0 && nameChar(text[lt - 1]))
            --lt;
        if (lt > 0 && lt < pos - 1 && text[lt - 1] == '<') {
            prefix.assign(text.substr(lt, pos - lt));
            break;
        }
    }
    const std::size_t tagEnd = text.find('>', pos);
    if (tagEnd == std::string_view::npos)
        malformed(QStringLiteral("Der Teil %1 ist unvollständig.").arg(quoted(part)));
    if (text[tagEnd - 1] == '/')
        return;
    const std::size_t contentStart = tagEnd + 1;
    const std::string containerClose = "</" + prefix + container;
    const std::size_t contentEnd = text.find(containerClose, contentStart);
    if (contentEnd == std::string_view::npos)
        malformed(QStringLiteral("Der Teil %1 ist unvollständig.").arg(quoted(part)));

    const std::string itemClose = "</" + prefix + item;
    const auto nextPieceEnd = [&](std::size_t from) {
        if (contentEnd - from <= chunkBytes)
            return contentEnd;
        for (std::size_t p = from + chunkBytes;; ++p) {
            p = text.find(itemClose, p);
            if (p == std::string_view::npos || p >= contentEnd)
                return contentEnd;
            const std::size_t after = p + itemClose.size();
            if (after < contentEnd && endsName(text[after])) {
                const std::size_t gt = text.find('>', after);
                return (gt == std::string_view::npos || gt >= contentEnd) ? contentEnd : gt + 1;
            }
        }
    };

    char* data = xml.data();
    pugi::xml_document doc;
    for (std::size_t start = contentStart; start < contentEnd;) {
        const std::size_t end = nextPieceEnd(start);
        doc.reset();
        if (!doc.load_buffer_inplace(data + start, end - start, xmlFlags | pugi::parse_fragment, pugi::encoding_utf8))
            malformed(QStringLiteral("Der Teil %1 ist kein gültiges XML.").arg(quoted(part)));
        for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
            if (isElement(n, item))
                handle(n);
        start = end;
    }
}

} // namespace velun::xlsx
