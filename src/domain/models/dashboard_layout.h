#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace velun {

// The arrangement of the home screen of one data mode: blocks from top to bottom, the tiles
// of each section block, and the ids the user has hidden. Stored per mode in the settings
// column "dashboard_layout" as {"og": L, "lf": L}; an older single layout at the top level
// stands for both modes until the next write splits it.
struct DashboardLayout {
    using Tiles = QList<std::pair<QString, QStringList>>; // section id -> tiles, in order

    QStringList blocks;
    Tiles tiles;
    QStringList hidden; // a set in insertion order

    bool operator==(const DashboardLayout&) const = default;

    bool isHidden(const QString& id) const { return hidden.contains(id); }
    QStringList tilesOf(const QString& section) const;
    DashboardLayout withTiles(const QString& section, const QStringList& list) const;
    DashboardLayout toggledHidden(const QString& id) const;
    // Compact JSON of one layout object.
    QString toJson() const;

    static const QStringList& defaultBlocks();
    static const Tiles& defaultTiles();
    // The 9 block ids, then the 21 tile ids.
    static const QStringList& knownIds();
    static bool isSectionBlock(const QString& id);
    static DashboardLayout defaultLayout();

    static std::optional<DashboardLayout> parseForMode(const std::optional<QString>& stored, const QString& mode);
    static std::optional<QString> encodeForMode(
        const std::optional<QString>& stored, const QString& mode, const std::optional<DashboardLayout>& layout);
    // Completes a saved layout with every known id; unknown ids are dropped.
    static DashboardLayout merged(const std::optional<DashboardLayout>& saved);
    // Moves one entry; `newIndex` counts positions before the entry is taken out.
    static QStringList reordered(const QStringList& list, int oldIndex, int newIndex);
    // Writes the order of the visible sub-list back into the full list; others keep their place.
    static QStringList applyVisibleOrder(const QStringList& full, const QStringList& visible);
};

// The arrangement of the side menu of one data mode, stored per mode in "drawer_layout".
struct DrawerLayout {
    QStringList items;
    QStringList hidden;

    bool operator==(const DrawerLayout&) const = default;

    bool isHidden(const QString& id) const { return hidden.contains(id); }
    DrawerLayout toggledHidden(const QString& id) const;
    QString toJson() const;

    static const QStringList& knownIds();
    static DrawerLayout defaultLayout();
    static std::optional<DrawerLayout> parseForMode(const std::optional<QString>& stored, const QString& mode);
    static std::optional<QString> encodeForMode(
        const std::optional<QString>& stored, const QString& mode, const std::optional<DrawerLayout>& layout);
    static DrawerLayout merged(const std::optional<DrawerLayout>& saved);
};

} // namespace velun
