#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

namespace velun {

// The pixels of a CMYK JPEG as stored, four bytes a pixel (C, M, Y, K), row after row.
struct CmykPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    bool inverted = false; // written by Adobe's rule: 255 is no ink
};

// Decodes a JPEG in CMYK (or YCCK) to its ink values, which a colour profile turns into what they
// look like (Qt's reader mixes them into RGB by a rule of thumb, past recovery). Decoded at a
// half, a quarter or an eighth of its size where its longer side stays at least `longestSide`.
// None when the JPEG holds no CMYK, has more than 64 megapixels or its data is corrupt.
std::optional<CmykPicture> readCmykJpeg(const QByteArray& jpeg, int longestSide);

} // namespace velun
