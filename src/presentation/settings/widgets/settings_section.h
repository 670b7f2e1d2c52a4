#pragma once

#include "core/widgets/expansion_tile.h"

namespace velun {

// A section of the settings page: closed when the page opens, its arrow in the mode's accent.
class SettingsSection : public ExpansionTile {
    Q_OBJECT
public:
    SettingsSection(const QIcon& icon, const QString& title, const QString& subtitle, const QColor& accent,
                    QWidget* parent = nullptr);
};

} // namespace velun
