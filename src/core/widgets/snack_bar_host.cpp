#include "core/widgets/snack_bar_host.h"

#include "core/theme/app_theme.h"
#include "core/widgets/symbol_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace velun {

SnackBarHost::SnackBarHost(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 8, 6);
    row->setSpacing(8);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setMinimumHeight(36);
    row->addWidget(text_, 1);
    actionButton_ = new QPushButton(this);
    actionButton_->setProperty("variant", QStringLiteral("text"));
    actionButton_->hide();
    row->addWidget(actionButton_);
    closeButton_ = new QToolButton(this);
    closeButton_->setAutoRaise(true);
    closeButton_->setToolTip(QStringLiteral("Schließen"));
    closeButton_->setAccessibleName(QStringLiteral("Schließen"));
    closeButton_->hide();
    row->addWidget(closeButton_);

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &SnackBarHost::dismissCurrent);
    connect(actionButton_, &QPushButton::clicked, this, [this] {
        auto action = current_.action;
        dismissCurrent();
        if (action)
            action();
    });
    connect(closeButton_, &QToolButton::clicked, this, &SnackBarHost::dismissCurrent);

    parent->installEventFilter(this);
    hide();
}

SnackBarHost* SnackBarHost::forContext(QWidget* context)
{
    if (!context)
        return nullptr;
    QWidget* outermost = context;
    for (QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* host = w->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly))
            return host->window()->isVisible() ? host : nullptr;
        outermost = w;
    }
    if (!outermost->isVisible())
        return nullptr;
    return new SnackBarHost(outermost);
}

void SnackBarHost::enqueue(SnackBarRequest request)
{
    queue_.push_back(std::move(request));
    if (!showing_)
        showNext();
}

void SnackBarHost::dismissCurrent()
{
    timer_->stop();
    showing_ = false;
    current_ = {};
    hide();
    if (!queue_.empty())
        showNext();
}

void SnackBarHost::showNext()
{
    current_ = std::move(queue_.front());
    queue_.pop_front();
    showing_ = true;

    const ThemeData& theme = AppTheme::current();
    const QColor background = current_.background.isValid() ? current_.background : theme.inverseSurface;
    QColor foreground = current_.foreground;
    if (!foreground.isValid())
        foreground = current_.background.isValid() ? QColor(Qt::white) : theme.onInverseSurface;
    const QColor actionColor = current_.background.isValid() ? foreground : (theme.dark ? theme.primary.darker(150) : theme.primaryContainer);
    setStyleSheet(QStringLiteral("QFrame#snackBar { background-color: %1; border-radius: 4px; }"
                                 "QFrame#snackBar QLabel { color: %2; background: transparent; }"
                                 "QFrame#snackBar QPushButton { color: %3; background: transparent; font-weight: bold; }")
                      .arg(background.name(QColor::HexArgb), foreground.name(QColor::HexArgb),
                           actionColor.name(QColor::HexArgb)));
    text_->setText(current_.text);
    actionButton_->setText(current_.actionLabel);
    actionButton_->setVisible(!current_.actionLabel.isEmpty());
    closeButton_->setIcon(symbolIcon(Symbol::Close, foreground));
    closeButton_->setVisible(current_.showCloseIcon);
    place();
    show();
    raise();
    if (current_.durationMs > 0)
        timer_->start(current_.durationMs);
}

void SnackBarHost::place()
{
    auto* p = parentWidget();
    if (!p)
        return;
    const int margin = 12;
    const int width = qMin(p->width() - 2 * margin, 680);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((p->width() - width) / 2, p->height() - height - margin, width, height);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && showing_)
        place();
    return QFrame::eventFilter(watched, event);
}

} // namespace velun
