#pragma once

#include <QByteArray>

#include <memory>

namespace velun {

// Turns pixels described by an ICC profile (RGB, grey or CMYK, matrix or table based) into the
// sRGB colours a colour-managed viewer shows for them, by Little CMS: relative colorimetric, as
// ImageMagick converts and Qt turns RGB profiles.
class SrgbTransform {
public:
    // How the pixels handed over are laid out.
    enum class Input {
        Argb,         // 32-bit words 0xAARRGGBB (QImage's ARGB32 and RGB32)
        Gray,         // one byte a pixel
        Cmyk,         // four bytes a pixel, 255 full ink
        InvertedCmyk, // four bytes a pixel, 0 full ink (Adobe's JPEGs)
    };
    // The colour space a profile describes, from its header.
    enum class Space { Rgb, Gray, Cmyk, Other };
    static Space spaceOf(const QByteArray& profile);

    // None when the profile does not read or does not describe pixels laid out as `input`.
    static std::unique_ptr<SrgbTransform> make(const QByteArray& profile, Input input);
    ~SrgbTransform();
    SrgbTransform(const SrgbTransform&) = delete;
    SrgbTransform& operator=(const SrgbTransform&) = delete;

    // One row of `width` pixels into `out`, words 0xAARRGGBB whose alpha stays as it is (the
    // alpha of an Argb row is copied).
    void convert(const void* in, quint32* out, int width) const;

private:
    explicit SrgbTransform(void* handle) : handle_(handle) { }
    void* handle_;
};

} // namespace velun
