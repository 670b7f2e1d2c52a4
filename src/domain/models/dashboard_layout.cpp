/*
 * Reads, writes and completes the saved arrangements of the home screen and the side menu. Stored
 * text is decoded to a JSON object, the entry of the wanted mode is picked and its lists are
 * checked; a misshapen entry counts as no layout at all. The parsed result may still hold unknown
 * ids or lack new ones, and merged() settles both against the built-in lists. Writing decodes the
 * stored text again, replaces or removes one mode's entry and keeps the other. The changing
 * methods return an altered copy and leave the original alone.
 */
#include "domain/models/dashboard_layout.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace velun {

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& s)
{
    return s.toStdString();
}

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// Parses without exceptions; a missing, empty or malformed text and a document that is not an
// object all give nullopt.
std::optional<Json> decodeObject(const std::optional<QString>& stored)
{
    if (!stored || stored->isEmpty())
        return std::nullopt;
    const QByteArray bytes = stored->toUtf8();
    Json doc = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    return doc;
}

std::optional<QStringList> textList(const Json& v)
{
    if (!v.is_array())
        return std::nullopt;
    QStringList out;
    for (const Json& e : v) {
        // One entry that is not a string rejects the whole list instead of being skipped.
        if (!e.is_string())
            return std::nullopt;
        out << text(e.get<std::string>());
    }
    return out;
}

// "hidden" may be missing or null.
std::optional<QStringList> hiddenList(const Json& object)
{
    const auto it = object.find("hidden");
    if (it == object.end() || it->is_null())
        return QStringList {};
    // Any other value must be a list of strings, else the caller rejects the layout.
    return textList(*it);
}

Json jsonList(const QStringList& list)
{
    Json out = Json::array();
    for (const QString& s : list)
        out.push_back(utf8(s));
    return out;
}

QStringList uniqueAppend(QStringList list, const QString& id)
{
    if (!list.contains(id))
        list << id;
    return list;
}

// Saved ids that are known, in saved order, then the missing defaults in default order.
QStringList mergeList(const QStringList& saved, const QStringList& defaults)
{
    QStringList out;
    // With saved c, x, a and defaults a, b, c this loop keeps c, a; the second then adds b at the
    // end.
    for (const QString& id : saved) {
        if (defaults.contains(id) && !out.contains(id))
            out << id;
    }
    for (const QString& id : defaults) {
        if (!out.contains(id))
            out << id;
    }
    return out;
}

// Keeps the order of `ids` and drops repeats, but unlike mergeList adds nothing, so ids the user
// never hid stay visible.
QStringList knownOnly(const QStringList& ids, const QStringList& known)
{
    QStringList out;
    for (const QString& id : ids) {
        if (known.contains(id) && !out.contains(id))
            out << id;
    }
    return out;
}

std::optional<DashboardLayout> dashboardFromJson(const Json& object)
{
    if (!object.is_object())
        return std::nullopt;
    const auto blocks = object.find("blocks");
    const auto tiles = object.find("tiles");
    // Blocks and tiles are both required, whereas hidden is optional.
    if (blocks == object.end() || tiles == object.end() || !tiles->is_object())
        return std::nullopt;
    DashboardLayout layout;
    const auto blockList = textList(*blocks);
    const auto hidden = hiddenList(object);
    if (!blockList || !hidden)
        return std::nullopt;
    layout.blocks = *blockList;
    for (auto it = tiles->begin(); it != tiles->end(); ++it) {
        const auto list = textList(it.value());
        if (!list)
            return std::nullopt;
        layout.tiles.append({ text(it.key()), *list });
    }
    // Repeats are dropped so that toggledHidden, which takes out one occurrence, really shows the
    // id again.
    for (const QString& id : *hidden)
        layout.hidden = uniqueAppend(layout.hidden, id);
    return layout;
}

Json dashboardJson(const DashboardLayout& layout)
{
    Json tiles = Json::object();
    for (const auto& [section, list] : layout.tiles)
        tiles[utf8(section)] = jsonList(list);
    Json out = Json::object();
    out["blocks"] = jsonList(layout.blocks);
    out["tiles"] = tiles;
    out["hidden"] = jsonList(layout.hidden);
    return out;
}

std::optional<DrawerLayout> drawerFromJson(const Json& object)
{
    if (!object.is_object())
        return std::nullopt;
    const auto items = object.find("items");
    if (items == object.end())
        return std::nullopt;
    const auto list = textList(*items);
    const auto hidden = hiddenList(object);
    if (!list || !hidden)
        return std::nullopt;
    DrawerLayout layout;
    layout.items = *list;
    for (const QString& id : *hidden)
        layout.hidden = uniqueAppend(layout.hidden, id);
    return layout;
}

Json drawerJson(const DrawerLayout& layout)
{
    Json out = Json::object();
    out["items"] = jsonList(layout.items);
    out["hidden"] = jsonList(layout.hidden);
    return out;
}

std::optional<QString> encode(Json object)
{
    // Once no mode has an entry left, nothing is stored rather than an empty object.
    if (object.empty())
        return std::nullopt;
    return text(object.dump());
}

} // namespace

QStringList DashboardLayout::tilesOf(const QString& section) const
{
    // A section without an entry gives an empty list, which merged() fills up with that section's
    // defaults.
    for (const auto& [id, list] : tiles) {
        if (id == section)
            return list;
    }
    return {};
}

DashboardLayout DashboardLayout::withTiles(const QString& section, const QStringList& list) const
{
    DashboardLayout out = *this;
    // Replaces the list in place so the section keeps its position; a new section goes to the end.
    for (auto& [id, current] : out.tiles) {
        if (id == section) {
            current = list;
            return out;
        }
    }
    out.tiles.append({ section, list });
    return out;
}

DashboardLayout DashboardLayout::toggledHidden(const QString& id) const
{
    DashboardLayout out = *this;
    // removeOne reports whether the id was there, so a failed removal means it was visible and is
    // now hidden.
    if (!out.hidden.removeOne(id))
        out.hidden << id;
    return out;
}

QString DashboardLayout::toJson() const
{
    return text(dashboardJson(*this).dump());
}

const QStringList& DashboardLayout::defaultBlocks()
{
    static const QStringList blocks { "card_birthdays", "card_jubilees", "card_board_jubilees", "section_ehrenamt",
        "section_vorstand", "section_mitglieder", "section_statistik", "section_kommunikation", "section_bewegungen" };
    return blocks;
}

const DashboardLayout::Tiles& DashboardLayout::defaultTiles()
{
    static const Tiles tiles {
        { "section_ehrenamt", { "ehrenamt_heute", "ehrenamt_monate", "ehrenamt_pruefen" } },
        { "section_vorstand", { "board", "auditors", "strike_leaders" } },
        { "section_mitglieder", { "members", "youth", "sbv", "senioren", "beamte", "frauenvertretung" } },
        { "section_statistik", { "stat_overview", "stat_changes" } },
        { "section_kommunikation", { "group_email", "phone_list", "familienrs", "outdated_data" } },
        { "section_bewegungen", { "new_entries", "og_changes", "exits" } },
    };
    return tiles;
}

const QStringList& DashboardLayout::knownIds()
{
    // Built once on first use from the two default lists, so a block or tile added there becomes
    // known without a change here.
    static const QStringList ids = [] {
        QStringList out = defaultBlocks();
        for (const auto& [section, list] : defaultTiles())
            out += list;
        return out;
    }();
    return ids;
}

// True for the blocks that have tiles; the card blocks have no entry in defaultTiles and give
// false.
bool DashboardLayout::isSectionBlock(const QString& id)
{
    for (const auto& [section, list] : defaultTiles()) {
        if (section == id)
            return true;
    }
    return false;
}

DashboardLayout DashboardLayout::defaultLayout()
{
    return { defaultBlocks(), defaultTiles(), {} };
}

std::optional<DashboardLayout> DashboardLayout::parseForMode(const std::optional<QString>& stored, const QString& mode)
{
    try {
        const auto doc = decodeObject(stored);
        if (!doc)
            return std::nullopt;
        // A top-level "blocks" marks the older form, which answers for whichever mode is asked.
        if (doc->contains("blocks"))
            return dashboardFromJson(*doc);
        const auto entry = doc->find(utf8(mode));
        if (entry == doc->end())
            return std::nullopt;
        return dashboardFromJson(*entry);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QString> DashboardLayout::encodeForMode(
    const std::optional<QString>& stored, const QString& mode, const std::optional<DashboardLayout>& layout)
{
    Json out = Json::object();
    if (const auto doc = decodeObject(stored)) {
        // Splitting the older form into both modes first keeps the other mode's arrangement:
        // clearing og here leaves {"lf": old layout}.
        if (doc->contains("blocks")) {
            out["og"] = *doc;
            out["lf"] = *doc;
        } else {
            out = *doc;
        }
    }
    if (layout)
        out[utf8(mode)] = dashboardJson(*layout);
    else
        out.erase(utf8(mode));
    return encode(out);
}

DashboardLayout DashboardLayout::merged(const std::optional<DashboardLayout>& saved)
{
    if (!saved)
        return defaultLayout();
    DashboardLayout out;
    out.blocks = mergeList(saved->blocks, defaultBlocks());
    // Runs over the default sections, so saved sections outside them vanish, and a tile saved
    // under a foreign section returns to its own through the defaults.
    for (const auto& [section, defaults] : defaultTiles())
        out.tiles.append({ section, mergeList(saved->tilesOf(section), defaults) });
    out.hidden = knownOnly(saved->hidden, knownIds());
    return out;
}

QStringList DashboardLayout::reordered(const QStringList& list, int oldIndex, int newIndex)
{
    QStringList out = list;
    if (oldIndex < 0 || oldIndex >= out.size())
        return out;
    // Taking the entry out shifts later positions down by one: in a, b, c, d, moving index 0 to 3
    // becomes 2 and gives b, c, a, d.
    if (newIndex > oldIndex)
        --newIndex;
    // The list is not empty here, so the upper bound is at least 0; a newIndex past the end puts
    // the entry last.
    newIndex = std::clamp(newIndex, 0, int(out.size()) - 1);
    const QString moved = out.takeAt(oldIndex);
    out.insert(newIndex, moved);
    return out;
}

QStringList DashboardLayout::applyVisibleOrder(const QStringList& full, const QStringList& visible)
{
    QStringList out = full;
    int next = 0;
    // Each place held by a visible id takes the next one of `visible`: full a, b, c, d with
    // visible c, a gives c, b, a, d. `visible` must hold only ids of `full`, once each, or an id
    // could be lost or doubled.
    for (QString& id : out) {
        if (visible.contains(id) && next < visible.size())
            id = visible.at(next++);
    }
    return out;
}

DrawerLayout DrawerLayout::toggledHidden(const QString& id) const
{
    DrawerLayout out = *this;
    if (!out.hidden.removeOne(id))
        out.hidden << id;
    return out;
}

QString DrawerLayout::toJson() const
{
    return text(drawerJson(*this).dump());
}

const QStringList& DrawerLayout::knownIds()
{
    // This order is also the default order of the menu.
    static const QStringList ids { "drawer_data", "drawer_ehrenamt", "drawer_ehrenamt_pruefen", "drawer_board",
        "drawer_auditors", "drawer_strike_leaders", "drawer_members", "drawer_youth", "drawer_sbv", "drawer_senioren",
        "drawer_beamte", "drawer_frauenvertretung", "drawer_statistics", "drawer_changes", "drawer_group_email",
        "drawer_phone_list", "drawer_familienrs", "drawer_outdated_data", "drawer_movements" };
    return ids;
}

DrawerLayout DrawerLayout::defaultLayout()
{
    return { knownIds(), {} };
}

std::optional<DrawerLayout> DrawerLayout::parseForMode(const std::optional<QString>& stored, const QString& mode)
{
    try {
        const auto doc = decodeObject(stored);
        if (!doc)
            return std::nullopt;
        const auto entry = doc->find(utf8(mode));
        if (entry == doc->end())
            return std::nullopt;
        return drawerFromJson(*entry);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QString> DrawerLayout::encodeForMode(
    const std::optional<QString>& stored, const QString& mode, const std::optional<DrawerLayout>& layout)
{
    // Entries of other modes pass through unchanged; text that cannot be decoded is replaced by a
    // fresh object.
    Json out = Json::object();
    if (const auto doc = decodeObject(stored))
        out = *doc;
    if (layout)
        out[utf8(mode)] = drawerJson(*layout);
    else
        out.erase(utf8(mode));
    return encode(out);
}

DrawerLayout DrawerLayout::merged(const std::optional<DrawerLayout>& saved)
{
    if (!saved)
        return defaultLayout();
    DrawerLayout out;
    out.items = knownOnly(saved->items, knownIds());
    // Known ids absent from the saved menu go to the end, so a new entry shows up after the user's
    // own order.
    for (const QString& id : knownIds()) {
        if (!out.items.contains(id))
            out.items << id;
    }
    out.hidden = knownOnly(saved->hidden, knownIds());
    return out;
}

} // namespace velun
