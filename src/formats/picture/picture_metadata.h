#pragma once

#include <QByteArray>

namespace velun {

// Whether a PNG carries more than its pixels need: more than `allowance` bytes beside them, or
// image data longer than its pixels unpacked. If so, what it carries beside its pixels is
// dropped, in place: every ancillary chunk but the transparency (tRNS), so text (tEXt, zTXt,
// iTXt), colour profile and hints (iCCP, sRGB, gAMA, cHRM), EXIF, resolution, animation frames
// and unknown ones, and whatever follows the end chunk. The critical chunks stay, unknown ones
// too, so that a reader still refuses what it cannot draw. Data that is no PNG is left as it
// is; from where its chunks break off, a PNG is kept as it is, for a reader to refuse.
bool dropPngMetadata(QByteArray& png, qsizetype allowance = 0);

// Drops from a JPEG, in place, its comments and the application segments a picture does not
// need to be drawn (colour profiles, XMP, maker data, previews), wherever they stand. Kept:
// JFIF (APP0), the first EXIF segment (it says how the photo is turned) and Adobe's (APP14, how
// the colours are coded). Data that is no JPEG is left as it is; from where its segments break
// off, a JPEG is kept as it is, for a reader to refuse.
void dropJpegMetadata(QByteArray& jpeg);

// Drops from a WebP, in place, its colour profile, EXIF, XMP and unknown chunks, and the flags
// that announce them; the frames, their alpha and the animation stay. Data that is no WebP is
// left as it is; from where its chunks break off, a WebP is kept as it is, for a reader to refuse.
void dropWebpMetadata(QByteArray& webp);

// The ICC colour profile a PNG (iCCP), JPEG (its APP2 segments, in their order) or WebP (ICCP)
// carries, unpacked; empty when it carries none, or one that is broken, incomplete or larger than
// `maxBytes`. Read before the metadata is dropped, so that the pixels can be turned into the
// colours the profile means.
QByteArray colourProfile(const QByteArray& picture, qsizetype maxBytes);

} // namespace velun
