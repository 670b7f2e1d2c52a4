#pragma once

#include "core/platform/file_picker.h"

#include <QByteArray>

namespace velun {

// The chosen picture of a signature as the PNG that is stored: a phone photo or a scan of
// any size up to a fixed bound, upright, scaled down to `signaturePictureSide` pixels on its
// longer side. Reads and decodes on the calling thread (it takes a moment for a large photo);
// throws AppException with the German reason when the file is no picture within the bound.
QByteArray signaturePngFromFile(const PickedFile& file);

// Longer side of a stored picture: sharp at the form's signature cell, small in every review
// file it travels in.
inline constexpr int signaturePictureSide = 1200;

} // namespace velun
