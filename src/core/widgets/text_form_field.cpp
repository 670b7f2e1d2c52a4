/*
 * Stacks a label, a line edit and an initially hidden error label, and colours them by the current
 * state. validate() passes the text to the stored validator and ends in showError() or
 * clearError(). Both set hasError_ and then call applyStyle(), which derives the styles of edit
 * and label from hasError_ and accent_. Editing the text does not reset an error; it stays until
 * the next validate() or clearError().
 */
#include "core/widgets/text_form_field.h"

#include "core/theme/app_theme.h"
#include "core/widgets/line_edit_icon.h"

#include <QAction>
#include <QDialog>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velun {

namespace {
const QColor kErrorRed(0xB3, 0x26, 0x1E);
}

TextFormField::TextFormField(const QString& label, const QIcon& leading, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    label_ = new QLabel(label, this);
    label_->setTextFormat(Qt::PlainText);
    column->addWidget(label_);

    edit_ = new QLineEdit(this);
    edit_->setAccessibleName(label);
    edit_->setMinimumHeight(40);
    // remove() changes the string it is called on, so it works on a copy: "Name *" passes "Name"
    // to the icon while the visible label keeps its marker.
    if (!leading.isNull())
        addLeadingIcon(edit_, leading, QString(label).remove(QStringLiteral(" *")));
    column->addWidget(edit_);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("error"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    QFont ef = error_->font();
    ef.setPointSizeF(AppTheme::textPoints(12));
    error_->setFont(ef);
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(kErrorRed.name()));
    error_->hide();
    column->addWidget(error_);
}

QString TextFormField::text() const
{
    return edit_->text();
}

void TextFormField::setText(const QString& text)
{
    edit_->setText(text);
}

void TextFormField::setHint(const QString& hint)
{
    edit_->setPlaceholderText(hint);
}

void TextFormField::setObscured(bool obscured)
{
    edit_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
}

void TextFormField::setAccentColor(const QColor& color)
{
    // Kept as state because an error overrides the accent; clearError() brings it back through
    // applyStyle(). An invalid colour means no accent.
    accent_ = color;
    applyStyle();
}

bool TextFormField::validate()
{
    // Without a validator every text is fine. An empty string returned by the validator still
    // counts as a problem, since only the optional being set is tested.
    const std::optional<QString> problem = validator_ ? validator_(edit_->text()) : std::nullopt;
    if (problem)
        showError(*problem);
    else
        clearError();
    return !problem;
}

QString TextFormField::errorText() const
{
    return hasError_ ? error_->text() : QString();
}

void TextFormField::clearError()
{
    hasError_ = false;
    error_->clear();
    error_->hide();
    applyStyle();
}

void TextFormField::showError(const QString& message)
{
    hasError_ = true;
    error_->setText(message);
    error_->show();
    applyStyle();
    // A dialog grows only to its layout's minimum, which does not count the lines of a wrapped
    // hint: make room for all of them below the field, so it is neither squeezed nor drawn over it.
    if (auto* dialog = qobject_cast<QDialog*>(window()); dialog && dialog->layout() && dialog->isVisible()) {
        // show() only schedules a new layout pass; without activating the layout here, the sizes
        // read below could still be those without the message.
        dialog->layout()->activate();
        // Wrapped text makes the height depend on the width, so it is asked for at the present
        // width. A dialog of 400 x 300 that needs 340 becomes 400 x 340; one that is already high
        // enough keeps its size.
        const int needed = dialog->layout()->hasHeightForWidth() ? dialog->layout()->totalHeightForWidth(dialog->width())
                                                                 : dialog->layout()->totalSizeHint().height();
        if (needed > dialog->height())
            dialog->resize(dialog->width(), needed);
    }
}

void TextFormField::applyStyle()
{
    QString sheet;
    // The error border applies with and without focus and wins over the accent, which shows only
    // while focused.
    if (hasError_) {
        sheet = QStringLiteral("QLineEdit, QLineEdit:focus { border: 2px solid %1; padding: 6px 8px; }")
                    .arg(kErrorRed.name());
        label_->setStyleSheet(QStringLiteral("color: %1;").arg(kErrorRed.name()));
    } else {
        if (accent_.isValid())
            sheet = QStringLiteral("QLineEdit:focus { border: 2px solid %1; padding: 6px 8px; }").arg(accent_.name());
        label_->setStyleSheet({});
    }
    edit_->setStyleSheet(sheet);
}

} // namespace velun
