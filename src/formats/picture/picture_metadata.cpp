#include "formats/picture/picture_metadata.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace velun {

namespace {

// The stretches of a file that stay, in order; neighbours are joined.
class Kept {
public:
    void add(qsizetype from, qsizetype to)
    {
        if (!spans_.empty() && spans_.back().second == from)
            spans_.back().second = to;
        else if (from < to)
            spans_.push_back({from, to});
    }

    qsizetype size() const
    {
        qsizetype sum = 0;
        for (const auto& [from, to] : spans_)
            sum += to - from;
        return sum;
    }

    // Moves the stretches together and gives back the memory behind them. Each stretch moves
    // towards the start, so it never overwrites one still to come.
    void applyTo(QByteArray& bytes) const
    {
        if (size() == bytes.size())
            return;
        char* data = bytes.data();
        qsizetype to = 0;
        for (const auto& [from, end] : spans_) {
            std::memmove(data + to, data + from, size_t(end - from));
            to += end - from;
        }
        bytes.truncate(to);
        bytes.squeeze();
    }

private:
    std::vector<std::pair<qsizetype, qsizetype>> spans_;
};

const uchar* at(const QByteArray& bytes, qsizetype pos)
{
    return reinterpret_cast<const uchar*>(bytes.constData()) + pos;
}

// What the image data of a PNG takes at most: its rows unpacked (each pass of an interlaced
// picture adds a filter byte and a part-filled byte to its rows) in deflate's stored blocks.
double pngDataBound(const uchar* header)
{
    const double width = qFromBigEndian<quint32>(header);
    const double height = qFromBigEndian<quint32>(header + 4);
    const int depth = header[8];
    int samples = 0;
    switch (header[9]) {
    case 0: samples = 1; break; // grey
    case 2: samples = 3; break; // RGB
    case 3: samples = 1; break; // palette
    case 4: samples = 2; break; // grey and alpha
    case 6: samples = 4; break; // RGBA
    default: return -1; // no bound: the reader refuses the picture
    }
    const double unpacked = height * (std::ceil(width * samples * depth / 8) + 1);
    return unpacked + unpacked / 1000 + 4 * height + 1024;
}

// A zlib stream unpacked whole, or nothing when it is broken, cut off or unpacks to more than
// `maxBytes`.
QByteArray inflated(const char* data, qsizetype size, qsizetype maxBytes)
{
    z_stream z {};
    if (size > maxBytes || inflateInit(&z) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(size);
    QByteArray out;
    char buffer[16384];
    bool whole = false;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        const qsizetype produced = qsizetype(sizeof buffer - z.avail_out);
        if (out.size() + produced > maxBytes)
            break;
        out.append(buffer, produced);
        if (rc == Z_STREAM_END) {
            whole = true;
            break;
        }
        if (z.avail_in == 0 && z.avail_out != 0)
            break; // cut off
    }
    inflateEnd(&z);
    return whole ? out : QByteArray();
}

QByteArray pngColourProfile(const QByteArray& png, qsizetype maxBytes)
{
    for (qsizetype pos = 8; png.size() - pos >= 12;) {
        const quint32 length = qFromBigEndian<quint32>(at(png, pos));
        if (length > quint32(png.size() - pos - 12))
            return {};
        const char* type = png.constData() + pos + 4;
        // The profile stands before the image data.
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            return {};
        if (std::memcmp(type, "iCCP", 4) == 0) {
            // A name of 1 to 79 letters, its end, the compression method (0: deflate), the data.
            const char* data = type + 4;
            const void* end = std::memchr(data, 0, std::min<size_t>(length, 80));
            if (!end)
                return {};
            const qsizetype nameLength = static_cast<const char*>(end) - data;
            if (nameLength == 0 || qsizetype(length) < nameLength + 2 || data[nameLength + 1] != 0)
                return {};
            return inflated(data + nameLength + 2, qsizetype(length) - nameLength - 2, maxBytes);
        }
        pos += 12 + qsizetype(length);
    }
    return {};
}

QByteArray jpegColourProfile(const QByteArray& jpeg, qsizetype maxBytes)
{
    static constexpr char tag[] = "ICC_PROFILE"; // with its end, 12 bytes
    std::map<int, QByteArray> parts;
    int count = 0;
    qsizetype total = 0;
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size()) {
        if (quint8(jpeg[pos]) != 0xFF)
            return {};
        const quint8 marker = quint8(jpeg[pos + 1]);
        if (marker == 0xFF) { // fill
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // the picture's data: the profile stands before it
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        const quint16 length = qFromBigEndian<quint16>(at(jpeg, pos + 2));
        if (length < 2 || length > jpeg.size() - pos - 2)
            return {};
        const char* data = jpeg.constData() + pos + 4;
        const qsizetype size = length - 2;
        if (marker == 0xE2 && size > 14 && std::memcmp(data, tag, 12) == 0) {
            // Its number among the parts, counted from 1, and how many there are.
            const int number = quint8(data[12]);
            const int of = quint8(data[13]);
            if (number == 0 || number > of || (count && of != count) || parts.count(number))
                return {};
            count = of;
            total += size - 14;
            if (total > maxBytes)
                return {};
            parts[number] = QByteArray(data + 14, size - 14);
        }
        pos += 2 + length;
    }
    if (count == 0 || int(parts.size()) != count)
        return {};
    QByteArray profile;
    profile.reserve(total);
    for (const auto& [number, part] : parts)
        profile += part;
    return profile;
}

QByteArray webpColourProfile(const QByteArray& webp, qsizetype maxBytes)
{
    const qsizetype end = std::min<qint64>(webp.size(), qint64(qFromLittleEndian<quint32>(at(webp, 4))) + 8);
    for (qsizetype pos = 12; end - pos >= 8;) {
        const quint32 length = qFromLittleEndian<quint32>(at(webp, pos + 4));
        if (length > quint32(end - pos - 8))
            return {};
        if (std::memcmp(webp.constData() + pos, "ICCP", 4) == 0)
            return qsizetype(length) <= maxBytes ? webp.mid(pos + 8, length) : QByteArray();
        pos += 8 + qsizetype(length) + (length & 1);
    }
    return {};
}

} // namespace

QByteArray colourProfile(const QByteArray& picture, qsizetype maxBytes)
{
    if (picture.size() >= 8 + 25 && std::memcmp(picture.constData(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return pngColourProfile(picture, maxBytes);
    if (picture.size() >= 4 && quint8(picture[0]) == 0xFF && quint8(picture[1]) == 0xD8)
        return jpegColourProfile(picture, maxBytes);
    if (picture.size() >= 20 && std::memcmp(picture.constData(), "RIFF", 4) == 0
        && std::memcmp(picture.constData() + 8, "WEBP", 4) == 0)
        return webpColourProfile(picture, maxBytes);
    return {};
}

bool dropPngMetadata(QByteArray& png, qsizetype allowance)
{
    static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    if (png.size() < 8 + 25 || std::memcmp(png.constData(), signature, 8) != 0
        || std::memcmp(png.constData() + 12, "IHDR", 4) != 0 || qFromBigEndian<quint32>(at(png, 8)) != 13)
        return false;
    const double dataBound = pngDataBound(at(png, 16));
    Kept kept;
    kept.add(0, 8);
    double imageData = 0;
    qsizetype pos = 8;
    for (;;) {
        const quint32 length = png.size() - pos < 12 ? 0 : qFromBigEndian<quint32>(at(png, pos));
        if (png.size() - pos < 12 || length > quint32(png.size() - pos - 12)) {
            kept.add(pos, png.size());
            break;
        }
        const char* type = png.constData() + pos + 4;
        const qsizetype end = pos + 12 + qsizetype(length);
        // Bit 5 of the first letter marks a chunk a reader may skip.
        if (!(type[0] & 0x20) || std::memcmp(type, "tRNS", 4) == 0)
            kept.add(pos, end);
        if (std::memcmp(type, "IDAT", 4) == 0)
            imageData += length;
        pos = end;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
    }
    if (png.size() - kept.size() <= allowance && (dataBound < 0 || imageData <= dataBound))
        return false;
    kept.applyTo(png);
    return true;
}

void dropJpegMetadata(QByteArray& jpeg)
{
    if (jpeg.size() < 4 || quint8(jpeg[0]) != 0xFF || quint8(jpeg[1]) != 0xD8)
        return;
    const auto nextFF = [&jpeg](qsizetype from) -> qsizetype {
        const void* ff = std::memchr(jpeg.constData() + from, 0xFF, size_t(jpeg.size() - from));
        return ff ? static_cast<const char*>(ff) - jpeg.constData() : -1;
    };
    Kept kept;
    kept.add(0, 2);
    bool exifKept = false;
    qsizetype pos = 2;
    // Walks segment by segment; where they break off, the rest is kept as it is.
    while (pos < jpeg.size()) {
        // Bytes between segments, which a reader skips as well.
        pos = nextFF(pos);
        if (pos < 0) {
            pos = jpeg.size();
            break;
        }
        // Fill bytes may stand before a marker.
        qsizetype markerPos = pos;
        while (markerPos + 1 < jpeg.size() && quint8(jpeg[markerPos + 1]) == 0xFF)
            ++markerPos;
        const quint8 marker = markerPos + 1 < jpeg.size() ? quint8(jpeg[markerPos + 1]) : 0;
        if (marker == 0xD9) { // the end: what follows it is no part of the picture
            kept.add(pos, markerPos + 2);
            pos = jpeg.size();
            break;
        }
        qsizetype end = markerPos + 2;
        if (marker != 0x01 && (marker < 0xD0 || marker > 0xD7)) { // all but the markers without a segment
            const quint16 length = jpeg.size() - end < 2 ? 0 : qFromBigEndian<quint16>(at(jpeg, end));
            if (length < 2 || length > jpeg.size() - end)
                break;
            end += length;
        }
        bool keep = true;
        if (marker == 0xFE || (marker >= 0xE2 && marker <= 0xEF && marker != 0xEE))
            keep = false; // a comment, or an application's segment but Adobe's
        else if (marker == 0xE1) {
            keep = !exifKept && end - markerPos - 4 >= 6
                && std::memcmp(jpeg.constData() + markerPos + 4, "Exif\0\0", 6) == 0;
            exifKept = exifKept || keep;
        }
        if (keep)
            kept.add(pos, end);
        pos = end;
        // Coded data follows a scan's header and each restart marker in it, up to the next
        // marker: a 0xFF in it is followed by a stuffed zero.
        if (marker == 0xDA || (marker >= 0xD0 && marker <= 0xD7)) {
            qsizetype next = nextFF(pos);
            while (next >= 0 && next + 1 < jpeg.size() && quint8(jpeg[next + 1]) == 0x00)
                next = nextFF(next + 2);
            if (next < 0 || next + 1 >= jpeg.size())
                break;
            kept.add(pos, next);
            pos = next;
        }
    }
    kept.add(pos, jpeg.size());
    kept.applyTo(jpeg);
}

void dropWebpMetadata(QByteArray& webp)
{
    if (webp.size() < 20 || std::memcmp(webp.constData(), "RIFF", 4) != 0
        || std::memcmp(webp.constData() + 8, "WEBP", 4) != 0)
        return;
    const quint32 riffSize = qFromLittleEndian<quint32>(at(webp, 4));
    const qsizetype end = std::min<qint64>(webp.size(), qint64(riffSize) + 8);
    Kept kept;
    kept.add(0, 12);
    qsizetype pos = 12;
    qsizetype flags = -1; // where the extended header keeps its flags
    while (pos < end) {
        const quint32 length = end - pos < 8 ? 0 : qFromLittleEndian<quint32>(at(webp, pos + 4));
        if (end - pos < 8 || length > quint32(end - pos - 8))
            break;
        const char* type = webp.constData() + pos;
        const qsizetype next = std::min<qsizetype>(end, pos + 8 + qsizetype(length) + (length & 1));
        if (std::memcmp(type, "VP8X", 4) == 0 && length >= 10)
            flags = pos + 8;
        for (const char* frame : {"VP8X", "VP8 ", "VP8L", "ALPH", "ANIM", "ANMF"})
            if (std::memcmp(type, frame, 4) == 0)
                kept.add(pos, next);
        pos = next;
    }
    kept.add(pos, end);
    const qsizetype dropped = webp.size() - kept.size();
    if (dropped == 0)
        return;
    if (flags >= 0)
        webp[flags] = char(quint8(webp[flags]) & ~(0x20 | 0x08 | 0x04)); // profile, EXIF, XMP
    kept.applyTo(webp);
    // What followed the RIFF data was dropped too, but never counted in its size.
    const qint64 riffDropped = end - webp.size();
    qToLittleEndian<quint32>(quint32(std::max<qint64>(4, qint64(riffSize) - riffDropped)), webp.data() + 4);
}

} // namespace velun
