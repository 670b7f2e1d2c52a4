/*
 * Decodes a JPEG in memory to raw ink bytes with libjpeg. The header is read first, so that other
 * colour spaces and oversized pictures are turned away before the pixel buffer is allocated. Rows
 * are then decoded straight into the result, while a libjpeg error jumps back to the cleanup
 * branch.
 */
#include "formats/picture/cmyk_jpeg_reader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>

namespace velun {

namespace {

// libjpeg leaves readCmykJpeg by longjmp on an error: nothing with a destructor is made between.
struct JpegErrors {
    jpeg_error_mgr manager; // first, so that libjpeg's pointer to it is one to the whole
    std::jmp_buf jump;
};

[[noreturn]] void onJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void quiet(j_common_ptr, int) { }

} // namespace

std::optional<CmykPicture> readCmykJpeg(const QByteArray& jpeg, int longestSide)
{
    CmykPicture picture;
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onJpegError;
    errors.manager.emit_message = quiet;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // Its own bound, as the signature's: 64 megapixels.
    if ((info.jpeg_color_space != JCS_CMYK && info.jpeg_color_space != JCS_YCCK)
        || std::uint64_t(info.image_width) * info.image_height > 64'000'000) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    // libjpeg converts YCCK to CMYK, so both give the four bytes a pixel that the stride counts
    // on.
    info.out_color_space = JCS_CMYK;
    const unsigned longer = std::max(info.image_width, info.image_height);
    unsigned denom = 1;
    // For a longer side of 4000 and longestSide 900, a half (2000) and a quarter (1000) reach 900
    // but an eighth (500) does not: denom ends at 4. A longestSide below 1 counts as 1.
    while (denom < 8 && longer / (denom * 2) >= unsigned(std::max(longestSide, 1)))
        denom *= 2;
    info.scale_num = 1;
    info.scale_denom = denom;
    jpeg_start_decompress(&info);
    picture.width = int(info.output_width);
    picture.height = int(info.output_height);
    picture.inverted = info.saw_Adobe_marker;
    const std::size_t stride = std::size_t(info.output_width) * 4;
    picture.pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, which places the next row and ends the
        // loop.
        JSAMPROW row = picture.pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return picture;
}

} // namespace velun
