#include "presentation/dashboard/widgets/birthday_settings_sheet.h"

#include "core/state/providers.h"
#include "core/utils/clock.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/dashboard_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

QPushButton* congratsDateButton(const QString& label, QWidget* parent, QVBoxLayout* into)
{
    auto* caption = new QLabel(label, parent);
    caption->setStyleSheet(QStringLiteral("color: #616161;"));
    into->addWidget(caption);
    auto* b = new QPushButton(parent);
    b->setIcon(symbolIcon(Symbol::Calendar, QColor(0x616161)));
    b->setAccessibleName(label);
    b->setAutoDefault(false);
    b->setProperty("variant", QStringLiteral("field"));
    into->addWidget(b);
    return b;
}

BirthdaySettingsSheet::BirthdaySettingsSheet(ProviderContainer& container, QWidget* parent)
    : BottomSheet(parent)
    , container_(container)
{
    const BirthdayDateRange range = container_.read(birthdayDateRangeProvider);
    from_ = range.from.date();
    to_ = range.to.date();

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
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #BDBDBD; border-radius: 14px; padding: 4px 12px; }"));
        connect(chip, &QPushButton::clicked, this, std::move(action));
        chipRow->addWidget(chip);
        chips_.append(chip);
    };
    addChip(QStringLiteral("Dieser Monat"), [this] { setMonths(1); });
    addChip(QStringLiteral("Nächste 3 Monate"), [this] { setMonths(3); });
    addChip(QStringLiteral("Dieses Jahr"), [this] { setThisYear(); });
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    auto* dates = new QHBoxLayout;
    auto* fromColumn = new QVBoxLayout;
    auto* toColumn = new QVBoxLayout;
    fromButton_ = congratsDateButton(QStringLiteral("Von"), this, fromColumn);
    toButton_ = congratsDateButton(QStringLiteral("Bis"), this, toColumn);
    dates->addLayout(fromColumn, 1);
    dates->addLayout(toColumn, 1);
    column->addLayout(dates);
    connect(fromButton_, &QPushButton::clicked, this, [this] { pickDate(true); });
    connect(toButton_, &QPushButton::clicked, this, [this] { pickDate(false); });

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
    updateFields();
}

QPushButton* BirthdaySettingsSheet::chip(const QString& label) const
{
    for (QPushButton* c : chips_)
        if (c->text() == label)
            return c;
    return nullptr;
}

void BirthdaySettingsSheet::setMonths(int months)
{
    const QDate today = Clock::today();
    from_ = QDate(today.year(), today.month(), 1);
    to_ = from_.addMonths(months).addDays(-1);
    updateFields();
}

void BirthdaySettingsSheet::setThisYear()
{
    const int year = Clock::today().year();
    from_ = QDate(year, 1, 1);
    to_ = QDate(year, 12, 31);
    updateFields();
}

void BirthdaySettingsSheet::pickDate(bool isFrom)
{
    const QPointer<BirthdaySettingsSheet> self(this);
    DatePickerDialog::pick(this, isFrom ? from_ : to_, congratsFirstDay, congratsLastDay)
        .then(this, [self, isFrom](std::optional<QDate> d) {
            if (self && d)
                self->pickedDate(isFrom, *d);
        });
}

void BirthdaySettingsSheet::pickedDate(bool isFrom, const QDate& date)
{
    if (isFrom) {
        from_ = date;
        if (from_ > to_)
            to_ = from_;
    } else {
        to_ = date;
        if (to_ < from_)
            from_ = to_;
    }
    updateFields();
}

void BirthdaySettingsSheet::apply()
{
    container_.notifier(birthdayDateRangeProvider).set(BirthdayDateRange{from_.startOfDay(), to_.startOfDay()});
    container_.invalidate(birthdaysInRangeProvider);
    accept();
}

void BirthdaySettingsSheet::updateFields()
{
    fromButton_->setText(from_.toString(QStringLiteral("dd.MM.yyyy")));
    toButton_->setText(to_.toString(QStringLiteral("dd.MM.yyyy")));
}

} // namespace velun
