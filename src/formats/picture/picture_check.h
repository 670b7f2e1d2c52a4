#pragma once

#include <QByteArray>

namespace velun {

// Whether the data of a picture is whole where its reader would not say: a JPEG that ends
// early or holds corrupt data decodes with grey or smeared rows, a GIF or BMP cut off decodes
// with blank rows, and neither reader reports it. A JPEG is decoded (at an eighth of its size)
// to hear libjpeg's warnings; the first picture of a GIF and the rows of an uncompressed BMP
// must lie within the bytes. `format` is the name Qt's image reader gives ("jpeg", "gif",
// "bmp"); other formats are left to their readers, which refuse a damaged picture themselves.
bool pictureDataIsWhole(const QByteArray& bytes, const QByteArray& format);

} // namespace velun
