/*
 * Wraps a Little CMS transform from an embedded ICC profile to sRGB. The factory checks the
 * profile's colour space against the pixel layout before opening it, and the object then owns just
 * the finished transform, which converts row by row.
 */
#include "formats/picture/srgb_transform.h"

#include <lcms2.h>

namespace velun {

SrgbTransform::Space SrgbTransform::spaceOf(const QByteArray& profile)
{
    // The ICC header keeps its four-character colour space signature at offset 16; data too short
    // for it yields a shorter string and so ends as Other.
    const QByteArray space = profile.mid(16, 4);
    if (space == "RGB ")
        return Space::Rgb;
    if (space == "GRAY")
        return Space::Gray;
    if (space == "CMYK")
        return Space::Cmyk;
    return Space::Other;
}

std::unique_ptr<SrgbTransform> SrgbTransform::make(const QByteArray& profile, Input input)
{
    // Both CMYK layouts need a CMYK profile; they differ only in the pixel format chosen below.
    const Space wanted = input == Input::Argb ? Space::Rgb : input == Input::Gray ? Space::Gray : Space::Cmyk;
    if (spaceOf(profile) != wanted)
        return nullptr;
    cmsHPROFILE source = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    if (!source)
        return nullptr;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // 0xAARRGGBB words lie in memory as B, G, R, A on the machines this runs on.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    cmsUInt32Number format = TYPE_BGRA_8;
    cmsUInt32Number flags = 0;
    switch (input) {
    case Input::Argb:
        // Without this flag Little CMS leaves the output's alpha bytes untouched, as happens for
        // grey and CMYK rows: the caller must set them.
        flags = cmsFLAGS_COPY_ALPHA;
        break;
    case Input::Gray:
        format = TYPE_GRAY_8;
        break;
    case Input::Cmyk:
        format = TYPE_CMYK_8;
        break;
    case Input::InvertedCmyk:
        format = TYPE_CMYK_8_REV;
        break;
    }
    cmsHTRANSFORM transform
        = srgb ? cmsCreateTransform(source, format, srgb, TYPE_BGRA_8, INTENT_RELATIVE_COLORIMETRIC, flags) : nullptr;
    // A created transform no longer needs its profiles, so both are closed here, before the null
    // check, on success and failure alike.
    cmsCloseProfile(source);
    if (srgb)
        cmsCloseProfile(srgb);
    if (!transform)
        return nullptr;
    return std::unique_ptr<SrgbTransform>(new SrgbTransform(transform));
}

SrgbTransform::~SrgbTransform()
{
    cmsDeleteTransform(static_cast<cmsHTRANSFORM>(handle_));
}

void SrgbTransform::convert(const void* in, quint32* out, int width) const
{
    cmsDoTransform(static_cast<cmsHTRANSFORM>(handle_), in, out, cmsUInt32Number(width));
}

} // namespace velun
