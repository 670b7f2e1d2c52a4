/*
 * Builds one card of the board list from a copied entry: labels on the left, buttons on the right,
 * and a jubilee badge recomputed when the settings change. Edit controls exist only in edit mode,
 * and contact buttons and the tap on the card only when the entry has its member. The dialogs are
 * opened without blocking and delete themselves on closing. A removal runs as an asynchronous
 * write; on success the board cells are refreshed, which can replace the card, so its callbacks
 * work on copies taken beforehand and not on the card.
 */
#include "presentation/offices/widgets/board_member_card.h"

#include "core/theme/app_theme.h"

#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/widgets/confirm_dialog.h"
#include "core/access/focus_keys.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/board_providers.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/board_jubilee_service.h"
#include "domain/services/board_service.h"
#include "presentation/member/widgets/contact_button.h"
#include "presentation/offices/widgets/board_member_edit_dialog.h"
#include "presentation/offices/widgets/office_ui.h"
#include "presentation/offices/widgets/position_history_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

BoardMemberCard::BoardMemberCard(
    ProviderContainer& container, BoardMemberWithDetails entry, Options options, QWidget* parent)
    : QFrame(parent)
    , container_(container)
    , entry_(std::move(entry))
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("boardMemberCard"));
    setFrameShape(QFrame::StyledPanel);
    // The id selector keeps background and border off the child labels and buttons. It matches
    // through the object name set above, so the two must change together.
    setStyleSheet(QStringLiteral("#boardMemberCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(AppTheme::current().tint(Qt::white).name(), AppTheme::current().dividerColor.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);

    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(office_ui::boldLabel(entry_.displayName(), this));
    if (!entry_.boardMember.position.isEmpty())
        left->addWidget(office_ui::greyLabel(entry_.boardMember.position, this));
    const QString since = QStringLiteral("Im Amt seit: ") + office_ui::dateText(entry_.boardSince);
    left->addWidget(office_ui::plainLabel(since, this));
    // Created empty and hidden; updateBadge at the end of the constructor decides on text and
    // visibility.
    badge_ = office_ui::plainLabel(QString(), this);
    badge_->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 2px 8px;").arg(AppTheme::current().tint(QColor(0xFFC107)).name()));
    badge_->setWordWrap(false);
    // Maximum width keeps the coloured pill as narrow as its text; otherwise it could stretch
    // across the whole left column.
    badge_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    badge_->hide();
    left->addWidget(badge_);
    if (entry_.member && entry_.member->activity && !entry_.member->activity->isEmpty())
        left->addWidget(office_ui::greyLabel(*entry_.member->activity, this, true));
    // An entry can lack its member. The card then still shows the office and its history button,
    // but leaves out the contact buttons and the tap further down.
    if (!entry_.member)
        left->addWidget(office_ui::notFoundLabel(this));
    row->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    right->setAlignment(Qt::AlignTop | Qt::AlignRight);
    if (options_.editMode) {
        auto* edits = new QHBoxLayout;
        edits_ = office_ui::addEditButtons(edits, this, options_, entry_.displayName());
        right->addLayout(edits);
        connect(edits_.edit, &QToolButton::clicked, this, &BoardMemberCard::openEditDialog);
        connect(edits_.remove, &QToolButton::clicked, this, &BoardMemberCard::confirmRemoval);
        // The key carries the row id, so that it is the same on the card rebuilt for this entry
        // and differs from those of the other cards.
        setFocusKey(edits_.edit, QStringLiteral("edit:%1").arg(entry_.boardMember.id));
    }
    auto* always = new QHBoxLayout;
    always->addStretch(1);
    history_ = new ContactButton(symbolIcon(Symbol::Restore, AppTheme::current().onSurface), QStringLiteral("Ämter-Historie"),
        [this] { openHistoryDialog(); }, std::nullopt, this);
    // The board is built anew after a change in the dialogs these open: the keyboard comes back
    // to the same button of the new card.
    setFocusKey(history_, QStringLiteral("history:%1").arg(entry_.boardMember.id));
    // One such button on every card: the name says whose history it opens.
    history_->setAccessibleName(QStringLiteral("Ämter-Historie von ") + entry_.displayName());
    always->addWidget(history_);
    if (entry_.member) {
        office_ui::addContactButtons(always, *entry_.member, container_, this);
        office_ui::openMemberCardOnTap(this, container_, *entry_.member, { entry_.boardMember.position, since });
    }
    right->addLayout(always);
    row->addLayout(right);

    // The subscription covers later settings changes; the direct call sets the badge for the
    // settings as they are now. Both need badge_ and entry_ in place.
    container_.listen(settingsProvider, this, [this] { updateBadge(); });
    updateBadge();
}

// Leaves years empty while the settings have no value or the jubilees are switched off, and
// otherwise takes the service's answer for the board-since date, today and the parsed further
// years. An empty result hides the badge. With 25 and lf false the text becomes "🎉 25 Jahre im
// Vorstand"; with lf true it ends in "in der Fraktion".
void BoardMemberCard::updateBadge()
{
    const AsyncValue<SettingsData> settings = container_.read(settingsProvider);
    std::optional<int> years;
    if (settings.hasValue() && settings.value().boardJubileeEnabled)
        years = BoardJubileeService::jubileeYearsThisYear(entry_.boardSince, QDateTime::currentDateTime(),
            BoardJubileeService::parseYears(settings.value().boardJubileeCustomYears));
    badge_->setVisible(years.has_value());
    if (years)
        badge_->setText(QStringLiteral("🎉 %1 Jahre ").arg(*years)
            + (options_.lf ? QStringLiteral("in der Fraktion") : QStringLiteral("im Vorstand")));
}

// Without a screen in the options the card itself is the parent, and Qt then deletes an open
// dialog together with the card.
QWidget* BoardMemberCard::dialogParent()
{
    return options_.screen ? options_.screen : this;
}

void BoardMemberCard::openEditDialog()
{
    // Kept by the screen: the card is rebuilt when the board reloads.
    auto* dialog = new BoardMemberEditDialog(container_, entry_, options_.lf, options_.screen, dialogParent());
    // open() returns at once and nothing here keeps the pointer, so the dialog has to free itself
    // when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void BoardMemberCard::openHistoryDialog()
{
    // Kept by the screen: it stays open while the board reloads after its changes.
    auto* dialog = new PositionHistoryDialog(container_, entry_, dialogParent());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Asks before ending the term and starts the write only on the yes button. The dialog closes after
// a successful write; after a failed one it stays open and shows the error, so the user can try
// again or cancel.
void BoardMemberCard::confirmRemoval()
{
    // Copied into a local because the callbacks run later and must not reach through the card for
    // its options.
    const bool lf = options_.lf;
    auto* dialog = new ConfirmDialog(lf ? QStringLiteral("Fraktionsmitglied entfernen?")
                                        : QStringLiteral("Vorstandsmitglied entfernen?"),
        entry_.displayName() + QStringLiteral(" wird ")
            + (lf ? QStringLiteral("aus der Fraktion") : QStringLiteral("aus dem Vorstand"))
            + QStringLiteral(" entfernt.\n\nDas Mitglied bleibt in der Datenbank erhalten."),
        QStringLiteral("Abbrechen"), QStringLiteral("Entfernen"), dialogParent());
    dialog->setObjectName(QStringLiteral("removeBoardMemberDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    office_ui::makeDanger(dialog->yesButton());
    // The answer is handled here so that a failure leaves the confirmation open.
    disconnect(dialog->yesButton(), nullptr, dialog, nullptr);
    // The pointer turns null if the widget is destroyed before the write ends; the success
    // callback tests it before showing the message.
    QPointer<QWidget> screen = options_.screen ? options_.screen : this;
    // Nothing of the card is used once the dialog is open: the board may reload meanwhile.
    ProviderContainer& container = container_;
    const qint64 id = entry_.boardMember.id;
    // This connection has to come after the disconnect above, which cuts everything from the
    // button to the dialog: the dialog is the receiver here too, so in the other order this
    // handler would be lost. As receiver it also ends the connection when it is destroyed.
    connect(dialog->yesButton(), &QPushButton::clicked, dialog, [dialog, lf, screen, id, &container] {
        whenDone(
            container.read(boardServiceProvider)->removeBoardMember(id), dialog,
            [dialog, lf, screen, &container] {
                // The cells are refreshed before the dialog closes, and the message goes to the
                // screen since the dialog is no longer there to carry it.
                refreshBoardCells(container);
                dialog->accept();
                if (screen)
                    SnackBarUtils::showSuccessSnackBar(screen,
                        lf ? QStringLiteral("Fraktionsmitglied entfernt") : QStringLiteral("Vorstandsmitglied entfernt"));
            },
            [dialog](const QString& error) { SnackBarUtils::showErrorSnackBar(dialog, QStringLiteral("Fehler: ") + error); });
    });
    dialog->open();
}

} // namespace velun
