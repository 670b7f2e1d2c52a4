/*
 * Shows a date in a button made of three labels (calendar, text, arrow) and lets the user change
 * it in a picker. The value changes in setDateTime() alone, which the picker's answer goes through
 * too, so the shown text, the name for screen readers and the change signal stay in step with it.
 * The style sheet is built from the theme, with the focus colour as its one variable part.
 */
#include "core/widgets/date_form_field.h"

#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/utils/local_day.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/symbol_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

QString dateButtonName(const QString& label, const QDate& date)
{
    if (!date.isValid())
        return label;
    return label + QStringLiteral(": ") + date.toString(QStringLiteral("dd.MM.yyyy"));
}

DateFormField::DateFormField(const QString& label, const QDateTime& initial, QWidget* parent)
    : QWidget(parent), value_(initial)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    label_ = new QLabel(label, this);
    label_->setTextFormat(Qt::PlainText);
    column->addWidget(label_);

    const ThemeData& theme = AppTheme::current();
    // The button's name carries the label, so the label is no buddy: a screen reader would
    // speak it once as the label and once more in the name.
    button_ = new QPushButton(this);
    button_->setCursor(Qt::PointingHandCursor);
    button_->setMinimumHeight(40);
    // The labels lie inside the button, which has no text of its own; that is why setDateTime()
    // gives it an accessible name.
    auto* row = new QHBoxLayout(button_);
    row->setContentsMargins(10, 0, 8, 0);
    row->setSpacing(8);
    leading_ = new QLabel(button_);
    leading_->setPixmap(symbolIcon(Symbol::Calendar, theme.onSurfaceVariant).pixmap(20, 20));
    row->addWidget(leading_);
    text_ = new QLabel(button_);
    text_->setTextFormat(Qt::PlainText);
    row->addWidget(text_, 1);
    trailing_ = new QLabel(button_);
    trailing_->setPixmap(symbolIcon(Symbol::ArrowDropDown, theme.onSurfaceVariant).pixmap(24, 24));
    row->addWidget(trailing_);
    column->addWidget(button_);

    applyStyle(theme.inputFocusedBorder);
    connect(button_, &QPushButton::clicked, this, &DateFormField::openPicker);
    // The value is already `initial` here, so this fills in the text and the name without sending
    // the signal.
    setDateTime(initial);
}

void DateFormField::setDateTime(const QDateTime& value)
{
    // Compared before the old value is overwritten. Setting an equal value still refreshes the
    // text and name but stays silent.
    const bool changed = value != value_;
    value_ = value;
    text_->setText(displayText());
    button_->setAccessibleName(dateButtonName(label_->text(), value_.date()));
    if (changed)
        Q_EMIT dateTimeChanged(value_);
}

void DateFormField::setLabelText(const QString& label)
{
    label_->setText(label);
    // The name contains the label, so it has to be rebuilt along with it.
    button_->setAccessibleName(dateButtonName(label, value_.date()));
}

void DateFormField::setAccentColor(const QColor& color)
{
    leading_->setPixmap(symbolIcon(Symbol::Calendar, color).pixmap(20, 20));
    // The focus colour is part of the one style sheet, so the whole sheet is set again. The arrow
    // keeps the theme's colour.
    applyStyle(color);
}

// Drawn like the text inputs; `focus` colours the border while the field has the focus.
void DateFormField::applyStyle(const QColor& focus)
{
    const ThemeData& theme = AppTheme::current();
    // The first arg() call fills %1 to %3 in one go, including repeated marks, the next ones %4
    // and %5. Their order therefore has to follow the numbers.
    button_->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3;"
                                          " border-radius: %4px; padding: 0px; min-height: 38px; text-align: left; }"
                                          "QPushButton:hover { background-color: %1; border-color: %2; }"
                                          "QPushButton:focus { border: 2px solid %5; }")
                               .arg(theme.surface.name(), theme.onSurface.name(), theme.outline.name())
                               .arg(theme.inputRadius)
                               .arg(focus.name()));
}

QString DateFormField::displayText() const
{
    // An invalid date gives an empty text, so the field then shows only its two symbols.
    return value_.toString(QStringLiteral("dd.MM.yyyy"));
}

void DateFormField::openPicker()
{
    // The picker answers later, so a second click could arrive while one is open; the flag keeps
    // it to one.
    if (picking_)
        return;
    picking_ = true;
    // Without a set latest day it is the current one, taken when the picker opens.
    DatePickerDialog::pick(this, value_.date(), first_, last_.isValid() ? last_ : QDate::currentDate())
        .then(uiContext(), whileAlive(this, [this](std::optional<QDate> day) {
            // Cleared for either answer, before the value is set; otherwise closing the picker
            // without a choice would leave the field dead.
            picking_ = false;
            // No day means the picker was closed, and the value stays. A picked day loses the old
            // time: with 14:30 stored, picking the same day gives its start, which differs and so
            // sends the signal.
            if (day)
                setDateTime(startOfLocalDay(*day));
        }));
}

} // namespace velun
