/*
 * Draws a turning ring and places it in loading views. Showing the ring starts a timer, each tick
 * advances angle_ and requests a repaint, and hiding it stops the timer. The two page helpers
 * append a page to the stack, which owns it, and return it to the caller.
 */
#include "core/widgets/loading_indicator.h"

#include "core/theme/app_theme.h"

#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace velun {

CircularProgressIndicator::CircularProgressIndicator(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
}

void CircularProgressIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(AppTheme::current().primary, 4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // The 4 pixel pen reaches 2 pixels to each side of its line, so the inset keeps the stroke
    // inside the widget.
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
    // Qt counts arcs in sixteenths of a degree, anticlockwise; the minus makes the ring turn
    // clockwise. At angle_ 90 the arc starts at -1440 and spans 4320, three quarters of a circle.
    p.drawArc(r, -angle_ * 16, 270 * 16);
}

void CircularProgressIndicator::showEvent(QShowEvent*)
{
    // A second show event without a hide between must not start a second timer; zero stands for
    // none running.
    if (!timerId_)
        timerId_ = startTimer(16);
}

void CircularProgressIndicator::hideEvent(QHideEvent*)
{
    if (timerId_)
        killTimer(timerId_);
    timerId_ = 0;
}

void CircularProgressIndicator::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId_)
        return;
    // Six degrees a tick make 60 ticks a turn, about one second; 354 wraps to 0.
    angle_ = (angle_ + 6) % 360;
    update();
}

LoadingIndicator::LoadingIndicator(const QString& message, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(new CircularProgressIndicator(this), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    message_ = new QLabel(message, this);
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    column->addWidget(message_);
    column->addStretch(1);
}

QWidget* addLoadingPage(QStackedWidget* pages)
{
    auto* loading = new QWidget(pages);
    auto* column = new QVBoxLayout(loading);
    column->addWidget(new CircularProgressIndicator(loading), 0, Qt::AlignCenter);
    pages->addWidget(loading);
    return loading;
}

QLabel* addErrorPage(QStackedWidget* pages)
{
    auto* error = new QLabel(pages);
    error->setObjectName(QStringLiteral("error"));
    error->setTextFormat(Qt::PlainText);
    error->setAlignment(Qt::AlignCenter);
    error->setWordWrap(true);
    pages->addWidget(error);
    return error;
}

} // namespace velun
