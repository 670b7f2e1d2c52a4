/*
 * Builds the password dialog and hands its outcome back as a future. The outcome travels in
 * answer_, which stays unset until a button's path fills it just before accept(), so a rejected
 * dialog still holds nothing. The export button and Enter in the field both run submit(), which
 * trims and checks the text. setShown() keeps the masking, the eye's icon and its name in step.
 */
#include "core/widgets/excel_password_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/dialog_future.h"
#include "core/widgets/symbol_icon.h"
#include "core/widgets/text_form_field.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

namespace {

// An eye, open or struck through, drawn like the other symbols.
QIcon eyeIcon(bool struck)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x61, 0x61, 0x61), 3.5);
    p.setPen(pen);
    QPainterPath lid;
    // Two curves meet in the corners (6, 24) and (42, 24). Each passes halfway to its control
    // point, so the lid spans y = 15 to 33 and leaves room for the pupil, which spans 18 to 30.
    lid.moveTo(6, 24);
    lid.quadTo(24, 6, 42, 24);
    lid.quadTo(24, 42, 6, 24);
    p.drawPath(lid);
    // Set only after the lid is drawn, so the lid stays an outline and the pupil alone is filled.
    p.setBrush(QColor(0x61, 0x61, 0x61));
    p.drawEllipse(QPointF(24, 24), 6, 6);
    if (struck)
        p.drawLine(QPointF(9, 39), QPointF(39, 9));
    return QIcon(pm);
}

} // namespace

ExcelPasswordDialog::ExcelPasswordDialog(QWidget* parent) : QDialog(parent)
{
    setMinimumWidth(380);
    QVBoxLayout* column = addDialogFrame(this, QStringLiteral("Excel-Datei schützen?"));
    QLabel* text = dialogExplanation(
        QStringLiteral("Optional kann die Datei mit einem Passwort verschlüsselt werden (öffnet sich in Excel nur mit Kennwort)."), this);
    QFont f = text->font();
    f.setPointSizeF(AppTheme::textPoints(13));
    text->setFont(f);
    column->addWidget(text);

    field_ = new TextFormField(QStringLiteral("Passwort (optional)"), symbolIcon(Symbol::Lock, QColor(0x61, 0x61, 0x61)), this);
    field_->setObscured(true);
    eye_ = field_->lineEdit()->addAction(eyeIcon(false), QLineEdit::TrailingPosition);
    connect(eye_, &QAction::triggered, this, [this] { setShown(!shown_); });
    // Run once here so the action has its text and tooltip before the first click.
    setShown(false);
    column->addWidget(field_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    without_ = new QPushButton(QStringLiteral("Ohne Passwort"), this);
    export_ = new QPushButton(QStringLiteral("Exportieren"), this);
    for (QPushButton* b : {cancel_, without_})
        b->setProperty("variant", QStringLiteral("text"));
    // Push buttons in a dialog are auto-default and take over Enter when focused; turned off here,
    // so "Exportieren" keeps that role beside these two.
    cancel_->setAutoDefault(false);
    without_->setAutoDefault(false);
    export_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(without_);
    buttons->addWidget(export_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(without_, &QPushButton::clicked, this, [this] {
        // An optional holding an empty string is an answer, unlike the unset optional that a
        // cancel leaves.
        answer_ = QString();
        accept();
    });
    connect(export_, &QPushButton::clicked, this, &ExcelPasswordDialog::submit);
    connect(field_->lineEdit(), &QLineEdit::returnPressed, this, &ExcelPasswordDialog::submit);
    field_->lineEdit()->setFocus();
}

void ExcelPasswordDialog::setShown(bool shown)
{
    shown_ = shown;
    field_->setObscured(!shown);
    // An open eye while the text is hidden, a struck one while it is shown.
    eye_->setIcon(eyeIcon(shown));
    const QString name = shown ? QStringLiteral("Passwort verbergen") : QStringLiteral("Passwort anzeigen");
    eye_->setText(name);
    eye_->setToolTip(name);
}

void ExcelPasswordDialog::submit()
{
    const QString raw = field_->text();
    const QString password = raw.trimmed();
    // Two blanks trim to nothing while raw is not empty, so they are refused. A field left empty
    // passes and answers the empty text, and " ab " answers "ab".
    if (password.isEmpty() && !raw.isEmpty()) {
        // This validator objects to whatever it is given, so it serves a single validate() call
        // and is then removed; left in place, it would also refuse a good password later.
        field_->setValidator([](const QString&) -> std::optional<QString> {
            return QStringLiteral("Ein Passwort nur aus Leerzeichen schützt nicht. Bitte ein Passwort eingeben oder „Ohne Passwort“ wählen.");
        });
        field_->validate();
        field_->setValidator({});
        return;
    }
    answer_ = password;
    accept();
}

QFuture<std::optional<QString>> showExcelPasswordDialog(QWidget* context)
{
    auto* dialog = new ExcelPasswordDialog(context);
    // The dialog's result code is ignored, because answer() already tells an accepted dialog from
    // a cancelled one.
    return dialogFuture<std::optional<QString>>(dialog, [dialog](int) { return dialog->answer(); }, std::nullopt);
}

} // namespace velun
