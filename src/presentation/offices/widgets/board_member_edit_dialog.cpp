/*
 * Builds the form for one board entry and writes it back in one of two ways. Saving either updates
 * the current office with the position and start date in the upper fields, or, with the switch on
 * and a new office named, passes both the old and the new office to the service in a single
 * rotation. A rotation is first checked for its dates and can be refused before anything is
 * written. The write is asynchronous: success refreshes the board cells and closes the dialog,
 * failure leaves it open with its input.
 */
#include "presentation/offices/widgets/board_member_edit_dialog.h"

#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/switch_tile.h"
#include "domain/providers/board_providers.h"
#include "domain/services/board_service.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

namespace {

// Gives the current and the new start date the same limits, 1 January 2000 and 1 January 2100.
DateFormField* boardDateField(const QString& label, const QDateTime& value, QWidget* parent)
{
    auto* field = new DateFormField(label, value, parent);
    field->setFirstDate(QDate(2000, 1, 1));
    field->setLastDate(QDate(2100, 1, 1));
    return field;
}

} // namespace

BoardMemberEditDialog::BoardMemberEditDialog(
    ProviderContainer& container, BoardMemberWithDetails entry, bool lf, QWidget* screen, QWidget* parent)
    : QDialog(parent)
    , container_(container)
    , entry_(std::move(entry))
    , screen_(screen)
{
    setObjectName(QStringLiteral("boardMemberEditDialog"));
    setMinimumWidth(420);
    auto* column = addDialogFrame(
        this, lf ? QStringLiteral("Fraktionsmitglied bearbeiten") : QStringLiteral("Vorstandsmitglied bearbeiten"));
    const QString hint = lf ? QStringLiteral("z.B. Betriebsratsvorsitzender...")
                            : QStringLiteral("z.B. Vorsitzender, Kassenwart...");
    auto* positionLabel = new QLabel(lf ? QStringLiteral("Funktion (optional)") : QStringLiteral("Position (optional)"), this);
    column->addWidget(positionLabel);
    position_ = new QLineEdit(entry_.boardMember.position, this);
    positionLabel->setBuddy(position_);
    position_->setPlaceholderText(hint);
    column->addWidget(position_);
    start_ = boardDateField(QStringLiteral("Start-Datum"), entry_.boardMember.startDate, this);
    column->addWidget(start_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    // One word feeds three texts, so they stay alike: with lf true the switch reads "Neue Funktion
    // übernehmen", the field label "Neue Funktion" and the date label "Neue Funktion im Amt seit".
    const QString word = lf ? QStringLiteral("Neue Funktion") : QStringLiteral("Neues Amt");
    switch_ = new SwitchTile(word + QStringLiteral(" übernehmen"), QStringLiteral("Das bisherige Amt wandert in die Historie."), this);
    switch_->setAccentColor(office_ui::modeColor(lf));
    column->addWidget(switch_);
    // The fields of the new office share one container, so that the switch can show or hide them
    // with a single connection.
    newOffice_ = new QWidget(this);
    auto* newColumn = new QVBoxLayout(newOffice_);
    newColumn->setContentsMargins(0, 0, 0, 0);
    auto* newPositionLabel = new QLabel(word, newOffice_);
    newColumn->addWidget(newPositionLabel);
    newPosition_ = new QLineEdit(newOffice_);
    newPositionLabel->setBuddy(newPosition_);
    newPosition_->setPlaceholderText(hint);
    newColumn->addWidget(newPosition_);
    newStart_ = boardDateField(word + QStringLiteral(" im Amt seit"), QDateTime::currentDateTime(), newOffice_);
    newColumn->addWidget(newStart_);
    // The toggled signal only reports changes, so the starting state, switch off and fields
    // hidden, is set by hand.
    newOffice_->hide();
    column->addWidget(newOffice_);
    connect(switch_, &SwitchTile::toggled, newOffice_, &QWidget::setVisible);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setProperty("variant", QStringLiteral("text"));
    // Push buttons in a QDialog are auto-default unless told otherwise; with that left on, Return
    // in a text field could press this button and throw the input away.
    cancel->setAutoDefault(false);
    save_ = new QPushButton(QStringLiteral("Speichern"), this);
    buttons->addWidget(cancel);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &BoardMemberEditDialog::save);
}

// Picks between rotation and plain update, checks the dates of a rotation, then starts the write
// and returns. The outcome arrives in the callbacks at the end.
void BoardMemberEditDialog::save()
{
    auto service = container_.read(boardServiceProvider);
    // Both conditions are needed. With the switch on but the new office empty or only blanks, the
    // upper fields are saved as a plain update and nothing is rotated.
    const bool rotate = switch_->isChecked() && !newPosition_->text().trimmed().isEmpty();
    const qint64 id = entry_.boardMember.id;
    const auto refusal
        = rotate ? BoardService::takeOverRefusal(newStart_->dateTime(), start_->dateTime()) : std::nullopt;
    // The refusal comes before the service call and before the save button is disabled, so the
    // user can correct the dates and press it again.
    if (refusal) {
        SnackBarUtils::showWarningSnackBar(this, *refusal);
        return;
    }
    // The old office goes into the history as it stands in the dialog, corrections included.
    QFuture<void> write = rotate
        ? service->rotateBoardOffice(id, entry_.boardMember.memberId, newPosition_->text().trimmed(),
              newStart_->dateTime(), position_->text(), start_->dateTime())
        : service->updateBoardMember(id, position_->text(), start_->dateTime());
    // Blocks a second press while the write is running, which would send the same change twice;
    // the failure callback enables the button again.
    save_->setEnabled(false);
    ProviderContainer& container = container_;
    // Guarded because the screen may be gone when the write ends. The parent stands in when no
    // screen was given or it no longer exists.
    QPointer<QWidget> screen = screen_ ? screen_ : QPointer<QWidget>(parentWidget());
    whenDone(
        write, this,
        [this, rotate, screen, &container] {
            refreshBoardCells(container);
            // After this the dialog is closing, so what follows uses only captured copies, and the
            // message appears over the screen instead of over the dialog.
            accept();
            if (screen)
                SnackBarUtils::showSuccessSnackBar(
                    screen, rotate ? QStringLiteral("Neues Amt übernommen") : QStringLiteral("Änderungen gespeichert"));
        },
        [this](const QString& error) {
            save_->setEnabled(true);
            SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error);
        });
}

} // namespace velun
