#include "formats/picture/picture_check.h"

#include <QtEndian>

#include <csetjmp>
#include <cstdlib>
#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>
#include <jerror.h>

namespace velun {

namespace {

// libjpeg leaves jpegIsWhole by longjmp on an error: it holds nothing with a destructor.
struct JpegErrors {
    jpeg_error_mgr manager; // first, so that libjpeg's pointer to it is one to the whole
    std::jmp_buf jump;
    bool damaged;
};

[[noreturn]] void onJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void onJpegMessage(j_common_ptr info, int level)
{
    if (level != -1)
        return;
    // Missing or corrupt pixel data; a note about an unknown marker or bytes between segments is
    // no damage to the picture.
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
        reinterpret_cast<JpegErrors*>(info->err)->damaged = true;
        break;
    default:
        break;
    }
}

bool jpegIsWhole(const QByteArray& bytes)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onJpegError;
    errors.manager.emit_message = onJpegMessage;
    errors.damaged = false;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // A progressive picture keeps all its coefficients; a 64-megapixel CMYK one needs 512 MB.
    info.mem->max_memory_to_use = 640L * 1024 * 1024;
    jpeg_mem_src(
        &info, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    info.do_fancy_upsampling = FALSE;
    if (info.jpeg_color_space == JCS_YCbCr)
        info.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    // Reads on to the end marker: a cut-off file lacks it.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return !errors.damaged;
}

// The sub-blocks of a GIF's extension or picture data, ending with an empty one; the position
// after it, or -1 when the data ends first.
qsizetype afterSubBlocks(const QByteArray& bytes, qsizetype pos)
{
    while (pos < bytes.size()) {
        const int length = quint8(bytes[pos++]);
        if (length == 0)
            return pos;
        pos += length;
    }
    return -1;
}

qsizetype colourTableBytes(quint8 flags)
{
    return flags & 0x80 ? 3 << ((flags & 7) + 1) : 0;
}

// Qt shows the first picture of a GIF; it must end within the data.
bool gifIsWhole(const QByteArray& bytes)
{
    if (bytes.size() < 13)
        return false;
    qsizetype pos = 13 + colourTableBytes(quint8(bytes[10]));
    while (pos >= 0 && pos < bytes.size()) {
        switch (quint8(bytes[pos])) {
        case 0x21: // extension: label, then sub-blocks
            pos = afterSubBlocks(bytes, pos + 2);
            break;
        case 0x2C: // picture: descriptor, colour table, code size, then sub-blocks
            if (pos + 10 > bytes.size())
                return false;
            return afterSubBlocks(bytes, pos + 10 + colourTableBytes(quint8(bytes[pos + 9])) + 1) >= 0;
        default: // the trailer before any picture, or no block at all
            return false;
        }
    }
    return false;
}

// The rows of an uncompressed BMP must all be there; a compressed one is left to its reader.
bool bmpIsWhole(const QByteArray& bytes)
{
    if (bytes.size() < 26)
        return false;
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 offset = qFromLittleEndian<quint32>(b + 10);
    const quint32 headerSize = qFromLittleEndian<quint32>(b + 14);
    qint64 width, height;
    int bits;
    if (headerSize == 12) { // the old OS/2 header
        width = qFromLittleEndian<quint16>(b + 18);
        height = qFromLittleEndian<quint16>(b + 20);
        bits = qFromLittleEndian<quint16>(b + 24);
    } else {
        if (bytes.size() < 34)
            return false;
        width = qFromLittleEndian<qint32>(b + 18);
        height = qFromLittleEndian<qint32>(b + 22);
        bits = qFromLittleEndian<quint16>(b + 28);
        const quint32 compression = qFromLittleEndian<quint32>(b + 30);
        if (compression != 0 && compression != 3 && compression != 6) // RGB, bit fields, alpha bit fields
            return true;
    }
    const qint64 rowBytes = (std::abs(width) * bits + 31) / 32 * 4;
    const qint64 room = bytes.size() - offset;
    return room >= 0 && (rowBytes == 0 || std::abs(height) <= room / rowBytes);
}

} // namespace

bool pictureDataIsWhole(const QByteArray& bytes, const QByteArray& format)
{
    if (format == "jpeg")
        return jpegIsWhole(bytes);
    if (format == "gif")
        return gifIsWhole(bytes);
    if (format == "bmp")
        return bmpIsWhole(bytes);
    return true;
}

} // namespace velun
