/*
 * Shows the strike leaders as a list of cards and keeps it in step with
 * activeStrikeLeadersProvider. The provider's listener calls rebuild(), which reads the current
 * value again and shows an error, a loading state, an empty state or fresh cards. Cards are
 * created anew on each list rebuild, while their expansion and note text live in states_, keyed by
 * strike leader id, and are lent to them by pointer. A successful move only invalidates the
 * provider, leaving the redraw to the listener.
 */
#include "presentation/offices/strike_leader_screen.h"

#include "core/theme/app_theme.h"

#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_utils.h"
#include "domain/services/export/export_service.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/strike_leader_providers.h"
#include "domain/services/strike_leader_service.h"
#include "presentation/offices/add_strike_leader_screen.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velun {

StrikeLeaderScreen::StrikeLeaderScreen(ProviderContainer& container, QWidget* parent)
    : OfficeListScreen(container, QStringLiteral("Streikleiter"), office_ui::strikeLeaderColor, parent)
{
    setObjectName(QStringLiteral("strikeLeaderScreen"));
    container_.listen(activeStrikeLeadersProvider, this, [this] { rebuild(); });
    rebuild();
}

QList<StrikeLeaderCard*> StrikeLeaderScreen::cards() const
{
    // Without a list widget the result is an empty list. Otherwise findChildren searches the whole
    // tree below it, not just its direct children.
    return listWidget() ? listWidget()->findChildren<StrikeLeaderCard*>() : QList<StrikeLeaderCard*> {};
}

void StrikeLeaderScreen::rebuild()
{
    const AsyncValue<QList<StrikeLeaderWithDetails>> list = container_.read(activeStrikeLeadersProvider);
    // The error is tested before the value, so a failed load is reported even if an older value is
    // still held. With neither error nor value the list counts as loading.
    if (list.hasError()) {
        auto* text = office_ui::plainLabel(QStringLiteral("Fehler: ") + list.errorMessage(), nullptr);
        text->setAlignment(Qt::AlignCenter);
        showMessage(text);
        return;
    }
    if (!list.hasValue()) {
        showLoading();
        return;
    }
    const QList<StrikeLeaderWithDetails>& entries = list.value();
    if (entries.isEmpty()) {
        showMessage(new EmptyState(symbolIcon(Symbol::People, AppTheme::current().mutedText),
            QStringLiteral("Keine Streikleiter vorhanden"),
            QStringLiteral("Tippen Sie auf + um einen Streikleiter hinzuzufügen")));
        return;
    }
    QVBoxLayout* cards = startList();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The state is created once per id, collapsed and with the loaded notes. On later rebuilds
        // try_emplace leaves the stored one untouched, so an open card stays open.
        const qint64 id = entries[i].strikeLeader.id;
        // Node-based: the cards keep pointers to their state.
        StrikeLeaderCard::State& state
            = states_.try_emplace(id, StrikeLeaderCard::State { false, entries[i].strikeLeader.notes.value_or(QString()) })
                  .first->second;
        StrikeLeaderCard::Options options;
        options.editMode = editMode();
        options.first = i == 0;
        // With three entries, i = 0 is first and i = 2 is last; a single entry is both.
        options.last = i == entries.size() - 1;
        // The callbacks hold the id, not the index, so they still mean the same strike leader if
        // positions shift.
        options.moveUp = [this, id] { move(id, true); };
        options.moveDown = [this, id] { move(id, false); };
        options.id = id;
        options.screen = this;
        cards->addWidget(new StrikeLeaderCard(container_, entries[i], &state, options, cards->parentWidget()));
    }
    showList();
}

void StrikeLeaderScreen::move(qint64 id, bool up)
{
    // A failed move is not reported and the list is not reloaded.
    whenDone(
        container_.read(strikeLeaderServiceProvider)->reorderStrikeLeader(id, up), this,
        [this] { container_.invalidate(activeStrikeLeadersProvider); }, [](const QString&) {});
}

void StrikeLeaderScreen::exportList()
{
    exportDocuments(QStringLiteral("Streikleiter exportieren"), QStringLiteral("streikleiter"),
        [](const ExportService& s) { return s.exportStrikeLeadersToExcel(); }, [](const ExportService& s) { return s.exportStrikeLeadersToPdf(); });
}

void StrikeLeaderScreen::emailAll()
{
    emailAddresses(container_.read(strikeLeaderServiceProvider)->getStrikeLeaderEmails(), QStringLiteral("strikeLeader"));
}

void StrikeLeaderScreen::openAddScreen()
{
    if (auto* nav = Navigator::of(this))
        nav->push(new AddStrikeLeaderScreen(container_));
}

} // namespace velun
