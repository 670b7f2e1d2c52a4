/*
 * Joins a check box, an icon and a label into one row that toggles as a whole. The state lives in
 * box_; a change by the user or by setChecked() ends in refresh(), which recolours icon and label.
 * A change made through setChecked() is not passed on as toggled.
 */
#include "presentation/phone_list/widgets/filter_checkbox.h"

#include "core/theme/app_theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace velun {

FilterCheckbox::FilterCheckbox(const QString& label, Symbol symbol, const QColor& colour, QWidget* parent)
    : QWidget(parent), symbol_(symbol), colour_(colour)
{
    setObjectName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    box_ = new QCheckBox(this);
    box_->setAccessibleName(label);
    box_->setCursor(Qt::PointingHandCursor);
    box_->setStyleSheet(QStringLiteral("QCheckBox::indicator:checked { background-color: %1; border: 2px solid %1;"
                                       " border-radius: 3px; }")
                            .arg(colour.name()));
    row->addWidget(box_);
    icon_ = new QLabel(this);
    row->addWidget(icon_);
    label_ = new QLabel(label, this);
    label_->setTextFormat(Qt::PlainText);
    // A tap anywhere on the row toggles the box; the label hands it on as its buddy.
    label_->setBuddy(box_);
    label_->setCursor(Qt::PointingHandCursor);
    row->addWidget(label_, 1);
    connect(box_, &QCheckBox::toggled, this, [this](bool on) {
        refresh();
        Q_EMIT toggled(on);
    });
    refresh();
}

bool FilterCheckbox::isChecked() const
{
    return box_->isChecked();
}

void FilterCheckbox::setChecked(bool on)
{
    // Blocking box_ also silences the handler that calls refresh(), so it is called by hand below.
    // Without the block, restoring a value would look like a user's change.
    const QSignalBlocker block(box_);
    box_->setChecked(on);
    refresh();
}

void FilterCheckbox::mouseReleaseEvent(QMouseEvent* event)
{
    // A click that the box takes itself does not get here, so it does not toggle twice. A press
    // dragged off the row before release is dropped by the rect() test.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        box_->toggle();
}

void FilterCheckbox::refresh()
{
    const bool on = box_->isChecked();
    const QColor c = on ? colour_ : AppTheme::current().mutedText;
    icon_->setPixmap(symbolIcon(symbol_, c).pixmap(18, 18));
    label_->setStyleSheet(QStringLiteral("color: %1;%2").arg(c.name(), on ? QStringLiteral(" font-weight: 600;") : QString()));
}

} // namespace velun
