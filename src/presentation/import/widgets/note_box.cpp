/*
 * Places an optional symbol and a wrapping text side by side, in colours set by a stylesheet that
 * applies to this box alone.
 */
#include "presentation/import/widgets/note_box.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velun {

NoteBox::NoteBox(const QIcon& symbol, const QString& text, const QColor& background, const QColor& foreground,
                 QWidget* parent)
    : QFrame(parent)
{
    // The rules select by this name, as a QLabel is a QFrame too and would match a plain QFrame
    // rule.
    setObjectName(QStringLiteral("noteBox"));
    setStyleSheet(QStringLiteral("QFrame#noteBox { background-color: %1; border-radius: 8px; }"
                                 "QFrame#noteBox QLabel { color: %2; background: transparent; }")
                      .arg(background.name(), foreground.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    // A null icon adds no label, so the text starts right at the margin.
    if (!symbol.isNull()) {
        auto* icon = new QLabel(this);
        icon->setPixmap(symbol.pixmap(20, 20));
        row->addWidget(icon, 0, Qt::AlignTop);
    }
    text_ = new QLabel(text, this);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
}

} // namespace velun
