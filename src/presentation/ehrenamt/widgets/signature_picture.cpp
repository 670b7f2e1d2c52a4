#include "presentation/ehrenamt/widgets/signature_picture.h"

#include "core/errors/app_exception.h"
#include "core/utils/chosen_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace velun {

namespace {

// The bound: what a phone or a scanner gives fits well within it, a picture that unpacks to
// gigabytes does not. The decoder is held to the same bound in memory.
constexpr qint64 maxFileBytes = qint64(64) * 1024 * 1024;
constexpr qint64 maxPixels = 64'000'000;
constexpr int decoderLimitMb = 256;

AppException notAPicture()
{
    return AppException(QStringLiteral("Die gewählte Datei ist kein lesbares Bild. "
                                       "Bitte eine JPG- oder PNG-Datei der Unterschrift wählen."));
}

AppException tooManyPixels(QSize size)
{
    return AppException(QStringLiteral("Das Bild ist zu groß für eine Unterschrift (%1 × %2 Pixel, "
                                       "höchstens %3 Megapixel).")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(maxPixels / 1'000'000));
}

QSize storedSize(QSize size)
{
    if (std::max(size.width(), size.height()) <= signaturePictureSide)
        return size;
    // A very thin picture keeps at least one pixel across.
    return size.scaled(signaturePictureSide, signaturePictureSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

QByteArray signaturePngFromFile(const PickedFile& file)
{
    // The size is looked at before anything is read; the reading itself stops at the bound too.
    if ((file.bytes && file.bytes->size() > maxFileBytes)
        || (!file.bytes && QFileInfo(file.path).size() > maxFileBytes))
        throw AppException(QStringLiteral("Die Datei ist zu groß für eine Unterschrift (mehr als %1 MB).")
                               .arg(maxFileBytes / (1024 * 1024)));
    QByteArray bytes = file.bytes ? *file.bytes : ChosenFile::readNow(file.path, maxFileBytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The type comes from the contents, not from the file name.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(decoderLimitMb);
    // A phone stores a photo as the sensor saw it and says how to turn it.
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (format.isEmpty())
        throw notAPicture();
    // The size is read from the header, before a picture of any size is unpacked.
    const QSize header = reader.size();
    if (header.isValid() && qint64(header.width()) * header.height() > maxPixels)
        throw tooManyPixels(header);
    const bool shrink = header.isValid() && storedSize(header) != header;
    if (shrink) {
        // JPEG is then decoded at a fraction of its size, never whole; smooth, as thin pen
        // strokes would break up otherwise.
        reader.setScaledSize(storedSize(header));
        reader.setQuality(100);
    }
    QImage image = reader.read();
    if (image.isNull())
        throw notAPicture();
    if (!header.isValid() && qint64(image.width()) * image.height() > maxPixels)
        throw tooManyPixels(image.size());
    if (storedSize(image.size()) != image.size())
        image = image.scaled(storedSize(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A PNG that needs no change is kept byte for byte.
    if (format == "png" && !shrink && reader.transformation() == QImageIOHandler::TransformationNone
        && image.size() == header)
        return bytes;
    // The form draws PNG only, so the preview shows what will be printed.
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        throw AppException(QStringLiteral("Unterschrift konnte nicht erzeugt werden."));
    return png;
}

} // namespace velun
