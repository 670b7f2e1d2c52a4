#include "formats/picture/png_reduced_reader.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace velun {

namespace {

// libpng leaves the functions below by longjmp on bad data: they hold nothing with a destructor.

struct Source {
    const png_byte* data;
    size_t size;
    size_t pos;
};

void readFromSource(png_structp png, png_bytep out, size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->size - source->pos)
        png_error(png, "data ends early");
    std::memcpy(out, source->data + source->pos, length);
    source->pos += length;
}

[[noreturn]] void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// A damaged ancillary chunk (a comment, a colour profile) is skipped: the pixels are sound.
void onWarning(png_structp, png_const_charp) {}

struct Header {
    png_uint_32 width;
    png_uint_32 height;
    bool interlaced;
    bool hasAlpha;
    bool gray;
};

bool readHeader(png_structp png, png_infop info, Header& header)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    const int colour = png_get_color_type(png, info);
    header.width = png_get_image_width(png, info);
    header.height = png_get_image_height(png, info);
    header.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    header.hasAlpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    header.gray = !(colour & PNG_COLOR_MASK_COLOR);
    // Whatever the kind, the rows come as RGBA with 8 bits a channel. Interlaced rows come pass
    // by pass as they are stored: each pixel is added where it belongs, no whole picture is built.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == size_t(header.width) * 4;
}

struct Reduction {
    png_uint_32 width;
    png_uint_32 height;
    png_uint_32 factor;
    png_uint_32 outWidth;
    png_bytep row; // one row of RGBA
    quint32* sums; // premultiplied R, G, B and A of each block: one row of blocks, or all when interlaced
    quint32* out;
};

void addRow(const Reduction& r, quint32* sums, png_uint_32 count, int pass)
{
    for (png_uint_32 i = 0; i < count; ++i) {
        const png_const_bytep p = r.row + size_t(i) * 4;
        const png_uint_32 x = pass < 0 ? i : PNG_COL_FROM_PASS_COL(i, pass);
        quint32* s = sums + size_t(x / r.factor) * 4;
        const quint32 a = p[3];
        s[0] += (p[0] * a + 127) / 255;
        s[1] += (p[1] * a + 127) / 255;
        s[2] += (p[2] * a + 127) / 255;
        s[3] += a;
    }
}

void finishBlockRow(const Reduction& r, png_uint_32 blockRow, const quint32* sums)
{
    const png_uint_32 rows = std::min(r.factor, r.height - blockRow * r.factor);
    quint32* out = r.out + size_t(blockRow) * r.outWidth;
    for (png_uint_32 bx = 0; bx < r.outWidth; ++bx) {
        const quint32 n = rows * std::min(r.factor, r.width - bx * r.factor);
        const quint32* s = sums + size_t(bx) * 4;
        const auto mean = [n](quint32 sum) { return (sum + n / 2) / n; };
        out[bx] = mean(s[3]) << 24 | mean(s[0]) << 16 | mean(s[1]) << 8 | mean(s[2]);
    }
}

bool readRows(png_structp png, const Reduction& r, bool interlaced)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const size_t blockRowSums = size_t(r.outWidth) * 4;
    if (!interlaced) {
        for (png_uint_32 y = 0; y < r.height; ++y) {
            png_read_row(png, r.row, nullptr);
            addRow(r, r.sums, r.width, -1);
            if ((y + 1) % r.factor == 0 || y + 1 == r.height) {
                finishBlockRow(r, y / r.factor, r.sums);
                std::memset(r.sums, 0, blockRowSums * sizeof(quint32));
            }
        }
    } else {
        for (int pass = 0; pass < 7; ++pass) {
            const png_uint_32 cols = PNG_PASS_COLS(r.width, pass);
            const png_uint_32 rows = PNG_PASS_ROWS(r.height, pass);
            if (cols == 0 || rows == 0)
                continue; // libpng skips an empty pass too
            for (png_uint_32 j = 0; j < rows; ++j) {
                png_read_row(png, r.row, nullptr);
                addRow(r, r.sums + size_t(PNG_ROW_FROM_PASS_ROW(j, pass) / r.factor) * blockRowSums, cols, pass);
            }
        }
        for (png_uint_32 by = 0; by * r.factor < r.height; ++by)
            finishBlockRow(r, by, r.sums + size_t(by) * blockRowSums);
    }
    // Up to the end: a PNG cut off after its pixels is no more whole than one cut off before.
    png_read_end(png, nullptr);
    return true;
}

} // namespace

std::optional<ReducedPicture> readPngReduced(const QByteArray& bytes, int factor)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    struct Release {
        png_structp& png;
        png_infop& info;
        ~Release() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    } release {png, info};
    if (!info)
        return std::nullopt;
    Source source {reinterpret_cast<const png_byte*>(bytes.constData()), size_t(bytes.size()), 0};
    png_set_read_fn(png, &source, readFromSource);
    Header header {};
    if (!readHeader(png, info, header))
        return std::nullopt;

    // A block's sums stay within 32 bits: 4096² pixels of 255.
    const png_uint_32 k = png_uint_32(std::clamp(factor, 1, 4096));
    ReducedPicture picture;
    picture.width = int((header.width + k - 1) / k);
    picture.height = int((header.height + k - 1) / k);
    picture.hasAlpha = header.hasAlpha;
    picture.gray = header.gray;
    picture.pixels.resize(size_t(picture.width) * picture.height);
    std::vector<png_byte> row(size_t(header.width) * 4);
    std::vector<quint32> sums(size_t(picture.width) * 4 * (header.interlaced ? picture.height : 1));
    const Reduction reduction {header.width, header.height, k, png_uint_32(picture.width), row.data(), sums.data(),
                               picture.pixels.data()};
    if (!readRows(png, reduction, header.interlaced))
        return std::nullopt;
    return picture;
}

} // namespace velun
