#pragma once

#include "data/database/tables/settings_table.h"
#include "domain/services/member_category_service.h"
#include "presentation/member/widgets/member_symbols.h"

#include <QColor>
#include <QString>
#include <optional>

namespace velun {

// The fixed face of a member category: label, icon, colour (shades 700 and 200), the key of
// its e-mail subject and export file, and the settings field of its e-mail template.
struct MemberCategoryMeta {
    MemberCategory category;
    QString label;
    MemberSymbol icon;
    QColor color;      // shade 700
    QColor colorLight; // shade 200
    QString key;
    std::optional<QString> SettingsData::*emailTemplate;

    static const MemberCategoryMeta& of(MemberCategory category);
};

} // namespace velun
