/*
 * Asks for a group name and a data date and hands both back through a future. promptOgAndDate()
 * creates the dialog, and submit() checks the name, stores the answer in result_ and closes. Since
 * result_ is filled nowhere else, an empty one means that the user gave no answer.
 */
#include "presentation/import/og_date_prompt_dialog.h"

#include "core/theme/app_theme.h"
#include "core/utils/white_space_trim.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/dialog_future.h"
#include "core/widgets/symbol_icon.h"
#include "core/widgets/text_form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velun {

OgDatePromptDialog::OgDatePromptDialog(QWidget* parent) : QDialog(parent)
{
    auto* column = addDialogFrame(this, QStringLiteral("OG-Name & Datum"));
    setMinimumWidth(380);
    setMaximumWidth(520);
    QLabel* explanation = dialogExplanation(
        QStringLiteral("Der Dateiname passt nicht zum erwarteten Muster – bitte OG-Name und Datenstand angeben."), this);
    explanation->setObjectName(QStringLiteral("explanation"));
    column->addWidget(explanation);

    const QColor iconColour = AppTheme::current().onSurfaceVariant;
    ogName_ = new TextFormField(QStringLiteral("OG-Name *"), symbolIcon(Symbol::People, iconColour), this);
    ogName_->setHint(QStringLiteral("z.B. Düsseldorf"));
    // Trims before testing, so a name of blanks is refused. An empty optional stands for a valid
    // name.
    ogName_->setValidator([](const QString& value) -> std::optional<QString> {
        if (trimWhiteSpace(value).isEmpty())
            return QStringLiteral("Bitte OG-Namen eingeben");
        return std::nullopt;
    });
    column->addWidget(ogName_);

    date_ = new DateFormField(QStringLiteral("Datenstand *"), QDateTime::currentDateTime(), this);
    column->addWidget(date_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setProperty("variant", QStringLiteral("text"));
    // QDialog lets Enter press an auto-default button. With this off for both buttons, Enter in
    // the name field reaches submit() through returnPressed alone and cannot trigger "Abbrechen".
    cancel_->setAutoDefault(false);
    accept_ = new QPushButton(QStringLiteral("Übernehmen"), this);
    accept_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    buttons->addWidget(accept_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(accept_, &QPushButton::clicked, this, &OgDatePromptDialog::submit);
    connect(ogName_->lineEdit(), &QLineEdit::returnPressed, this, &OgDatePromptDialog::submit);
    // Waits for the next turn of the event loop, so the focus is set after the constructor has
    // returned. The empty qOverload picks setFocus() without arguments.
    QTimer::singleShot(0, ogName_->lineEdit(), qOverload<>(&QWidget::setFocus));
}

// Shared by the button and Enter. A refused name leaves the dialog open and result_ empty.
void OgDatePromptDialog::submit()
{
    if (!ogName_->validate())
        return;
    // Must be stored before accept(), which ends the dialog and lets the waiting future read the
    // result.
    result_ = OgDatePromptResult{date_->dateTime(), trimWhiteSpace(ogName_->text()).toString()};
    accept();
}

// The exit code is ignored because result_ already tells the outcome. Note that result() here is
// the dialog's own optional, which hides the integer QDialog::result().
QFuture<std::optional<OgDatePromptResult>> promptOgAndDate(QWidget* context)
{
    auto* dialog = new OgDatePromptDialog(context);
    return dialogFuture<std::optional<OgDatePromptResult>>(
        dialog, [dialog](int) { return dialog->result(); }, std::nullopt);
}

} // namespace velun
