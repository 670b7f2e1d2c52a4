/*
 * Builds a collapsed ExpansionTile, then adds the subtitle and draws its arrow in the accent
 * colour given.
 */
#include "presentation/settings/widgets/settings_section.h"

namespace velun {

SettingsSection::SettingsSection(const QIcon& icon, const QString& title, const QString& subtitle,
                                 const QColor& accent, QWidget* parent)
    : ExpansionTile(icon, title, false, parent)
{
    setSubtitle(subtitle);
    setChevronColor(accent);
}

} // namespace velun
