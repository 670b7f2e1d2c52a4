#include "presentation/offices/widgets/strike_leader_card.h"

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

std::optional<QString> noteOf(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

void fitLines(QPlainTextEdit* edit, int lines)
{
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 16);
}

} // namespace

StrikeLeaderCard::StrikeLeaderCard(
    ProviderContainer& container, StrikeLeaderWithDetails entry, State* state, Options options, QWidget* parent)
    : QFrame(parent)
    , container_(container)
    , entry_(std::move(entry))
    , state_(state)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("strikeLeaderCard"));
    setStyleSheet(QStringLiteral("#strikeLeaderCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 8, 8);
    auto* upper = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(office_ui::boldLabel(entry_.displayName(), this));
    if (!entry_.member)
        left->addWidget(office_ui::notFoundLabel(this));
    else if (entry_.member->activity && !entry_.member->activity->isEmpty())
        left->addWidget(office_ui::greyLabel(*entry_.member->activity, this, true));
    upper->addLayout(left, 1);
    auto* right = new QHBoxLayout;
    right->setAlignment(Qt::AlignTop);
    if (options_.editMode) {
        up_ = office_ui::iconButton(QStringLiteral("▲"), QStringLiteral("Nach oben"), this);
        down_ = office_ui::iconButton(QStringLiteral("▼"), QStringLiteral("Nach unten"), this);
        edit_ = office_ui::iconButton(QStringLiteral("✎"), QStringLiteral("Bearbeiten"), this);
        remove_ = office_ui::iconButton(QStringLiteral("⊖"), QStringLiteral("Entfernen"), this, office_ui::removeColor);
        up_->setEnabled(!options_.first);
        down_->setEnabled(!options_.last);
        for (auto* b : { up_, down_, edit_, remove_ })
            right->addWidget(b);
        connect(up_, &QToolButton::clicked, this, [this] {
            if (options_.moveUp)
                options_.moveUp();
        });
        connect(down_, &QToolButton::clicked, this, [this] {
            if (options_.moveDown)
                options_.moveDown();
        });
        connect(edit_, &QToolButton::clicked, this, &StrikeLeaderCard::openEditDialog);
        connect(remove_, &QToolButton::clicked, this, &StrikeLeaderCard::confirmRemoval);
    }
    if (entry_.member) {
        office_ui::addContactButtons(right, *entry_.member, container_, this, office_ui::strikeLeaderColor);
        office_ui::openMemberCardOnTap(this, container_, *entry_.member);
    }
    upper->addLayout(right);
    column->addLayout(upper);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
    column->addWidget(divider);
    header_ = new QPushButton(this);
    header_->setObjectName(QStringLiteral("notesHeader"));
    header_->setFlat(true);
    header_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #212121; border: none; text-align: left;"
                                     " font-weight: bold; padding: 6px 0; }"));
    column->addWidget(header_);
    section_ = new QWidget(this);
    auto* sectionColumn = new QVBoxLayout(section_);
    sectionColumn->setContentsMargins(0, 0, 0, 0);
    note_ = new QPlainTextEdit(state_->noteText, section_);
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
    setExpanded(state_->expanded);
}

void StrikeLeaderCard::setExpanded(bool on)
{
    state_->expanded = on;
    const bool hasNote = entry_.strikeLeader.notes && !entry_.strikeLeader.notes->isEmpty();
    header_->setText(QStringLiteral("✎ Notizen") + (hasNote ? QStringLiteral("  (1)") : QString())
        + (on ? QStringLiteral("  ▴") : QStringLiteral("  ▾")));
    section_->setVisible(on);
}

void StrikeLeaderCard::saveNotes()
{
    QPointer<QWidget> screen = options_.screen ? options_.screen : this;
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

void StrikeLeaderCard::openEditDialog()
{
    office_ui::FormDialog form = office_ui::makeFormDialog(options_.screen ? options_.screen : this, QStringLiteral("Streikleiter bearbeiten"));
    form.dialog->setObjectName(QStringLiteral("editStrikeLeaderDialog"));
    form.column->addWidget(new QLabel(QStringLiteral("Notizen"), form.dialog));
    auto* field = new QPlainTextEdit(entry_.strikeLeader.notes.value_or(QString()), form.dialog);
    field->setObjectName(QStringLiteral("notes"));
    field->setPlaceholderText(QStringLiteral("Notizen eingeben..."));
    fitLines(field, 4);
    form.column->addWidget(field);
    auto service = container_.read(strikeLeaderServiceProvider);
    const qint64 id = entry_.strikeLeader.id;
    State* state = state_;
    ProviderContainer& container = container_;
    office_ui::finishFormDialog(
        form, QStringLiteral("Speichern"), [service, id, field] { return service->updateNotes(id, noteOf(field->toPlainText())); },
        [state, field, &container] {
            // The card's own field takes the saved text.
            state->noteText = field->toPlainText();
            container.invalidate(activeStrikeLeadersProvider);
        },
        options_.screen, QStringLiteral("Änderungen gespeichert"));
    form.dialog->open();
}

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
