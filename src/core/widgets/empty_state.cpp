#include "core/widgets/empty_state.h"

#include "core/widgets/symbol_icon.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velun {

EmptyState::EmptyState(const QIcon& symbol, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->addStretch(1);

    symbol_ = new QLabel(this);
    symbol_->setAlignment(Qt::AlignCenter);
    symbol_->setPixmap(tintedPixmap(symbol, 80, QColor(0x9E, 0x9E, 0x9E), devicePixelRatioF()));
    column->addWidget(symbol_);
    column->addSpacing(16);

    title_ = new QLabel(title, this);
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    QFont tf = title_->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.6);
    title_->setFont(tf);
    title_->setStyleSheet(QStringLiteral("color: #757575;"));
    column->addWidget(title_);
    column->addSpacing(8);

    subtitle_ = new QLabel(subtitle, this);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    subtitle_->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    column->addWidget(subtitle_);
    column->addStretch(1);
}

} // namespace velun
