/*
 * Keeps a period of two days and the buttons that show and change them, along with helpers for the
 * chips of quick ranges. New days arrive through set or pickedDate, and both end in update, which
 * rewrites the buttons and emits changed. The constructor calls update too, so the buttons are
 * filled at once, but that first signal comes before an owner can connect to it.
 */
#include "presentation/dashboard/widgets/congrats_period.h"

#include "core/theme/app_theme.h"

#include "core/utils/future_utils.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/symbol_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velun {

QPushButton* congratsDateButton(const QString& label, QWidget* parent, QVBoxLayout* into)
{
    auto* caption = new QLabel(label, parent);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().ink(QColor(0x616161)).name()));
    into->addWidget(caption);
    // The button's name carries the caption and the day, so the caption is no buddy: a screen
    // reader would speak it once as the label and once more in the name ("Von Von: …").
    auto* b = new QPushButton(parent);
    b->setIcon(symbolIcon(Symbol::Calendar, QColor(0x616161)));
    // This is a starting name only; CongratsPeriod::update replaces it once there is a day to go
    // with it.
    b->setAccessibleName(label);
    b->setAutoDefault(false);
    b->setProperty("variant", QStringLiteral("field"));
    into->addWidget(b);
    return b;
}

void makeChoiceChip(QPushButton* chip)
{
    chip->setCheckable(true);
    // Qt groups auto-exclusive buttons by their parent widget, so a second, independent set of
    // chips needs a parent of its own.
    chip->setAutoExclusive(true);
}

void focusChosenChip(const QList<QPushButton*>& chips)
{
    for (QPushButton* chip : chips) {
        if (chip->isChecked()) {
            chip->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// A null chosen equals no chip and so clears them all. With signals on, ticking a chip could run
// its action, which may set the period and lead back here.
void markChosenChip(const QList<QPushButton*>& chips, QPushButton* chosen)
{
    for (QPushButton* chip : chips) {
        // Only what is shown changes here, not the period.
        const QSignalBlocker quiet(chip);
        // An exclusive set keeps its checked button; let go of it to show none chosen.
        chip->setAutoExclusive(false);
        chip->setChecked(chip == chosen);
        chip->setAutoExclusive(true);
    }
}

CongratsPeriod::CongratsPeriod(const QDate& from, const QDate& to, QWidget* sheet, QVBoxLayout* into)
    : QObject(sheet)
    , sheet_(sheet)
    , from_(from)
    , to_(to)
{
    auto* dates = new QHBoxLayout;
    auto* fromColumn = new QVBoxLayout;
    auto* toColumn = new QVBoxLayout;
    fromButton_ = congratsDateButton(QStringLiteral("Von"), sheet, fromColumn);
    toButton_ = congratsDateButton(QStringLiteral("Bis"), sheet, toColumn);
    dates->addLayout(fromColumn, 1);
    dates->addLayout(toColumn, 1);
    into->addLayout(dates);
    connect(fromButton_, &QPushButton::clicked, this, [this] { pickDate(true); });
    connect(toButton_, &QPushButton::clicked, this, [this] { pickDate(false); });
    update();
}

// Takes the days as given, without the ordering that pickedDate does, so the caller must pass a
// from that is not after to.
void CongratsPeriod::set(const QDate& from, const QDate& to)
{
    from_ = from;
    to_ = to;
    update();
}

void CongratsPeriod::pickDate(bool isFrom)
{
    // The answer comes later, when the sheet and this object may be gone; the guarded pointer and
    // whileAlive cover that. An empty answer leaves the period unchanged.
    const QPointer<CongratsPeriod> self(this);
    DatePickerDialog::pick(sheet_, isFrom ? from_ : to_, congratsFirstDay, congratsLastDay)
        .then(uiContext(), whileAlive(this, [self, isFrom](std::optional<QDate> d) {
            if (self && d)
                self->pickedDate(isFrom, *d);
        }));
}

void CongratsPeriod::pickedDate(bool isFrom, const QDate& date)
{
    // The day just picked wins and the other end follows it if the order would break. With 1 to 31
    // March shown, picking 15 April as "Von" gives 15 April for both ends; picking 10 February as
    // "Bis" gives 10 February for both.
    if (isFrom) {
        from_ = date;
        if (from_ > to_)
            to_ = from_;
    } else {
        to_ = date;
        if (to_ < from_)
            from_ = to_;
    }
    update();
}

void CongratsPeriod::update()
{
    fromButton_->setText(from_.toString(QStringLiteral("dd.MM.yyyy")));
    toButton_->setText(to_.toString(QStringLiteral("dd.MM.yyyy")));
    fromButton_->setAccessibleName(dateButtonName(QStringLiteral("Von"), from_));
    toButton_->setAccessibleName(dateButtonName(QStringLiteral("Bis"), to_));
    // Emitted last, so that listeners find the days and the buttons already up to date. It is sent
    // even when the days are the same as before.
    Q_EMIT changed();
}

} // namespace velun
