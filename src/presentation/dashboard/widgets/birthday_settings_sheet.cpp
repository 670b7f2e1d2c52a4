/*
 * Lets the user pick a date range: three quick-range chips and two date buttons all edit one
 * CongratsPeriod, which holds the days while the sheet is open. A change from a chip or a picker
 * comes back through its changed signal and marks the chips anew. The container sees nothing of
 * this until "Anwenden", so "Abbrechen" only has to reject the dialog.
 */
#include "presentation/dashboard/widgets/birthday_settings_sheet.h"

#include "core/state/providers.h"
#include "core/utils/clock.h"
#include "core/utils/local_day.h"
#include "domain/providers/dashboard_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

BirthdaySettingsSheet::BirthdaySettingsSheet(ProviderContainer& container, QWidget* parent)
    : BottomSheet(parent)
    , container_(container)
{
    setWindowTitle(QStringLiteral("Zeitraum"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(12);
    column->addWidget(makeGrabHandle(this));
    auto* heading = new QLabel(QStringLiteral("Zeitraum"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.3);
    heading->setFont(hf);
    column->addWidget(heading);

    auto* chipRow = new QHBoxLayout;
    const auto addChip = [&](const QString& label, std::function<void()> action) {
        auto* chip = new QPushButton(label, this);
        chip->setAutoDefault(false);
        chip->setStyleSheet(congratsChipStyle);
        makeChoiceChip(chip);
        // Ticked by a click, a key or an assistive tool alike.
        connect(chip, &QPushButton::toggled, this, [action = std::move(action)](bool on) {
            // The chip that loses its tick emits toggled as well, with false; only the newly
            // ticked one may set the period.
            if (on)
                action();
        });
        chipRow->addWidget(chip);
        chips_.append(chip);
    };
    // markChips pairs chips and ranges by index, so a chip added or moved here needs the same
    // change in its array.
    addChip(QStringLiteral("Dieser Monat"), [this] { setMonths(1); });
    addChip(QStringLiteral("Nächste 3 Monate"), [this] { setMonths(3); });
    addChip(QStringLiteral("Dieses Jahr"), [this] { setThisYear(); });
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    const BirthdayDateRange range = container_.read(birthdayDateRangeProvider);
    period_ = new CongratsPeriod(range.from.date(), range.to.date(), this, column);
    connect(period_, &CongratsPeriod::changed, this, [this] { markChips(); });
    // The period emitted changed in its own constructor, before the connection above existed, so
    // the first marking is done by hand.
    markChips();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setProperty("variant", QStringLiteral("text"));
    cancel_->setAutoDefault(false);
    apply_ = new QPushButton(QStringLiteral("Anwenden"), this);
    buttons->addWidget(cancel_);
    buttons->addWidget(apply_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
    focusChosenChip(chips_);
}

QPushButton* BirthdaySettingsSheet::chip(const QString& label) const
{
    for (QPushButton* c : chips_)
        if (c->text() == label)
            return c;
    return nullptr;
}

namespace {

std::pair<QDate, QDate> monthsFromNow(int months)
{
    const QDate today = Clock::today();
    const QDate from(today.year(), today.month(), 1);
    // Stepping back one day from the first of a month gives the right last day for every month
    // length: in November, three months lead to 1 February and so to 31 January.
    return { from, from.addMonths(months).addDays(-1) };
}

std::pair<QDate, QDate> thisYear()
{
    const int year = Clock::today().year();
    return { QDate(year, 1, 1), QDate(year, 12, 31) };
}

} // namespace

void BirthdaySettingsSheet::setMonths(int months)
{
    const auto [from, to] = monthsFromNow(months);
    period_->set(from, to);
}

void BirthdaySettingsSheet::setThisYear()
{
    const auto [from, to] = thisYear();
    period_->set(from, to);
}

void BirthdaySettingsSheet::markChips()
{
    const std::pair<QDate, QDate> shown { period_->from(), period_->to() };
    const std::pair<QDate, QDate> ranges[] = { monthsFromNow(1), monthsFromNow(3), thisYear() };
    QPushButton* chosen = nullptr;
    for (int i = 0; i < chips_.size() && i < 3; ++i) {
        // Days picked by hand tick a chip too when they equal its range; with no match, chosen
        // stays null and no chip is ticked.
        if (!chosen && ranges[i] == shown)
            chosen = chips_[i];
    }
    markChosenChip(chips_, chosen);
}

void BirthdaySettingsSheet::apply()
{
    // Both ends are stored as the start of their local day, so the end names the last day rather
    // than its final moment. The range is set before the birthdays are invalidated, so that a
    // reload finds the new period.
    container_.notifier(birthdayDateRangeProvider)
        .set(BirthdayDateRange{startOfLocalDay(period_->from()), startOfLocalDay(period_->to())});
    container_.invalidate(birthdaysInRangeProvider);
    accept();
}

} // namespace velun
