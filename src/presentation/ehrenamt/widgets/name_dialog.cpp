/*
 * Asks for a first and a last name and delivers both through a future. The two buttons accept or
 * reject the dialog, and ask() reads and trims the fields only after acceptance. Nothing here
 * demands input, so either name can arrive empty.
 */
#include "presentation/ehrenamt/widgets/name_dialog.h"

#include "core/widgets/dialog_frame.h"
#include "core/widgets/dialog_future.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

NameDialog::NameDialog(QWidget* parent) : QDialog(parent)
{
    QVBoxLayout* column = addDialogFrame(this, QStringLiteral("Name fehlt"));
    column->addWidget(dialogExplanation(
        QStringLiteral("Für das PDF werden Vor- und Nachname benötigt (auch in den Einstellungen hinterlegbar)."), this));
    auto* firstLabel = new QLabel(QStringLiteral("Vorname"), this);
    column->addWidget(firstLabel);
    first_ = new QLineEdit(this);
    // The buddy link lets assistive tools announce the field by its label, as the field sets no
    // accessible name itself.
    firstLabel->setBuddy(first_);
    first_->setObjectName(QStringLiteral("firstName"));
    column->addWidget(first_);
    auto* lastLabel = new QLabel(QStringLiteral("Nachname"), this);
    column->addWidget(lastLabel);
    last_ = new QLineEdit(this);
    lastLabel->setBuddy(last_);
    last_->setObjectName(QStringLiteral("lastName"));
    column->addWidget(last_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setProperty("variant", QStringLiteral("text"));
    // Keeps the default role with "Übernehmen" even while this button has focus.
    cancel_->setAutoDefault(false);
    apply_ = new QPushButton(QStringLiteral("Übernehmen"), this);
    apply_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(apply_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, &QDialog::accept);
}

QFuture<std::optional<NameDialog::Names>> NameDialog::ask(QWidget* context)
{
    auto* dialog = new NameDialog(context);
    return dialogFuture<std::optional<Names>>(
        dialog,
        [dialog](int code) {
            // The lambda's return type is deduced, so both returns must spell out the same
            // optional type; a bare std::nullopt here would not compile.
            if (code != QDialog::Accepted)
                return std::optional<Names>();
            // " Ada " becomes "Ada". A field of spaces becomes an empty string, yet the result
            // still counts as given.
            return std::optional<Names>(Names {dialog->first_->text().trimmed(), dialog->last_->text().trimmed()});
        },
        std::nullopt);
}

} // namespace velun
