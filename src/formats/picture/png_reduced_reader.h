#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

namespace velun {

// A picture made smaller while it was decoded.
struct ReducedPicture {
    int width = 0;
    int height = 0;
    // Premultiplied ARGB, one 32-bit word per pixel (0xAARRGGBB), row after row without gaps.
    std::vector<quint32> pixels;
    bool hasAlpha = false; // the PNG has an alpha channel or a transparent colour
    bool gray = false;
};

// Decodes a PNG of any kind (16 bits a channel, palette, interlaced) with every `factor` ×
// `factor` block of pixels averaged into one, row by row: the picture is never held at its
// full size, so a 50-megapixel scan with 16 bits a channel takes a few megabytes, not 400.
// The last blocks of a row or column are those pixels that are left. None when the data ends
// early or is corrupt (a failed checksum of an image chunk included).
std::optional<ReducedPicture> readPngReduced(const QByteArray& png, int factor);

} // namespace velun
