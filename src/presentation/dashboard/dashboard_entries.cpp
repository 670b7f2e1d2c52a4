/*
 * Turns the ids of home-screen tiles, side-menu items, sections and cards into what the user sees:
 * label, icon, colour, count and warning. No function here stores a result; each looks the id up
 * in a table or a chain of comparisons, and takes the mode ("lf" or anything else) where the
 * answer depends on it. Looks and availability follow from the arguments alone, while warnings and
 * badges read provider cells at the moment of the call. A screen showing those marks therefore has
 * to listen to attentionCells() and ask again after a change.
 */
#include "presentation/dashboard/dashboard_entries.h"

#include "data/database/tables/settings_table.h"
#include "core/state/providers.h"
#include "domain/providers/changes_providers.h"
#include "domain/providers/communication_providers.h"
#include "domain/providers/ehrenamt_providers.h"
#include "domain/providers/home_count_providers.h"

#include <QHash>

namespace velun {

namespace {

// Absent settings allow movements, so only a loaded import mode of "xlsx" rules them out.
// isDrawerItemAvailable() tests the pointer itself first, and so answers the other way while the
// settings are absent.
bool importAllowsMovements(const SettingsData* settings)
{
    return !settings || settings->importMode != u"xlsx";
}

// isTileAvailable() tests these ids before its other rules, so for them the import mode plays no
// part.
const QStringList ogOnlyTiles { "auditors", "strike_leaders", "senioren", "beamte", "ehrenamt_heute", "ehrenamt_monate",
    "ehrenamt_pruefen" };

} // namespace

EntryLook tileLook(const QString& id, const QString& mode)
{
    const bool lf = mode == u"lf";
    // Built on the first call and shared by later ones, so nothing that depends on the mode may go
    // in here. An empty colour means the accent of the mode, which is filled in below.
    static const QHash<QString, EntryLook> looks {
        { "ehrenamt_heute", { "Heute erfassen", DashboardIcon::Clock, {} } },
        { "ehrenamt_monate", { "Meine Monate", DashboardIcon::Data, {} } },
        { "ehrenamt_pruefen", { "Anträge prüfen", DashboardIcon::Shield, {} } },
        { "auditors", { "Kassenpruefer", DashboardIcon::Shield, QColor(0x5D4037) } },
        { "strike_leaders", { "Streikleiter", DashboardIcon::Person, QColor(0xD32F2F) } },
        { "members", { "Mitglieder", DashboardIcon::Group, {} } },
        { "youth", { "Jugend", DashboardIcon::Star, QColor(0xF57C00) } },
        { "sbv", { "SBV", DashboardIcon::Shield, QColor(0x3949AB) } },
        { "senioren", { "Senioren", DashboardIcon::Person, QColor(0x6D4C41) } },
        { "beamte", { "Beamte", DashboardIcon::Badge, QColor(0x1565C0) } },
        { "frauenvertretung", { "Frauenvertretung", DashboardIcon::Person, QColor(0xC2185B) } },
        { "stat_overview", { "Statistik", DashboardIcon::Chart, QColor(0x3949AB) } },
        { "stat_changes", { "Änderungen", DashboardIcon::Swap, QColor(0x3949AB) } },
        { "group_email", { "Gruppen-Email", DashboardIcon::Mail, QColor(0x1976D2) } },
        { "phone_list", { "Telefonliste", DashboardIcon::Phone, {} } },
        { "familienrs", { "FamilienRS", DashboardIcon::Shield, QColor(0x7B1FA2) } },
        { "outdated_data", { "Veraltete Daten", DashboardIcon::Clock, QColor(0xFF9800) } },
        { "new_entries", { "Neueintritte", DashboardIcon::Entry, QColor(0x388E3C) } },
        { "og_changes", { "OG-Wechsel", DashboardIcon::Swap, QColor(0x1976D2) } },
        { "exits", { "Austritte", DashboardIcon::Exit, QColor(0xD32F2F) } },
    };
    EntryLook look;
    // The board's label depends on the mode, so it stays out of the shared table. An id the table
    // lacks is shown by its raw id with a chevron.
    if (id == u"board")
        look = { lf ? QStringLiteral("Fraktion") : QStringLiteral("Vorstand"), DashboardIcon::Badge, {} };
    else
        look = looks.value(id, { id, DashboardIcon::Chevron, {} });
    // `look` is a copy, so the accent set here does not reach the table: "members" can get
    // ogAccent in one call and lfAccent in the next.
    if (!look.color.isValid())
        look.color = modeAccent(mode);
    return look;
}

EntryLook drawerLook(const QString& id, const QString& mode)
{
    const bool lf = mode == u"lf";
    // The colours stay empty because the accent of the mode overwrites them for every item below.
    // A colour entered here would have no effect.
    static const QHash<QString, EntryLook> looks {
        { "drawer_data", { "Datenverwaltung", DashboardIcon::Data, {} } },
        { "drawer_ehrenamt", { "Ehrenamtspauschale", DashboardIcon::Clock, {} } },
        { "drawer_ehrenamt_pruefen", { "Anträge prüfen", DashboardIcon::Shield, {} } },
        { "drawer_auditors", { "Kassenpruefer", DashboardIcon::Shield, {} } },
        { "drawer_strike_leaders", { "Streikleiter", DashboardIcon::Person, {} } },
        { "drawer_members", { "Mitgliederverzeichnis", DashboardIcon::Group, {} } },
        { "drawer_youth", { "Jugend", DashboardIcon::Star, {} } },
        { "drawer_sbv", { "SBV", DashboardIcon::Shield, {} } },
        { "drawer_senioren", { "Senioren", DashboardIcon::Person, {} } },
        { "drawer_beamte", { "Beamte", DashboardIcon::Badge, {} } },
        { "drawer_frauenvertretung", { "Frauenvertretung", DashboardIcon::Person, {} } },
        { "drawer_statistics", { "Statistik", DashboardIcon::Chart, {} } },
        { "drawer_changes", { "Änderungen", DashboardIcon::Swap, {} } },
        { "drawer_group_email", { "Gruppen-Email", DashboardIcon::Mail, {} } },
        { "drawer_phone_list", { "Telefonliste", DashboardIcon::Phone, {} } },
        { "drawer_familienrs", { "Familienrechtsschutz", DashboardIcon::Shield, {} } },
        { "drawer_outdated_data", { "Veraltete Daten", DashboardIcon::Clock, {} } },
    };
    EntryLook look;
    // The two items whose wording follows the mode are settled before the table is asked.
    if (id == u"drawer_board")
        look = { lf ? QStringLiteral("Fraktionsmitglieder") : QStringLiteral("Vorstand"), DashboardIcon::Badge, {} };
    else if (id == u"drawer_movements")
        look = { lf ? QStringLiteral("Austritte") : QStringLiteral("Bewegungen"), DashboardIcon::Swap, {} };
    else
        look = looks.value(id, { id, DashboardIcon::Chevron, {} });
    look.color = modeAccent(mode);
    return look;
}

// An unknown section comes back as its own id, so a new section needs a branch here to get a
// readable heading.
QString sectionTitle(const QString& id, const QString& mode)
{
    const bool lf = mode == u"lf";
    if (id == u"section_ehrenamt")
        return QStringLiteral("Ehrenamtspauschale");
    if (id == u"section_vorstand")
        return lf ? QStringLiteral("Fraktion") : QStringLiteral("Vorstandsverwaltung");
    if (id == u"section_mitglieder")
        return QStringLiteral("Mitgliederverwaltung");
    if (id == u"section_statistik")
        return QStringLiteral("Mitgliederstatistiken");
    if (id == u"section_kommunikation")
        return QStringLiteral("Kommunikation");
    if (id == u"section_bewegungen")
        return lf ? QStringLiteral("Austritte") : QStringLiteral("Ortsgruppenbewegungen");
    return id;
}

// Any id other than the first two gets the board-jubilee title, so a further card needs its own
// branch before the last return.
QString cardTitle(const QString& cardId)
{
    if (cardId == u"card_birthdays")
        return QStringLiteral("Geburtstage");
    if (cardId == u"card_jubilees")
        return QStringLiteral("Jubilare");
    return QStringLiteral("Vorstandsjubiläen");
}

// The name tells what a click will do, not the present state: "Jugend" while hidden gives "Jugend
// einblenden".
QString visibilityToggleName(const QString& label, bool hidden)
{
    return label + (hidden ? QStringLiteral(" einblenden") : QStringLiteral(" ausblenden"));
}

bool isTileAvailable(const QString& id, const QString& mode, const SettingsData* settings)
{
    const bool lf = mode == u"lf";
    if (ogOnlyTiles.contains(id))
        return !lf;
    // Joining and changing groups need both a mode other than "lf" and an import that allows
    // movements.
    if (id == u"new_entries" || id == u"og_changes")
        return !lf && importAllowsMovements(settings);
    // Exits are offered in "lf" mode whatever the import mode is; elsewhere "xlsx" removes the
    // tile.
    if (id == u"exits")
        return lf || importAllowsMovements(settings);
    return true;
}

bool isDrawerItemAvailable(const QString& id, const QString& mode, const SettingsData* settings)
{
    const bool lf = mode == u"lf";
    if (id == u"drawer_ehrenamt" || id == u"drawer_ehrenamt_pruefen" || id == u"drawer_auditors"
        || id == u"drawer_strike_leaders" || id == u"drawer_senioren" || id == u"drawer_beamte")
        return !lf;
    // Outside "lf" mode the item waits for the settings to load, whereas the matching tiles are
    // offered meanwhile.
    if (id == u"drawer_movements")
        return lf || (settings && importAllowsMovements(settings));
    return true;
}

// Hands out the cell rather than its value, so that the caller can tell a loading count from 0. A
// cell added here also needs a listener in DashboardScreen, or the tile keeps its old number until
// the next rebuild.
const FutureProvider<int>* tileCountCell(const QString& id)
{
    if (id == u"board")
        return &boardMembersCountProvider;
    if (id == u"auditors")
        return &auditorsCountProvider;
    if (id == u"strike_leaders")
        return &strikeLeadersCountProvider;
    if (id == u"outdated_data")
        return &outdatedDataCountProvider;
    if (id == u"new_entries")
        return &newEntriesCountProvider;
    if (id == u"og_changes")
        return &ogChangeCountProvider;
    if (id == u"exits")
        return &exitsCountProvider;
    if (id == u"stat_changes")
        return &changedMemberCountProvider;
    if (id == u"familienrs")
        return &membersWithoutFamRsCountProvider;
    return nullptr;
}

namespace {

// Merges loading, failed and missing data into `fallback`, which suits marks that should stay off
// until something is known.
template <class T> T valueOr(ProviderContainer& container, const FutureProvider<T>& cell, T fallback)
{
    const AsyncValue<T> v = container.read(cell);
    return v.hasData() ? v.value() : fallback;
}

// One of the two signs is enough. The second cell is read only when the first gives 0.
bool volunteerMonthsNeedAttention(ProviderContainer& container)
{
    return valueOr(container, ehrenamtMarkerCountProvider, 0) > 0
        || valueOr(container, ehrenamtPreviousMonthWarningProvider, false);
}

bool volunteerClaimsNeedAttention(ProviderContainer& container)
{
    return valueOr(container, ehrenamtReceivedUnverifiedCountProvider, 0) > 0;
}

} // namespace

bool tileWarning(const QString& id, ProviderContainer& container)
{
    if (id == u"ehrenamt_monate")
        return volunteerMonthsNeedAttention(container);
    if (id == u"ehrenamt_pruefen")
        return volunteerClaimsNeedAttention(container);
    return false;
}

// Changes carry a number and the two volunteer items only a dot. An item without a mark gets the
// default badge, 0 and no dot.
EntryBadge drawerBadge(const QString& id, ProviderContainer& container)
{
    if (id == u"drawer_changes")
        return { valueOr(container, changedMemberCountProvider, 0), false };
    if (id == u"drawer_ehrenamt")
        return { 0, volunteerMonthsNeedAttention(container) };
    if (id == u"drawer_ehrenamt_pruefen")
        return { 0, volunteerClaimsNeedAttention(container) };
    return {};
}

// Has to name each cell that tileWarning() and drawerBadge() read. One left out would change
// without the marks being drawn again.
QList<const ProviderBase*> attentionCells()
{
    return { &changedMemberCountProvider, &ehrenamtMarkerCountProvider, &ehrenamtPreviousMonthWarningProvider,
        &ehrenamtReceivedUnverifiedCountProvider };
}

} // namespace velun
