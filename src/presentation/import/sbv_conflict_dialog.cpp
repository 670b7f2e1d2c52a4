/*
 * Shows two values for one member side by side and returns which one to use. The constructor
 * builds a scrollable body with a tinted box for each value, above a fixed row of two buttons.
 * Each button records its choice in keepExisting_ and accepts the dialog. ask() then turns the
 * exit code into either a decision or nothing, and decision() adds the state of the check box.
 */
#include "presentation/import/sbv_conflict_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/dialog_future.h"

#include <QCheckBox>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velun {

namespace {

const QColor existingColour(0x75, 0x75, 0x75);
const QColor importColour(0x01, 0x81, 0x33);

// Writes a colour with its opacity for a style sheet: existingColour at 0.08 becomes "rgba(117,
// 117, 117, 0.08)".
QString rgba(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

} // namespace

// Compares exactly, without trimming: "1" gives "Ja", while "0" and an empty value give "Nein".
QString SbvConflictDialog::sbvLabel(const QString& value)
{
    return value == u"1" ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

// Builds one captioned value box, using a single colour for the caption, a faint fill (0.08) and a
// stronger border (0.4).
QWidget* SbvConflictDialog::box(const QString& caption, const QString& label, const QColor& colour, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("sbvBox"));
    // The rule names the object because QLabel is itself a QFrame; a plain QFrame selector would
    // give the labels inside a border and fill too.
    frame->setStyleSheet(
        QStringLiteral("QFrame#sbvBox { background-color: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(rgba(colour, 0.08), rgba(colour, 0.4)));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* title = new QLabel(caption, frame);
    title->setTextFormat(Qt::PlainText);
    QFont tf = title->font();
    tf.setPointSizeF(AppTheme::textPoints(12));
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(colour.name()));
    auto* text = new QLabel(label, frame);
    text->setTextFormat(Qt::PlainText);
    text->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    column->addWidget(title);
    column->addWidget(text);
    return frame;
}

SbvConflictDialog::SbvConflictDialog(const SbvConflict& conflict, QWidget* parent)
    : QDialog(parent)
{
    auto* column = addDialogFrame(this, QStringLiteral("SBV bereits gesetzt"));
    setMinimumWidth(380);

    // Only the body scrolls. The buttons are added to the outer column, so they stay reachable
    // when a long name or a small window makes the body too tall.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(10);
    auto* name = new QLabel(conflict.memberName, content);
    name->setObjectName(QStringLiteral("memberName"));
    name->setTextFormat(Qt::PlainText); // member data is never markup
    QFont nf = name->font();
    nf.setBold(true);
    name->setFont(nf);
    inner->addWidget(name);
    inner->addWidget(
        box(QStringLiteral("Bereits vorhanden (manuell)"), sbvLabel(conflict.existingValue), existingColour, content));
    inner->addWidget(box(QStringLiteral("Import"), sbvLabel(conflict.importedValue), importColour, content));
    applyAll_ = new QCheckBox(QStringLiteral("Für alle weiteren Konflikte anwenden"), content);
    // Keeps the tick box to the left of its text, whatever the layout direction of the
    // application.
    applyAll_->setLayoutDirection(Qt::LeftToRight);
    inner->addWidget(applyAll_);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    keep_ = new QPushButton(QStringLiteral("Bestehenden behalten"), this);
    keep_->setProperty("variant", QStringLiteral("text"));
    // Auto-default is off for both buttons, so Enter does not press one of them by accident and
    // settle the conflict.
    keep_->setAutoDefault(false);
    import_ = new QPushButton(QStringLiteral("Import übernehmen"), this);
    import_->setAutoDefault(false);
    buttons->addWidget(keep_);
    buttons->addWidget(import_);
    column->addLayout(buttons);
    // Both buttons end with accept(), so the exit code tells that a choice was made and
    // keepExisting_ tells which. The flag is set first because accept() lets the waiting future
    // read it.
    connect(keep_, &QPushButton::clicked, this, [this] {
        keepExisting_ = true;
        accept();
    });
    connect(import_, &QPushButton::clicked, this, [this] {
        keepExisting_ = false;
        accept();
    });
    // Opens at least 420 wide: a hint of 390 gives 420, a hint of 500 stays 500. The user can
    // still shrink it to the minimum of 380.
    resize(qMax(420, sizeHint().width()), sizeHint().height());
}

SbvDecision SbvConflictDialog::decision() const
{
    // The order follows the members of SbvDecision, applyAll first. Both are bool, so swapped
    // values would compile unnoticed.
    return { applyAll_->isChecked(), keepExisting_ };
}

QFuture<std::optional<SbvDecision>> SbvConflictDialog::ask(QWidget* context, const SbvConflict& conflict)
{
    auto* dialog = new SbvConflictDialog(conflict, context);
    return dialogFuture<std::optional<SbvDecision>>(
        dialog,
        [dialog](int code) -> std::optional<SbvDecision> {
            // Needed because keepExisting_ starts as false: without this test, a dialog closed by
            // Esc would count as a choice for the import.
            if (code != QDialog::Accepted)
                return std::nullopt;
            return dialog->decision();
        },
        std::nullopt);
}

} // namespace velun
