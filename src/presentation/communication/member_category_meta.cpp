/*
 * Holds one constant record per member category and returns the matching one by reference.
 */
#include "presentation/communication/member_category_meta.h"

namespace velun {

// The records are built on the first call and live until the program ends, so callers may keep the
// reference.
const MemberCategoryMeta& MemberCategoryMeta::of(MemberCategory category)
{
    static const MemberCategoryMeta senioren { MemberCategory::senioren, QStringLiteral("Senioren"),
        MemberSymbol::Elderly, QColor(0x5D, 0x40, 0x37), QColor(0xBC, 0xAA, 0xA4), QStringLiteral("senioren"),
        &SettingsData::seniorenEmailTemplate };
    static const MemberCategoryMeta beamte { MemberCategory::beamte, QStringLiteral("Beamte"),
        MemberSymbol::PublicBuilding, QColor(0x45, 0x5A, 0x64), QColor(0xB0, 0xBE, 0xC5), QStringLiteral("beamte"),
        &SettingsData::beamteEmailTemplate };
    static const MemberCategoryMeta frauen { MemberCategory::frauenvertretung, QStringLiteral("Frauenvertretung"),
        MemberSymbol::Female, QColor(0x51, 0x2D, 0xA8), QColor(0xB3, 0x9D, 0xDB), QStringLiteral("frauenvertretung"),
        &SettingsData::frauenvertretungEmailTemplate };
    // Has no default, which lets a compiler warn when a category is added without a case. The
    // break leads to the return below, so every path yields a record.
    switch (category) {
    case MemberCategory::senioren:
        return senioren;
    case MemberCategory::beamte:
        return beamte;
    case MemberCategory::frauenvertretung:
        break;
    }
    return frauen;
}

} // namespace velun
