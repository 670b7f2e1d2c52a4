#include "core/widgets/date_picker_dialog.h"

#include "core/widgets/dialog_future.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

void nameCalendarControls(QCalendarWidget* calendar)
{
    const std::pair<const char*, const char*> names[] = {
        { "qt_calendar_prevmonth", "Vorheriger Monat" },
        { "qt_calendar_nextmonth", "Nächster Monat" },
        { "qt_calendar_yearedit", "Jahr" },
        { "qt_calendar_calendarview", "Kalender" },
    };
    calendar->setAccessibleName(QStringLiteral("Kalender"));
    for (const auto& [object, name] : names) {
        if (auto* w = calendar->findChild<QWidget*>(QLatin1String(object)))
            w->setAccessibleName(QString::fromUtf8(name));
    }
}

DatePickerDialog::DatePickerDialog(const QDate& initial, const QDate& first, const QDate& last, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select date"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 8);

    heading_ = new QLabel(QStringLiteral("Select date"), this);
    heading_->setTextFormat(Qt::PlainText);
    column->addWidget(heading_);

    calendar_ = new QCalendarWidget(this);
    calendar_->setDateRange(first, last);
    calendar_->setSelectedDate(initial);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    calendar_->setMinimumSize(320, 260);
    nameCalendarControls(calendar_);
    column->addWidget(calendar_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setProperty("variant", QStringLiteral("text"));
    cancel_->setAutoDefault(false);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setProperty("variant", QStringLiteral("text"));
    ok_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
}

QDate DatePickerDialog::selectedDate() const
{
    return calendar_->selectedDate();
}

void DatePickerDialog::setHelpText(const QString& text)
{
    heading_->setText(text);
}

QFuture<std::optional<QDate>> DatePickerDialog::pick(QWidget* context, const QDate& initial, const QDate& first,
                                                     const QDate& last, const QString& helpText)
{
    auto* dialog = new DatePickerDialog(initial, first, last, context);
    if (!helpText.isEmpty())
        dialog->setHelpText(helpText);
    return dialogFuture<std::optional<QDate>>(
        dialog,
        [dialog](int code) -> std::optional<QDate> {
            if (code != QDialog::Accepted)
                return std::nullopt;
            return dialog->selectedDate();
        },
        std::nullopt);
}

} // namespace velun
