/*
 * Builds a question with two buttons and hands the answer back as a future. The yes button starts
 * as the default; guardDestructiveAnswer() then looks at its label and, for a deletion or removal,
 * passes default and focus to the no button.
 */
#include "core/widgets/confirm_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/dialog_future.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

void guardDestructiveAnswer(QPushButton* no, QPushButton* yes)
{
    // Lower case lets word stems match anywhere in the label: "Löschen" and "Endgültig löschen"
    // both contain "lösch". The label decides, so a destructive yes worded otherwise is not
    // caught.
    const QString label = yes->text().toLower();
    if (!label.contains(QStringLiteral("lösch")) && !label.contains(QStringLiteral("entfern")))
        return;
    // With autoDefault left on, yes would become the default again as soon as it got the focus.
    // Without it, Return goes to no even then, and yes takes a click or the space bar.
    yes->setDefault(false);
    yes->setAutoDefault(false);
    no->setAutoDefault(true);
    no->setDefault(true);
    no->setFocus(Qt::OtherFocusReason);
}

ConfirmDialog::ConfirmDialog(const QString& title, const QString& text, const QString& noLabel,
                             const QString& yesLabel, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setMinimumWidth(360);
    setMaximumWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("title"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    QFont hf = heading->font();
    hf.setPointSizeF(AppTheme::textPoints(22));
    heading->setFont(hf);
    column->addWidget(heading);

    auto* body = new QLabel(text, this);
    body->setObjectName(QStringLiteral("text"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    column->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    no_ = new QPushButton(noLabel, this);
    no_->setProperty("variant", QStringLiteral("text"));
    // Keeps Return on yes for harmless questions, even while this button has the focus.
    no_->setAutoDefault(false);
    yes_ = new QPushButton(yesLabel, this);
    yes_->setDefault(true);
    buttons->addWidget(no_);
    buttons->addWidget(yes_);
    column->addLayout(buttons);

    // Has to follow setDefault() above, which would otherwise undo the guard.
    guardDestructiveAnswer(no_, yes_);
    connect(no_, &QPushButton::clicked, this, &QDialog::reject);
    connect(yes_, &QPushButton::clicked, this, &QDialog::accept);
}

QFuture<bool> ConfirmDialog::ask(QWidget* context, const QString& title, const QString& text,
                                 const QString& noLabel, const QString& yesLabel)
{
    auto* dialog = new ConfirmDialog(title, text, noLabel, yesLabel, context);
    return dialogFuture<bool>(dialog, [](int code) { return code == QDialog::Accepted; }, false);
}

} // namespace velun
