/*
 * Builds the form for naming a strike leader with an optional note and writes the result. The base
 * screen calls write with the chosen member's id. After a success the list of strike leaders and
 * their count are both invalidated.
 */
#include "presentation/offices/add_strike_leader_screen.h"

#include "core/state/providers.h"
#include "domain/providers/home_count_providers.h"
#include "domain/providers/strike_leader_providers.h"
#include "domain/services/strike_leader_service.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace velun {

AddStrikeLeaderScreen::AddStrikeLeaderScreen(ProviderContainer& container, QWidget* parent)
    : AddHolderScreen(container, QStringLiteral("addStrikeLeaderScreen"), QStringLiteral("Streikleiter hinzufügen"),
          office_ui::strikeLeaderColor, QColor(0x4C, 0xAF, 0x50), parent)
{
    auto* notesLabel = new QLabel(QStringLiteral("Notizen (optional)"), form());
    formColumn()->addWidget(notesLabel);
    notes_ = new QPlainTextEdit(form());
    // Without this, Tab would insert a tab character and keyboard users could not move on to the
    // button.
    notes_->setTabChangesFocus(true);
    notesLabel->setBuddy(notes_);
    notes_->setPlaceholderText(QStringLiteral("Notizen eingeben..."));
    // Three lines of text plus 16 pixels: a line spacing of 15 gives 3 * 15 + 16 = 61.
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 3 + 16);
    formColumn()->addWidget(notes_);
    finishForm();
}

void AddStrikeLeaderScreen::write(const QString& memberId)
{
    const QString text = notes_->toPlainText();
    ProviderContainer& container = container_;
    // An empty note is passed as no value; a note of blanks alone is not empty and goes through as
    // typed.
    afterWrite(
        container_.read(strikeLeaderServiceProvider)
            ->addStrikeLeader(memberId, text.isEmpty() ? std::nullopt : std::optional<QString>(text)),
        [&container] {
            container.invalidate(activeStrikeLeadersProvider);
            container.invalidate(strikeLeadersCountProvider);
        },
        QStringLiteral("Streikleiter hinzugefügt"));
}

} // namespace velun
