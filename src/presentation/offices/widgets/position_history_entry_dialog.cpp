/*
 * Collects one office entry without storing it. The switch chooses between an earlier office with
 * optional end date and notes, and a new current office; updateMode() adapts the texts and visible
 * rows. submit() emits submitted() and leaves the dialog open, so that the receiver can read
 * entry() and decide when to close it. When rows appear or vanish, event() puts the dialog back in
 * its place.
 */
#include "presentation/offices/widgets/position_history_entry_dialog.h"

#include "core/theme/app_theme.h"

#include "core/utils/future_utils.h"
#include "core/utils/local_day.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/switch_tile.h"
#include "core/widgets/symbol_icon.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

PositionHistoryEntryDialog::PositionHistoryEntryDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("positionHistoryEntryDialog"));
    // Wide enough for the switch's two lines at any text size: wrapped, they overlapped.
    setMinimumWidth(AppTheme::textLength(420));
    auto* column = addDialogFrame(this, QStringLiteral("Eintrag hinzufügen"));
    // Looked up by object name in the frame built above. It may be null, hence the test in
    // updateMode().
    heading_ = findChild<QLabel*>(QStringLiteral("title"));
    switch_ = new SwitchTile(QStringLiteral("Als aktuelles Amt übernehmen"),
        QStringLiteral("Bisheriges Amt wandert in die Historie."), this);
    column->addWidget(switch_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* positionLabel = new QLabel(QStringLiteral("Amt/Position"), this);
    column->addWidget(positionLabel);
    position_ = new QLineEdit(this);
    positionLabel->setBuddy(position_);
    position_->setPlaceholderText(QStringLiteral("z.B. Vorsitzender, Kassenwart..."));
    column->addWidget(position_);
    start_ = new DateFormField(QStringLiteral("Von"), QDateTime::currentDateTime(), this);
    start_->setFirstDate(QDate(1990, 1, 1));
    column->addWidget(start_);

    endRow_ = new QWidget(this);
    auto* endLayout = new QHBoxLayout(endRow_);
    endLayout->setContentsMargins(0, 0, 0, 0);
    endLayout->addWidget(new QLabel(QStringLiteral("Bis (optional)"), endRow_));
    endButton_ = new QPushButton(endRow_);
    endButton_->setProperty("variant", QStringLiteral("outlined"));
    endLayout->addWidget(endButton_, 1);
    clearEnd_ = office_ui::iconButton(symbolIcon(Symbol::Close, AppTheme::current().mutedText), QStringLiteral("Enddatum entfernen"), endRow_);
    endLayout->addWidget(clearEnd_);
    column->addWidget(endRow_);
    notesLabel_ = new QLabel(QStringLiteral("Notizen (optional)"), this);
    column->addWidget(notesLabel_);
    notes_ = new QPlainTextEdit(this);
    notes_->setTabChangesFocus(true);
    notesLabel_->setBuddy(notes_);
    // Room for two lines of text plus 16 pixels: a line spacing of 18 gives 52.
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 2 + 16);
    column->addWidget(notes_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setProperty("variant", QStringLiteral("text"));
    // Push buttons in a QDialog are auto-default; taking that from Cancel keeps it from becoming
    // the button that Enter presses.
    cancel->setAutoDefault(false);
    submit_ = new QPushButton(this);
    buttons->addWidget(cancel);
    buttons->addWidget(submit_);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(submit_, &QPushButton::clicked, this, &PositionHistoryEntryDialog::submit);
    connect(switch_, &SwitchTile::toggled, this, &PositionHistoryEntryDialog::updateMode);
    connect(clearEnd_, &QToolButton::clicked, this, [this] { setEndDate(std::nullopt); });
    connect(endButton_, &QPushButton::clicked, this, [this] {
        const QDate today = QDate::currentDate();
        // Opens on the end date already set, or else on today, with the start date and today as
        // limits. With a start of 1 March 2020 and no end date it opens on today and goes back to
        // 1 March 2020.
        DatePickerDialog::pick(this, end_ ? end_->date() : today, start_->dateTime().date(), today)
            .then(uiContext(), whileAlive(this, [this](std::optional<QDate> day) {
                // No day means nothing was picked, and the earlier end date stays.
                if (day)
                    setEndDate(startOfLocalDay(*day));
            }));
    });
    // These two calls fill in the first texts, so the widgets they touch must all exist by now.
    setEndDate(std::nullopt);
    updateMode();
}

bool PositionHistoryEntryDialog::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // The switch shows or hides rows: the dialog keeps its place in the window at its new height.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        placeInParentWindow(this);
    return handled;
}

// Does the first placing, since event() ignores layout requests while the dialog is hidden.
void PositionHistoryEntryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placeInParentWindow(this);
}

// Keeps end_, the button's text and accessible name, and the clear button in step, so end_ should
// be changed through here.
void PositionHistoryEntryDialog::setEndDate(const std::optional<QDateTime>& end)
{
    end_ = end;
    endButton_->setText(end ? office_ui::dateText(*end) : QStringLiteral("Kein Enddatum"));
    endButton_->setAccessibleName(end ? dateButtonName(QStringLiteral("Bis (optional)"), end->date())
                                      : QStringLiteral("Bis (optional): Kein Enddatum"));
    clearEnd_->setVisible(end.has_value());
}

// Hides the end date and notes in takeover mode but does not clear them, so switching back brings
// the input back.
void PositionHistoryEntryDialog::updateMode()
{
    const bool on = switch_->isChecked();
    const QString title = on ? QStringLiteral("Neues Amt übernehmen") : QStringLiteral("Eintrag hinzufügen");
    setWindowTitle(title);
    if (heading_)
        heading_->setText(title);
    start_->setLabelText(on ? QStringLiteral("Im Amt seit") : QStringLiteral("Von"));
    endRow_->setVisible(!on);
    notesLabel_->setVisible(!on);
    notes_->setVisible(!on);
    submit_->setText(on ? QStringLiteral("Übernehmen") : QStringLiteral("Hinzufügen"));
}

// In takeover mode the hidden end date and notes are left out, so input from the other mode does
// not reach the caller. The position is returned as typed, blanks included.
PositionHistoryEntryDialog::Entry PositionHistoryEntryDialog::entry() const
{
    Entry e;
    e.takeOver = switch_->isChecked();
    e.position = position_->text();
    e.start = start_->dateTime();
    if (!e.takeOver) {
        e.end = end_;
        e.notes = notes_->toPlainText();
    }
    return e;
}

// A position of blanks counts as missing: it gives the warning and no signal.
void PositionHistoryEntryDialog::submit()
{
    if (position_->text().trimmed().isEmpty()) {
        SnackBarUtils::showWarningSnackBar(this, QStringLiteral("Bitte Amt/Position eingeben"));
        return;
    }
    Q_EMIT submitted();
}

} // namespace velun
