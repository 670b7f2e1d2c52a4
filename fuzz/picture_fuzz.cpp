// Fuzzes a chosen picture's bytes as the signature reads them: the colour profile read from a PNG,
// JPEG or WebP and the transform into sRGB made of it, the metadata dropped from a PNG or JPEG, the
// check for cut-off or corrupt data of JPEG, GIF and BMP, the CMYK JPEG reader, and the PNG reader
// that reduces while it decodes, with the size bounded from the header first and the reduction
// the signature asks for.
#include "formats/picture/cmyk_jpeg_reader.h"
#include "formats/picture/picture_check.h"
#include "formats/picture/picture_metadata.h"
#include "formats/picture/png_reduced_reader.h"
#include "formats/picture/srgb_transform.h"

#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace velun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    // Dropping keeps the start and never grows the data; a second pass finds nothing more.
    const auto drops = {+[](QByteArray& b) { dropPngMetadata(b); }, +[](QByteArray& b) { dropJpegMetadata(b); },
        +[](QByteArray& b) { dropWebpMetadata(b); }};
    for (const auto drop : drops) {
        QByteArray kept = bytes;
        drop(kept);
        if (kept.size() > bytes.size() || (size >= 2 && kept.left(2) != bytes.left(2)))
            std::abort();
        QByteArray again = kept;
        drop(again);
        if (again != kept)
            std::abort();
    }
    // A profile is read whole within its bound, or not at all; of any kind, it makes a transform
    // or none.
    const QByteArray profile = colourProfile(bytes, 64 * 1024);
    if (profile.size() > 64 * 1024)
        std::abort();
    for (const auto input : {SrgbTransform::Input::Argb, SrgbTransform::Input::Gray, SrgbTransform::Input::Cmyk}) {
        if (const auto transform = SrgbTransform::make(profile, input)) {
            const unsigned char in[8] = {0, 64, 128, 255, 255, 128, 64, 0};
            quint32 out[2] = {};
            transform->convert(in, out, 2);
        }
    }
    if (const auto cmyk = readCmykJpeg(bytes, 1200)) {
        if (cmyk->pixels.size() != size_t(cmyk->width) * size_t(cmyk->height) * 4)
            std::abort();
    }
    for (const char* format : {"jpeg", "gif", "bmp", "png"})
        pictureDataIsWhole(bytes, format);
    if (size < 24 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0)
        return 0;
    const quint32 width = qFromBigEndian<quint32>(data + 16);
    const quint32 height = qFromBigEndian<quint32>(data + 20);
    if (width == 0 || height == 0 || quint64(width) * height > 64'000'000)
        return 0;
    const int factor = int(std::max<quint32>(1, std::max(width, height) / 1200));
    if (const auto reduced = readPngReduced(bytes, factor)) {
        // As many blocks as the factor leaves, each a premultiplied colour.
        if (reduced->width != int((width + factor - 1) / factor)
            || reduced->height != int((height + factor - 1) / factor)
            || reduced->pixels.size() != size_t(reduced->width) * reduced->height)
            std::abort();
        for (quint32 p : reduced->pixels)
            if (((p >> 16) & 0xff) > p >> 24 || ((p >> 8) & 0xff) > p >> 24 || (p & 0xff) > p >> 24)
                std::abort();
    }
    return 0;
}
