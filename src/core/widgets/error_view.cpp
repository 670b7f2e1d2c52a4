/*
 * Stacks a symbol, a heading, the message and the retry button in one column; the equal stretches
 * at both ends keep the group in the vertical middle. All the work is done once in the
 * constructor, and a later change goes through the label and button getters.
 */
#include "core/widgets/error_view.h"

#include "core/theme/app_theme.h"
#include "core/widgets/symbol_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

ErrorView::ErrorView(const QString& message, std::function<void()> onRetry, QWidget* parent) : QWidget(parent)
{
    const ThemeData& theme = AppTheme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);

    auto* symbol = new QLabel(this);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(symbolIcon(Symbol::Error, theme.error).pixmap(QSize(64, 64)));
    column->addWidget(symbol);
    column->addSpacing(16);

    heading_ = new QLabel(QStringLiteral("Fehler"), this);
    heading_->setAlignment(Qt::AlignCenter);
    QFont hf = heading_->font();
    hf.setPointSizeF(hf.pointSizeF() * 1.5);
    heading_->setFont(hf);
    column->addWidget(heading_);
    column->addSpacing(8);

    message_ = new QLabel(message, this);
    // Keeps Qt from guessing: a message holding text such as <b> is shown as it stands, not as
    // markup.
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(message_);
    column->addSpacing(24);

    retry_ = new QPushButton(symbolIcon(Symbol::Refresh, theme.filledButtonForeground), QStringLiteral("Erneut versuchen"), this);
    connect(retry_, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
        // Calling an empty std::function throws, so a view built without a callback simply ignores
        // the click.
        if (onRetry)
            onRetry();
    });
    column->addWidget(retry_, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

} // namespace velun
