/*
 * Shows the active auditors as a list of cards and offers export, mail and adding on top of the
 * base list screen. The list is driven by one provider: the constructor listens to it, and each
 * change runs rebuild, which shows an error, a loading view, an empty message or a fresh set of
 * cards. Moving a card writes the new order and invalidates that provider, so the screen does not
 * reorder its cards itself.
 */
#include "presentation/offices/auditor_screen.h"

#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_utils.h"
#include "domain/services/export/export_service.h"
#include "domain/providers/auditor_providers.h"
#include "domain/services/auditor_service.h"
#include "presentation/offices/add_auditor_screen.h"
#include "presentation/offices/widgets/auditor_card.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velun {

AuditorScreen::AuditorScreen(ProviderContainer& container, QWidget* parent)
    : OfficeListScreen(container, QStringLiteral("Kassenprüfer"), office_ui::auditorColor, parent)
{
    setObjectName(QStringLiteral("auditorScreen"));
    container_.listen(activeAuditorsProvider, this, [this] { rebuild(); });
    // The first fill is started here because a virtual call in the base constructor would not
    // reach this class's override.
    rebuild();
}

QList<AuditorCard*> AuditorScreen::cards() const
{
    // Without a list widget the result is an empty list, so callers need no null check.
    return listWidget() ? listWidget()->findChildren<AuditorCard*>() : QList<AuditorCard*> {};
}

void AuditorScreen::rebuild()
{
    const AsyncValue<QList<AuditorWithDetails>> list = container_.read(activeAuditorsProvider);
    // The error is checked first, so it wins over a list that may still be held from before.
    if (list.hasError()) {
        auto* text = office_ui::plainLabel(QStringLiteral("Fehler: ") + list.errorMessage(), nullptr);
        text->setAlignment(Qt::AlignCenter);
        showMessage(text);
        return;
    }
    // While it is computed again after a write the previous list stays.
    if (!list.hasValue()) {
        showLoading();
        return;
    }
    const QList<AuditorWithDetails>& entries = list.value();
    if (entries.isEmpty()) {
        auto* text = office_ui::plainLabel(QStringLiteral("Keine Kassenprüfer\n\nTippe auf + um welche hinzuzufügen"), nullptr);
        text->setAlignment(Qt::AlignCenter);
        showMessage(text);
        return;
    }
    QVBoxLayout* cards = startList();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Copied out so that the callbacks below hold the id by value and do not depend on the
        // entries, which end with this function.
        const qint64 id = entries[i].auditor.id;
        AuditorCard::Options options;
        options.editMode = editMode();
        options.first = i == 0;
        options.last = i == entries.size() - 1;
        // Cards are made anew on each rebuild, so their open state comes from this map. If auditor
        // 7 is opened, expandedChanged stores true under 7 and the next rebuild passes true; an id
        // not in the map starts closed.
        options.expanded = expanded_.value(id, false);
        options.moveUp = [this, id] { move(id, true); };
        options.moveDown = [this, id] { move(id, false); };
        options.id = id;
        options.expandedChanged = [this, id](bool on) { expanded_.insert(id, on); };
        options.screen = this;
        cards->addWidget(new AuditorCard(container_, entries[i], options, cards->parentWidget()));
    }
    showList();
}

void AuditorScreen::move(qint64 id, bool up)
{
    // A failed move is not reported and the list is not reloaded.
    whenDone(
        container_.read(auditorServiceProvider)->reorderAuditor(id, up), this,
        [this] { container_.invalidate(activeAuditorsProvider); }, [](const QString&) {});
}

void AuditorScreen::exportList()
{
    exportDocuments(QStringLiteral("Kassenprüfer exportieren"), QStringLiteral("kassenpruefer"),
        [](const ExportService& s) { return s.exportAuditorsToExcel(); }, [](const ExportService& s) { return s.exportAuditorsToPdf(); });
}

void AuditorScreen::emailAll()
{
    emailAddresses(container_.read(auditorServiceProvider)->getAllAuditorEmails(), QStringLiteral("auditor"));
}

void AuditorScreen::openAddScreen()
{
    // Without a navigator above this screen nothing is opened.
    if (auto* nav = Navigator::of(this))
        nav->push(new AddAuditorScreen(container_));
}

} // namespace velun
