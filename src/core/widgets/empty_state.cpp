#include "core/widgets/empty_state.h"

#include "core/theme/app_theme.h"

#include "core/access/accessible_interfaces.h"
#include "core/widgets/symbol_icon.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QVBoxLayout>

namespace velun {

namespace {

// A hint that appears in place of a list is news to a screen reader: it speaks an appearing
// node only when it is a notification, and never reads a screen's passive texts by itself.
QAccessibleInterface* emptyStateFactory(const QString&, QObject* object)
{
    if (auto* hint = qobject_cast<EmptyState*>(object))
        return new QAccessibleWidget(hint, QAccessible::Notification);
    return nullptr;
}

} // namespace

EmptyState::EmptyState(const QIcon& symbol, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    installAccessibleFactory(emptyStateFactory);
    // Heard once, as "title. subtitle": the labels below are for the eye, or a reader would
    // read them again as the texts of the screen.
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->addStretch(1);

    symbol_ = new QLabel(this);
    symbol_->setAlignment(Qt::AlignCenter);
    symbol_->setPixmap(tintedPixmap(symbol, 80, AppTheme::current().mutedText, devicePixelRatioF()));
    column->addWidget(symbol_);
    column->addSpacing(16);

    title_ = new QLabel(title, this);
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    QFont tf = title_->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.6);
    title_->setFont(tf);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().mutedText.name()));
    column->addWidget(title_);
    column->addSpacing(8);

    subtitle_ = new QLabel(subtitle, this);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().mutedText.name()));
    column->addWidget(subtitle_);
    column->addStretch(1);
    for (QLabel* shown : { symbol_, title_, subtitle_ })
        markDecorative(shown);
}

void EmptyState::setTexts(const QString& title, const QString& subtitle)
{
    if (title == title_->text() && subtitle == subtitle_->text())
        return;
    title_->setText(title);
    subtitle_->setText(subtitle);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    // A screen reader speaks a notification as it shows, not when its name changes.
    announceShown(this);
}

} // namespace velun
