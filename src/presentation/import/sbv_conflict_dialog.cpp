#include "presentation/import/sbv_conflict_dialog.h"

#include "core/widgets/dialog_future.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velun {

namespace {

const QColor kGrey(0x75, 0x75, 0x75);
const QColor kGreen(0x01, 0x81, 0x33);

// A value box: the caption in the colour, the value below, on the colour's light tint.
QFrame* box(const QString& caption, const QString& label, const QColor& colour, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("valueBox"));
    QColor fill = colour;
    fill.setAlphaF(0.08);
    QColor border = colour;
    border.setAlphaF(0.4);
    frame->setStyleSheet(QStringLiteral("QFrame#valueBox { background-color: %1; border: 1px solid %2;"
                                        " border-radius: 8px; } QFrame#valueBox QLabel { background: transparent;"
                                        " border: none; }")
                             .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* captionLabel = new QLabel(caption, frame);
    captionLabel->setTextFormat(Qt::PlainText);
    QFont cf = captionLabel->font();
    cf.setBold(true);
    cf.setPixelSize(12);
    captionLabel->setFont(cf);
    captionLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    column->addWidget(captionLabel);
    auto* valueLabel = new QLabel(label, frame);
    valueLabel->setTextFormat(Qt::PlainText);
    column->addWidget(valueLabel);
    return frame;
}

} // namespace

QString SbvConflictDialog::sbvLabel(const QString& value)
{
    return value == QLatin1String("1") ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

SbvConflictDialog::SbvConflictDialog(const SbvConflict& conflict, QWidget* parent) : QDialog(parent)
{
    const QString title = QStringLiteral("SBV bereits gesetzt");
    setWindowTitle(title);
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);

    auto* heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    QFont hf = heading->font();
    hf.setPixelSize(22);
    heading->setFont(hf);
    column->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(10);
    auto* name = new QLabel(conflict.memberName, content);
    name->setObjectName(QStringLiteral("memberName"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    QFont nf = name->font();
    nf.setBold(true);
    name->setFont(nf);
    contentColumn->addWidget(name);
    contentColumn->addWidget(
        box(QStringLiteral("Bereits vorhanden (manuell)"), sbvLabel(conflict.existingValue), kGrey, content));
    contentColumn->addWidget(box(QStringLiteral("Import"), sbvLabel(conflict.importedValue), kGreen, content));
    applyAll_ = new QCheckBox(QStringLiteral("Für alle weiteren Konflikte anwenden"), content);
    contentColumn->addWidget(applyAll_);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    keep_ = new QPushButton(QStringLiteral("Bestehenden behalten"), this);
    keep_->setProperty("variant", QStringLiteral("text"));
    keep_->setAutoDefault(false);
    takeImport_ = new QPushButton(QStringLiteral("Import übernehmen"), this);
    takeImport_->setAutoDefault(false);
    buttons->addWidget(keep_);
    buttons->addWidget(takeImport_);
    column->addLayout(buttons);
    connect(keep_, &QPushButton::clicked, this, [this] { decide(true); });
    connect(takeImport_, &QPushButton::clicked, this, [this] { decide(false); });
}

void SbvConflictDialog::decide(bool keepExisting)
{
    decision_ = Decision{applyAll_->isChecked(), keepExisting};
    accept();
}

QFuture<std::optional<SbvConflictDialog::Decision>> SbvConflictDialog::ask(QWidget* context, const SbvConflict& conflict)
{
    auto* dialog = new SbvConflictDialog(conflict, context);
    return dialogFuture<std::optional<Decision>>(dialog, [dialog](int) { return dialog->decision(); }, std::nullopt);
}

} // namespace velun
