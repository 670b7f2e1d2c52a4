#include "core/widgets/dialog_frame.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace velun {

QVBoxLayout* addDialogFrame(QDialog* dialog, const QString& title)
{
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);

    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("title"));
    heading->setTextFormat(Qt::PlainText);
    QFont hf = heading->font();
    hf.setPixelSize(22);
    heading->setFont(hf);
    column->addWidget(heading);
    return column;
}

QLabel* dialogExplanation(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(13);
    label->setFont(f);
    return label;
}

} // namespace velun
