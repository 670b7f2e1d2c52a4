#pragma once

#include "presentation/dashboard/widgets/dashboard_icons.h"

#include <QColor>
#include <QString>
#include <optional>

namespace velun {

struct SettingsData;
class ProviderBase;
class ProviderContainer;
template <class T> class FutureProvider;

inline const QColor ogAccent { 0x01, 0x81, 0x33 };
inline const QColor lfAccent { 0x00, 0x79, 0x6B };
inline QColor modeAccent(const QString& mode)
{
    return mode == u"lf" ? lfAccent : ogAccent;
}

// What the home screen shows for a tile and the side menu for an item.
struct EntryLook {
    QString label;
    DashboardIcon icon = DashboardIcon::Chevron;
    QColor color; // invalid: the mode's accent
};

EntryLook tileLook(const QString& tileId, const QString& mode);
EntryLook drawerLook(const QString& itemId, const QString& mode);
QString sectionTitle(const QString& sectionId, const QString& mode);
// The name of a card of the home screen's arrangement: "Geburtstage", "Jubilare" or
// "Vorstandsjubiläen".
QString cardTitle(const QString& cardId);
// The name of a visibility toggle of an arrangement: what it hides or shows, and which.
QString visibilityToggleName(const QString& label, bool hidden);

// Whether the mode offers the tile or item; the settings count as absent while they load.
bool isTileAvailable(const QString& tileId, const QString& mode, const SettingsData* settings);
bool isDrawerItemAvailable(const QString& itemId, const QString& mode, const SettingsData* settings);

// The count cell a tile shows, or none.
const FutureProvider<int>* tileCountCell(const QString& tileId);

// The marks that ask for attention: the warning sign of a volunteer tile, and the badge of a
// side-menu item (a number on an orange label, or a small orange dot). A cell that is still
// loading or failed counts as 0 or false.
bool tileWarning(const QString& tileId, ProviderContainer& container);
struct EntryBadge {
    int count = 0; // shown when above 0
    bool dot = false;
    bool operator==(const EntryBadge&) const = default;
};
EntryBadge drawerBadge(const QString& itemId, ProviderContainer& container);
// The cells these marks read, for screens that follow them.
QList<const ProviderBase*> attentionCells();

} // namespace velun
