/*
 * Shows one strike leader with a fold-out note and, in edit mode, sends note changes and the
 * removal to the strike leader service. The open state and the typed text live in a State outside
 * the card, so a new card for the same strike leader can carry on from them. After a successful
 * write the card leaves entry_ alone and invalidates the providers that are out of date. Results
 * are reported on the screen from the options, so that a message does not depend on the card.
 */
#include "presentation/offices/widgets/strike_leader_card.h"

#include "core/theme/app_theme.h"

#include "core/access/accessible_interfaces.h"
#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/widgets/snack_bar_utils.h"
#include "domain/providers/home_count_providers.h"
#include "domain/providers/strike_leader_providers.h"
#include "domain/services/strike_leader_service.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

// An empty text is passed on as no note. Nothing is trimmed, so a single blank still counts as a
// note.
std::optional<QString> noteOf(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Height for the given number of lines plus 16 pixels: 4 lines at a spacing of 18 give 88.
void fitLines(QPlainTextEdit* edit, int lines)
{
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 16);
}

} // namespace

// The state must not be null and has to outlive the card, which reads and writes it but does not
// delete it. The container is kept by reference and must outlive the card too.
StrikeLeaderCard::StrikeLeaderCard(
    ProviderContainer& container, StrikeLeaderWithDetails entry, State* state, Options options, QWidget* parent)
    : QFrame(parent)
    , container_(container)
    , entry_(std::move(entry))
    , state_(state)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("strikeLeaderCard"));
    // The selector with the object name limits background and border to the card itself; without
    // it the widgets inside would get them too.
    setStyleSheet(QStringLiteral("#strikeLeaderCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(AppTheme::current().tint(Qt::white).name(), AppTheme::current().dividerColor.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 8, 8);
    const office_ui::HolderCardHead head = office_ui::addHolderCardHead(column, this, container_, options_,
        entry_.displayName(), QString(), entry_.member ? &*entry_.member : nullptr, office_ui::strikeLeaderColor,
        QStringLiteral("notesHeader"));
    edits_ = head.edits;
    header_ = head.header;
    if (options_.editMode) {
        connect(edits_.edit, &QToolButton::clicked, this, &StrikeLeaderCard::openEditDialog);
        connect(edits_.remove, &QToolButton::clicked, this, &StrikeLeaderCard::confirmRemoval);
    }
    section_ = new QWidget(this);
    auto* sectionColumn = new QVBoxLayout(section_);
    sectionColumn->setContentsMargins(0, 0, 0, 0);
    // Starts from the kept text and not from entry_, so an unsaved draft is back after the list is
    // rebuilt.
    note_ = new QPlainTextEdit(state_->noteText, section_);
    note_->setTabChangesFocus(true);
    note_->setPlaceholderText(QStringLiteral("Notizen eingeben..."));
    note_->setReadOnly(!options_.editMode);
    fitLines(note_, 4);
    sectionColumn->addWidget(note_);
    // The card keeps the text for its strike leader, also while it is not saved.
    connect(note_, &QPlainTextEdit::textChanged, this, [this] { state_->noteText = note_->toPlainText(); });
    if (options_.editMode) {
        saveNotes_ = new QPushButton(QStringLiteral("Notizen speichern"), section_);
        saveNotes_->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; }").arg(office_ui::strikeLeaderColor.name()));
        sectionColumn->addWidget(saveNotes_);
        connect(saveNotes_, &QPushButton::clicked, this, &StrikeLeaderCard::saveNotes);
    }
    column->addWidget(section_);
    connect(header_, &QPushButton::clicked, this, [this] { setExpanded(!state_->expanded); });
    // Applies the kept state and gives the header its first text, so header_ and section_ must
    // exist by now.
    setExpanded(state_->expanded);
}

// The "(1)" stands for a saved note in entry_, not for text being typed. With a saved note and the
// section open the header reads "✎ Notizen  (1)  ▴".
void StrikeLeaderCard::setExpanded(bool on)
{
    state_->expanded = on;
    const bool hasNote = entry_.strikeLeader.notes && !entry_.strikeLeader.notes->isEmpty();
    header_->setText(QStringLiteral("✎ Notizen") + (hasNote ? QStringLiteral("  (1)") : QString())
        + (on ? QStringLiteral("  ▴") : QStringLiteral("  ▾")));
    // Read without the glyphs; open or closed is the button's state.
    header_->setAccessibleName(QStringLiteral("Notizen") + (hasNote ? QStringLiteral(" (1)") : QString()));
    setButtonExpanded(header_, on);
    section_->setVisible(on);
}

void StrikeLeaderCard::saveNotes()
{
    // The callbacks use these locals and not the card, which may be replaced once the provider is
    // invalidated. The QPointer turns null if the screen is destroyed, and then no message is
    // shown.
    QPointer<QWidget> screen = options_.screen ? options_.screen : this;
    // Capturing this by reference refers to the container itself, not to the local name, so it
    // stays valid after the method has returned.
    ProviderContainer& container = container_;
    whenDone(
        container_.read(strikeLeaderServiceProvider)->updateNotes(entry_.strikeLeader.id, noteOf(note_->toPlainText())),
        this,
        [screen, &container] {
            container.invalidate(activeStrikeLeadersProvider);
            if (screen)
                SnackBarUtils::showSuccessSnackBar(screen, QStringLiteral("Notizen gespeichert"));
        },
        [screen](const QString& error) {
            if (screen)
                SnackBarUtils::showErrorSnackBar(screen, QStringLiteral("Fehler beim Speichern: ") + error);
        });
}

// Starts from the saved note, so an unsaved draft in the card does not appear here and is
// overwritten once this dialog has saved.
void StrikeLeaderCard::openEditDialog()
{
    office_ui::FormDialog form = office_ui::makeFormDialog(options_.screen ? options_.screen : this, QStringLiteral("Streikleiter bearbeiten"));
    form.dialog->setObjectName(QStringLiteral("editStrikeLeaderDialog"));
    auto* notesLabel = new QLabel(QStringLiteral("Notizen"), form.dialog);
    form.column->addWidget(notesLabel);
    auto* field = new QPlainTextEdit(entry_.strikeLeader.notes.value_or(QString()), form.dialog);
    notesLabel->setBuddy(field);
    field->setObjectName(QStringLiteral("notes"));
    field->setTabChangesFocus(true);
    field->setPlaceholderText(QStringLiteral("Notizen eingeben..."));
    fitLines(field, 4);
    form.column->addWidget(field);
    auto service = container_.read(strikeLeaderServiceProvider);
    const qint64 id = entry_.strikeLeader.id;
    // The dialog may belong to the screen rather than to the card, so its callbacks take what they
    // need instead of capturing the card.
    State* state = state_;
    ProviderContainer& container = container_;
    office_ui::finishFormDialog(
        form, QStringLiteral("Speichern"), [service, id, field] { return service->updateNotes(id, noteOf(field->toPlainText())); },
        [state, field, &container] {
            // The card's own field takes the saved text.
            state->noteText = field->toPlainText();
            // Comes after the state is set, because a card rebuilt in response reads noteText in
            // its constructor.
            container.invalidate(activeStrikeLeadersProvider);
        },
        options_.screen, QStringLiteral("Änderungen gespeichert"));
    form.dialog->open();
}

// Nothing is written until the dialog is accepted; Cancel rejects it and leaves the strike leader
// in place. If the write fails, no provider is invalidated and the error is shown.
void StrikeLeaderCard::confirmRemoval()
{
    office_ui::FormDialog form = office_ui::makeFormDialog(this, QStringLiteral("Streikleiter entfernen?"));
    form.dialog->setObjectName(QStringLiteral("removeStrikeLeaderDialog"));
    form.column->addWidget(office_ui::plainLabel(entry_.displayName()
            + QStringLiteral(" wird als Streikleiter entfernt.\n\nDas Mitglied bleibt in der Datenbank erhalten."),
        form.dialog));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), form.dialog);
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* confirm = new QPushButton(QStringLiteral("Entfernen"), form.dialog);
    office_ui::makeDanger(confirm);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    form.column->addLayout(buttons);
    QDialog* dialog = form.dialog;
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    // The dialog closes with the answer; the removal follows while the card is still shown.
    connect(dialog, &QDialog::accepted, this, [this] {
        QPointer<QWidget> screen = options_.screen ? options_.screen : this;
        ProviderContainer& container = container_;
        whenDone(
            container_.read(strikeLeaderServiceProvider)->removeStrikeLeader(entry_.strikeLeader.id), this,
            [screen, &container] {
                // A removal changes the number of strike leaders as well as the list, so both
                // providers are invalidated; saving a note leaves the count alone.
                container.invalidate(activeStrikeLeadersProvider);
                container.invalidate(strikeLeadersCountProvider);
                if (screen)
                    SnackBarUtils::showWarningSnackBar(screen, QStringLiteral("Streikleiter entfernt"));
            },
            [screen](const QString& error) {
                if (screen)
                    SnackBarUtils::showErrorSnackBar(screen, QStringLiteral("Fehler: ") + error);
            });
    });
    dialog->open();
}

} // namespace velun
