#include "presentation/ehrenamt/widgets/signature_picture.h"

#include "core/errors/app_exception.h"
#include "core/utils/chosen_file.h"
#include "formats/picture/cmyk_jpeg_reader.h"
#include "formats/picture/picture_check.h"
#include "formats/picture/picture_metadata.h"
#include "formats/picture/png_reduced_reader.h"
#include "formats/picture/srgb_transform.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <vector>
#include <cstring>

namespace velun {

namespace {

// The bound: what a phone or a scanner gives fits well within it, a picture that unpacks to
// gigabytes does not. The decoder is held to the same bound in memory.
constexpr qint64 maxFileBytes = qint64(64) * 1024 * 1024;
constexpr qint64 maxPixels = 64'000'000;
constexpr int decoderLimitMb = 256;
// What writers put beside the pixels of an ordinary PNG (its resolution, gamma, a short comment,
// a compact sRGB profile) is no reason to encode it anew.
constexpr qsizetype metadataAllowance = 4096;
// Real colour profiles take a few kilobytes; a larger one is not unpacked.
constexpr qsizetype maxProfileBytes = 1024 * 1024;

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

AppException notMade()
{
    return AppException(QStringLiteral("Unterschrift konnte nicht erzeugt werden."));
}

AppException damaged()
{
    return AppException(QStringLiteral("Das Bild ist beschädigt oder unvollständig."));
}

// Why a picture the reader knows gave no image: it would not fit the decoder's bound, or its
// data is broken.
AppException notDecoded(QSize size, QImage::Format format)
{
    if (!size.isValid())
        return damaged();
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 megabytes = (qint64(size.width()) * size.height() * bits / 8 + 1024 * 1024 - 1) / (1024 * 1024);
    if (megabytes <= decoderLimitMb)
        return damaged();
    return AppException(QStringLiteral("Das Bild ist zu groß zum Lesen: entpackt bräuchte es %1 MB Speicher, "
                                       "höchstens %2 MB sind möglich (%3 × %4 Pixel). "
                                       "Bitte als JPG oder PNG speichern.")
                            .arg(megabytes)
                            .arg(decoderLimitMb)
                            .arg(size.width())
                            .arg(size.height()));
}

bool sixteenBits(QImage::Format format)
{
    return format == QImage::Format_RGBX64 || format == QImage::Format_RGBA64
        || format == QImage::Format_RGBA64_Premultiplied || format == QImage::Format_Grayscale16;
}

// Qt decodes a PNG with 16 bits a channel whole, at 8 bytes a pixel, before it scales: a 600-dpi
// A4 scan would take 280 MB. Here it is averaged down while its rows are read.
QImage reducedPng(const QByteArray& bytes, QSize size)
{
    const int factor = std::max(1, std::max(size.width(), size.height()) / signaturePictureSide);
    const std::optional<ReducedPicture> reduced = readPngReduced(bytes, factor);
    if (!reduced)
        throw damaged();
    QImage image(reduced->width, reduced->height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw notMade();
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), reduced->pixels.data() + qsizetype(y) * image.width(), image.width() * 4);
    // Scaled from the size of the whole, which the blocks at the edges round.
    image = image.scaled(storedSize(size), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!reduced->hasAlpha)
        image.convertTo(reduced->gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    return image;
}

// The colours as a colour-managed viewer shows them: the pixels are turned into sRGB by the
// file's profile (RGB or grey; CMYK pictures are read by cmykJpegInSrgb), since the stored
// picture carries none and the form and the preview draw its numbers as sRGB. True when the
// picture carried a profile other than sRGB; one that does not read, or that describes other
// pixels than the picture has, leaves them as they are.
bool turnIntoSrgb(QImage& image, const QByteArray& profile)
{
    if (profile.isEmpty())
        return false;
    if (QColorSpace::fromIccProfile(profile) == QColorSpace(QColorSpace::SRgb))
        return false;
    const QImage::Format f = image.format();
    const bool grayPixels = f == QImage::Format_Grayscale8 || f == QImage::Format_Grayscale16
        || f == QImage::Format_Mono || f == QImage::Format_MonoLSB;
    // A grey picture with transparency is read as ARGB, its three colours alike.
    const bool grayProfile = SrgbTransform::spaceOf(profile) == SrgbTransform::Space::Gray;
    if (grayPixels && !grayProfile)
        return true;
    const auto transform
        = SrgbTransform::make(profile, grayProfile ? SrgbTransform::Input::Gray : SrgbTransform::Input::Argb);
    if (!transform)
        return true;
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::vector<quint32> row(std::size_t(image.width()));
    std::vector<uchar> grays(std::size_t(image.width()));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        if (grayProfile) {
            for (int x = 0; x < image.width(); ++x)
                grays[std::size_t(x)] = uchar(qGray(line[x]));
            transform->convert(grays.data(), line, image.width());
        } else {
            std::copy(line, line + image.width(), row.begin());
            transform->convert(row.data(), line, image.width());
        }
    }
    return true;
}

// A JPEG in CMYK with its profile, in sRGB: Qt's reader would mix its inks into RGB by a rule
// of thumb that no profile can correct afterwards. Null where the picture is no such JPEG.
QImage cmykJpegInSrgb(const QByteArray& jpeg, const QByteArray& profile)
{
    if (SrgbTransform::spaceOf(profile) != SrgbTransform::Space::Cmyk)
        return {};
    const std::optional<CmykPicture> cmyk = readCmykJpeg(jpeg, signaturePictureSide);
    if (!cmyk)
        return {};
    const auto transform = SrgbTransform::make(
        profile, cmyk->inverted ? SrgbTransform::Input::InvertedCmyk : SrgbTransform::Input::Cmyk);
    if (!transform)
        return {};
    QImage image(cmyk->width, cmyk->height, QImage::Format_RGB32);
    if (image.isNull())
        throw notMade();
    image.fill(Qt::black);
    for (int y = 0; y < image.height(); ++y)
        transform->convert(cmyk->pixels.data() + std::size_t(y) * std::size_t(cmyk->width) * 4,
                           reinterpret_cast<quint32*>(image.scanLine(y)), image.width());
    return image;
}

// Turned as QImageReader turns a picture by its EXIF orientation.
QImage turned(const QImage& image, QImageIOHandler::Transformations t)
{
    if (t == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    QImage out = image.mirrored(t & QImageIOHandler::TransformationMirror, t & QImageIOHandler::TransformationFlip);
    if (t & QImageIOHandler::TransformationRotate90)
        out = out.transformed(QTransform().rotate(90));
    return out;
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
    const QByteArray profile = colourProfile(bytes, maxProfileBytes);
    // What a picture carries beside its pixels (a text or colour profile of any size) is dropped
    // before a reader sees it: Qt's readers would hold it in memory, several times over, and
    // write it again into the stored PNG. So the file is held once, and stored as its pixels.
    const bool beyondPixels = dropPngMetadata(bytes, metadataAllowance);
    dropJpegMetadata(bytes);
    dropWebpMetadata(bytes);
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
    // A cut-off or corrupt picture is refused before it is decoded: some readers fill what is
    // missing with grey and say nothing.
    if (!pictureDataIsWhole(bytes, format))
        throw damaged();
    const bool shrink = header.isValid() && storedSize(header) != header;
    QImage image;
    bool recoloured = false;
    if (format == "jpeg" && !(image = cmykJpegInSrgb(bytes, profile)).isNull()) {
        image = turned(image, reader.transformation());
        recoloured = true;
    } else if (format == "png" && shrink && sixteenBits(reader.imageFormat())) {
        image = reducedPng(bytes, header);
    } else {
        if (shrink) {
            // JPEG and 8-bit PNG are then decoded at a fraction of their size, never whole;
            // smooth, as thin pen strokes would break up otherwise.
            reader.setScaledSize(storedSize(header));
            reader.setQuality(100);
        }
        image = reader.read();
        if (image.isNull())
            throw notDecoded(header, reader.imageFormat());
    }
    if (!header.isValid() && qint64(image.width()) * image.height() > maxPixels)
        throw tooManyPixels(image.size());
    if (storedSize(image.size()) != image.size())
        image = image.scaled(storedSize(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!recoloured)
        recoloured = turnIntoSrgb(image, profile);
    // A PNG that is its pixels alone and needs no change is kept byte for byte.
    if (format == "png" && !beyondPixels && !recoloured && !shrink
        && reader.transformation() == QImageIOHandler::TransformationNone && image.size() == header)
        return bytes;
    // The form draws PNG only, so the preview shows what will be printed.
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        throw notMade();
    // Stored as its pixels alone: what a reader kept of the file (its colour space, a text) and
    // the resolution Qt writes are no part of a signature.
    dropPngMetadata(png);
    return png;
}

} // namespace velun
