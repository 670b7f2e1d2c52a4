// Takes a chosen picture as a signature, as the capture screen does, and prints the time, the
// stored PNG, the text the store receives and the peak memory of the process before and after
// (VmHWM). tests/fixtures/tools/make_pictures.py makes pictures that carry metadata.
//   signature_picture_bench --make FILE [WIDTH HEIGHT [16]]   writes a photo or scan to FILE:
//       JPEG, PNG (16 bits a channel when asked), WebP or any type Qt writes, by its suffix
//   signature_picture_bench FILE                              takes FILE as a signature
// Make the file in one run and take it in another, so the peak is that of the taking alone.
#include "presentation/ehrenamt/widgets/signature_picture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <chrono>
#include <cstdio>

using namespace velun;

namespace {

long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// A phone photo has the camera's grain; a scan with 16 bits a channel little of it, so that a
// 600-dpi A4 page packs to tens of megabytes as a scanner's would.
int make(const QString& path, int width, int height, bool sixteenBits)
{
    QImage photo(width, height, sixteenBits ? QImage::Format_RGBX64 : QImage::Format_RGB32);
    QRandomGenerator grain(7);
    for (int y = 0; y < height; ++y) {
        if (sixteenBits) {
            auto* line = reinterpret_cast<QRgba64*>(photo.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const quint16 v = quint16(60000 + grain.bounded(32));
                line[x] = qRgba64(v, v, quint16(v - 2000), 65535);
            }
            continue;
        }
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int v = 200 + int(grain.bounded(40));
            line[x] = qRgb(v, v, v - 8);
        }
    }
    QPainter pen(&photo);
    pen.setPen(QPen(Qt::black, width / 150.0));
    pen.drawLine(width / 8, height / 2, width * 7 / 8, height / 3);
    pen.end();
    // A PNG packs as tightly as Qt does by default; a photo is stored at a phone's quality.
    const bool png = QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
    if (!photo.save(path, nullptr, png ? -1 : 95))
        return 1;
    std::printf("%s: %d x %d, %lld bytes\n", qPrintable(path), width, height, QFileInfo(path).size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == QLatin1String("--make"))
        return make(args[1], args.size() > 3 ? args[2].toInt() : 4032, args.size() > 3 ? args[3].toInt() : 3024,
            args.size() > 4 && args[4] == QLatin1String("16"));
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: signature_picture_bench [--make] FILE\n");
        return 2;
    }
    const long before = peakKb();
    const auto start = std::chrono::steady_clock::now();
    QByteArray png;
    QString stored;
    try {
        png = signaturePngFromFile(PickedFile {QFileInfo(args[0]).fileName(), args[0], std::nullopt});
        // As the capture screen hands it to the store.
        stored = QString::fromLatin1(png.toBase64());
    } catch (const std::exception& e) {
        std::printf("refused: %s\n", e.what());
        return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const QImage picture = QImage::fromData(png, "PNG");
    std::printf("taken in %.0f ms: PNG %d x %d, %lld bytes, %lld characters stored; peak memory %ld kB before, "
                "%ld kB after (+%ld kB)\n",
        ms, picture.width(), picture.height(), qint64(png.size()), qint64(stored.size()), before, peakKb(),
        peakKb() - before);
    return 0;
}
