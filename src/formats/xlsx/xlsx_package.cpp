#include "formats/xlsx/xlsx_package.h"

#include "formats/xlsx/xlsx_reader.h"
#include "formats/zip/zip_archive.h"

#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <optional>
#include <cstring>
#include <string>
#include <string_view>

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

Package::Package(const QByteArray& bytes, qint64 chunkBytes)
    : budget_(XlsxReader::unpackBudget(bytes.size()))
    , fileBytes_(bytes.size())
    , chunkBytes_(chunkBytes)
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

void Package::failedRead(const ZipArchiveError& e, const QString& part, qint64 maxBytes, qint64 index) const
{
    if (e.tooLarge())
        tooLarge(budget_ < maxBytes ? XlsxReader::unpackBoundText(fileBytes_)
                                    : QStringLiteral("Der Teil %1 ist entpackt größer als %2 MB.").arg(quoted(part)).arg(maxBytes >> 20));
    if (zip_->isEncrypted(index))
        notXlsx(QStringLiteral("Ihr Inhalt ist verschlüsselt."));
    malformed(QStringLiteral("Der Teil %1 kann nicht entpackt werden. ").arg(quoted(part)) + e.text());
}

qint64 Package::expectedSize(const QString& part, qint64 maxBytes) const
{
    const auto index = zip_->find(part.toUtf8());
    const qint64 declared = index ? zip_->declaredSize(*index) : -1;
    return std::clamp<qint64>(declared, 0, std::min(maxBytes, budget_));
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
        failedRead(e, part, maxBytes, *index);
    }
    budget_ -= data.size();
    if (data.isNull())
        data = QByteArray("", 0);
    return data;
}

bool Package::stream(const QString& part, qint64 maxBytes, const std::function<void(const char*, qint64)>& take)
{
    const auto index = zip_->find(part.toUtf8());
    if (!index)
        return false;
    qint64 used = 0;
    try {
        zip_->readInChunks(*index, std::min(maxBytes, budget_), [&](const char* data, qint64 size) {
            used += size;
            take(data, size);
        }, chunkBytes_);
    } catch (const ZipArchiveError& e) {
        failedRead(e, part, maxBytes, *index);
    }
    budget_ -= used;
    return true;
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

namespace {

bool nameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

bool endsName(char c)
{
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A text that refers to NUL ("&#0;", as some writers put it) would end at it: the parser
// keeps its texts NUL-terminated. When `piece` holds such a reference, `out` becomes the
// piece with each one written as Excel's own escape "_x0000_", which the cell texts decode.
bool withNulReferences(std::string_view piece, std::string& out)
{
    std::size_t at = piece.find("&#");
    if (at == std::string_view::npos)
        return false;
    bool found = false;
    std::size_t copied = 0;
    for (; at != std::string_view::npos; at = piece.find("&#", at + 2)) {
        std::size_t i = at + 2;
        const bool hex = i < piece.size() && (piece[i] == 'x' || piece[i] == 'X');
        if (hex)
            ++i;
        const std::size_t digits = i;
        while (i < piece.size() && piece[i] == '0')
            ++i;
        if (i == digits || i >= piece.size() || piece[i] != ';')
            continue;
        if (!found) {
            out.clear();
            found = true;
        }
        out.append(piece.substr(copied, at - copied));
        out.append("_x0000_");
        copied = i + 1;
    }
    if (found)
        out.append(piece.substr(copied));
    return found;
}

// Finds the items of a part as its bytes arrive: a window holds what is not parsed yet, and
// every piece of about chunkBytes that ends after an item's end tag is parsed and handed on.
class ItemWalker {
public:
    ItemWalker(const char* container, const char* item, const QString& part,
               const std::function<void(const pugi::xml_node&)>& handle)
        : container_(container), item_(item), part_(part), handle_(handle)
    {
    }

    void feed(const char* data, std::size_t size)
    {
        if (state_ == State::Done)
            return; // the rest is still read, so its checks (bound, checksum) apply as before
        if (!started_) {
            head_.append(data, size);
            if (head_.size() < 2)
                return;
            started_ = true;
            if (head_.starts_with("\xFF\xFE") || head_.starts_with("\xFE\xFF")) {
                // The pieces are found by byte search, which needs UTF-8.
                utf16_.emplace(head_.starts_with("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
                head_.erase(0, 2);
            }
            std::string first;
            first.swap(head_);
            append(first.data(), first.size());
        } else {
            append(data, size);
        }
        walk(false);
    }

    void finish()
    {
        if (!started_) {
            started_ = true;
            std::string first;
            first.swap(head_);
            append(first.data(), first.size());
        }
        walk(true);
    }

private:
    enum class State { BeforeContainer, InContent, Done };
    static constexpr std::size_t npos = std::string::npos;

    void append(const char* data, std::size_t size)
    {
        if (utf16_) {
            const QString text = (*utf16_)(QByteArrayView(data, qsizetype(size)));
            const QByteArray utf8 = text.toUtf8();
            buf_.append(utf8.constData(), std::size_t(utf8.size()));
        } else {
            buf_.append(data, size);
        }
    }

    [[noreturn]] void incomplete() const
    {
        malformed(QStringLiteral("Der Teil %1 ist unvollständig.").arg(quoted(part_)));
    }

    void walk(bool atEnd)
    {
        while (state_ != State::Done) {
            if (state_ == State::BeforeContainer ? !findContainer(atEnd) : !nextPiece(atEnd))
                return;
        }
        buf_.clear();
    }

    // The start tag of the container, with its namespace prefix if any. False when more bytes
    // are needed.
    bool findContainer(bool atEnd)
    {
        const std::size_t length = std::strlen(container_);
        std::size_t pos = scan_;
        for (;; ++pos) {
            pos = buf_.find(container_, pos);
            if (pos == npos || (pos + length >= buf_.size() && !atEnd)) {
                if (atEnd) {
                    state_ = State::Done; // no container: no items
                    return true;
                }
                // Keep what a later match may still need: its "<", its prefix and the byte
                // before it.
                const std::size_t lastLt = buf_.rfind('<');
                const std::size_t tail = buf_.size() >= length ? buf_.size() - length : 0;
                const std::size_t limit = pos == npos ? tail : (pos > 0 ? pos - 1 : 0);
                const std::size_t keep = std::min(lastLt == npos ? limit : lastLt, limit);
                drop(keep);
                scan_ = (pos == npos ? tail : pos) - keep;
                return false;
            }
            if (dropped_ + pos == 0 || pos + length >= buf_.size() || !endsName(buf_[pos + length]))
                continue;
            if (pos > 0 && buf_[pos - 1] == '<')
                break;
            if (pos == 0 || buf_[pos - 1] != ':')
                continue;
            std::size_t lt = pos - 1;
            while (lt > 0 && nameChar(buf_[lt - 1]))
                --lt;
            if (lt > 0 && lt < pos - 1 && buf_[lt - 1] == '<') {
                prefix_.assign(buf_, lt, pos - lt);
                break;
            }
        }
        const std::size_t tagEnd = buf_.find('>', pos);
        if (tagEnd == npos) {
            if (atEnd)
                incomplete();
            // Wait for the end of the start tag; the search begins at the match again.
            const std::size_t keep = pos >= prefix_.size() + 1 ? pos - prefix_.size() - 1 : 0;
            drop(keep);
            scan_ = pos - keep;
            prefix_.clear();
            return false;
        }
        if (buf_[tagEnd - 1] == '/') {
            state_ = State::Done;
            return true;
        }
        containerClose_ = "</" + prefix_ + container_;
        itemClose_ = "</" + prefix_ + item_;
        drop(tagEnd + 1);
        scan_ = 0;
        state_ = State::InContent;
        return true;
    }

    // Parses the next piece of the content. False when more bytes are needed.
    bool nextPiece(bool atEnd)
    {
        if (contentEnd_ == npos) {
            const std::size_t found = buf_.find(containerClose_, scan_);
            if (found != npos)
                contentEnd_ = found;
            else
                scan_ = buf_.size() >= containerClose_.size() ? buf_.size() - containerClose_.size() + 1 : 0;
        }
        if (contentEnd_ == npos && atEnd)
            incomplete();
        if (contentEnd_ == 0) {
            state_ = State::Done;
            return true;
        }
        const std::size_t end = pieceEnd();
        if (end == npos)
            return false;
        parse(end);
        drop(end);
        itemScan_ = 0;
        if (contentEnd_ != npos) {
            contentEnd_ -= end;
            if (contentEnd_ == 0)
                state_ = State::Done;
        }
        scan_ = contentEnd_ == npos ? (scan_ >= end ? scan_ - end : 0) : 0;
        return true;
    }

    // Where the piece from the window's start ends: after the first item end tag at least
    // chunkBytes in, or at the container's end. npos when more bytes are needed.
    std::size_t pieceEnd()
    {
        const std::size_t contentEnd = contentEnd_;
        if (contentEnd != npos && contentEnd <= chunkBytes)
            return contentEnd;
        if (contentEnd == npos && buf_.size() <= chunkBytes)
            return npos;
        // While the container's end is not seen, a search that ran out of bytes goes on where
        // it stopped, so a window without an item end is not searched again and again.
        for (std::size_t p = std::max(chunkBytes, itemScan_);; ++p) {
            p = buf_.find(itemClose_, p);
            if (p == npos || (contentEnd != npos && p >= contentEnd)) {
                itemScan_ = buf_.size() >= itemClose_.size() ? buf_.size() - itemClose_.size() + 1 : 0;
                return contentEnd;
            }
            const std::size_t after = p + itemClose_.size();
            if (after >= buf_.size()) {
                itemScan_ = p;
                return contentEnd;
            }
            if ((contentEnd == npos || after < contentEnd) && endsName(buf_[after])) {
                const std::size_t gt = buf_.find('>', after);
                if (gt == npos || (contentEnd != npos && gt >= contentEnd)) {
                    itemScan_ = p;
                    return contentEnd;
                }
                return gt + 1;
            }
        }
    }

    void parse(std::size_t end)
    {
        doc_.reset();
        char* piece = buf_.data();
        if (withNulReferences(std::string_view(buf_.data(), end), nulFree_)) {
            piece = nulFree_.data();
            end = nulFree_.size();
        }
        if (!doc_.load_buffer_inplace(piece, end, xmlFlags | pugi::parse_fragment, pugi::encoding_utf8))
            malformed(QStringLiteral("Der Teil %1 ist kein gültiges XML.").arg(quoted(part_)));
        for (pugi::xml_node n = doc_.first_child(); n; n = n.next_sibling())
            if (isElement(n, item_))
                handle_(n);
        doc_.reset();
    }

    void drop(std::size_t count)
    {
        buf_.erase(0, count);
        dropped_ += count;
    }

    const char* container_;
    const char* item_;
    const QString& part_;
    const std::function<void(const pugi::xml_node&)>& handle_;
    State state_ = State::BeforeContainer;
    bool started_ = false;
    std::string head_; // the first bytes, until the byte-order mark can be told
    std::optional<QStringDecoder> utf16_;
    std::string buf_;          // bytes not handed on yet, UTF-8
    std::size_t dropped_ = 0;  // bytes before buf_
    std::size_t scan_ = 0;     // where the next search in buf_ begins
    std::size_t contentEnd_ = npos; // the container's end tag in buf_, once seen
    std::size_t itemScan_ = 0;      // where the search for an item end goes on
    std::string prefix_;
    std::string containerClose_;
    std::string itemClose_;
    pugi::xml_document doc_;
    std::string nulFree_; // a piece whose references to NUL are rewritten
};

} // namespace

bool forEachItem(Package& package, const QString& part, qint64 maxBytes, const char* container, const char* item,
                 const std::function<void(const pugi::xml_node&)>& handle)
{
    ItemWalker walker(container, item, part, handle);
    if (!package.stream(part, maxBytes, [&](const char* data, qint64 size) { walker.feed(data, std::size_t(size)); }))
        return false;
    walker.finish();
    return true;
}

} // namespace velun::xlsx
