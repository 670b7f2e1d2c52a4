#include "core/widgets/snack_bar_host.h"

#include "core/theme/app_theme.h"
#include "core/access/accessible_interfaces.h"
#include "core/widgets/symbol_icon.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace velun {

namespace {

constexpr int kMargin = 12;

// The message bar is a notification named by its message: a screen reader speaks a node that
// shows with that role (an alert inside the window it does not). The last message stays its name
// once it has gone: a reader that comes to a message after its bar closed (a dialog's bar hands
// its messages on as the dialog closes) would otherwise speak a notification without words.
class SnackBarAccessible : public QAccessibleWidget {
public:
    explicit SnackBarAccessible(SnackBarHost* host) : QAccessibleWidget(host, QAccessible::Notification) { }

    QString text(QAccessible::Text t) const override
    {
        const auto* host = static_cast<SnackBarHost*>(widget());
        if (t == QAccessible::Name)
            return host->textLabel()->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* snackBarFactory(const QString&, QObject* object)
{
    if (auto* host = qobject_cast<SnackBarHost*>(object))
        return new SnackBarAccessible(host);
    return nullptr;
}

} // namespace

SnackBarHost::SnackBarHost(QWidget* parent) : QFrame(parent)
{
    installAccessibleFactory(snackBarFactory);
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
    if (parent->window() != parent)
        parent->window()->installEventFilter(this);
    hide();
}

SnackBarHost* SnackBarHost::forContext(QWidget* context)
{
    if (!context || !context->window()->isVisible())
        return nullptr;
    // A sheet or dialog covers the window beneath it: a message shown there would go unseen.
    QWidget* window = context->window();
    QWidget* from = context;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window && modal->isVisible()) {
        window = modal;
        from = modal;
    }
    for (QWidget* w = from; w; w = w->parentWidget()) {
        if (auto* host = w->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly))
            return host;
        if (w == window)
            break;
    }
    return new SnackBarHost(window);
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
    else
        giveBackRoom();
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
    // Before the showing that a screen reader announces with the name it holds.
    tellTextChanges(this);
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
    const int width = qMin(p->width() - 2 * kMargin, 680);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    takeRoom(height);
    setGeometry((p->width() - width) / 2, p->height() - height - kMargin, width, height);
}

void SnackBarHost::takeRoom(int height)
{
    QLayout* layout = qobject_cast<QDialog*>(parentWidget()) ? parentWidget()->layout() : nullptr;
    const int room = height + kMargin;
    if (!layout || room == room_)
        return;
    QWidget* w = window();
    if (room_ == 0) {
        heightBefore_ = w->height();
        topBefore_ = w->y();
    }
    const int grow = room - room_;
    QMargins margins = layout->contentsMargins();
    margins.setBottom(margins.bottom() + grow);
    room_ = room;
    layout->setContentsMargins(margins);
    // The content keeps its height: the window grows by the room, as far as it may and the
    // screen has room, moving up where its lower edge would leave the screen. Now, so the
    // message is placed in its final room.
    int most = w->maximumHeight();
    const QScreen* screen = w->screen();
    const QRect free = screen ? screen->availableGeometry() : QRect();
    const int frame = w->frameGeometry().height() - w->height();
    if (screen)
        most = qMin(most, free.height() - frame);
    w->resize(w->width(), qMax(w->height(), qMin(w->height() + grow, most)));
    layout->activate();
    if (screen) {
        const int beyond = w->frameGeometry().bottom() - free.bottom();
        if (beyond > 0)
            w->move(w->x(), qMax(free.top(), w->y() - beyond));
    }
    heightWith_ = w->height();
    topWith_ = w->y();
}

void SnackBarHost::giveBackRoom()
{
    QLayout* layout = room_ ? parentWidget()->layout() : nullptr;
    if (!layout)
        return;
    QMargins margins = layout->contentsMargins();
    margins.setBottom(margins.bottom() - room_);
    room_ = 0;
    layout->setContentsMargins(margins);
    layout->activate();
    // Back to its height and place, unless the window was sized or moved otherwise meanwhile.
    QWidget* w = window();
    if (w->height() == heightWith_ && heightWith_ > heightBefore_)
        w->resize(w->width(), heightBefore_);
    if (w->y() == topWith_ && topWith_ != topBefore_)
        w->move(w->x(), topBefore_);
}

void SnackBarHost::handOver()
{
    std::deque<SnackBarRequest> pending;
    if (showing_) {
        SnackBarRequest shown = current_;
        if (shown.durationMs > 0 && timer_->isActive())
            shown.durationMs = qMax(1, timer_->remainingTime());
        pending.push_back(std::move(shown));
    }
    for (auto& r : queue_)
        pending.push_back(std::move(r));
    queue_.clear();
    timer_->stop();
    showing_ = false;
    current_ = {};
    hide();
    giveBackRoom();
    if (pending.empty())
        return;
    // Once the closing has settled (the window beneath may be closing too, or going away).
    QTimer::singleShot(0, QCoreApplication::instance(),
        [beneath = QPointer<QWidget>(window()->parentWidget()), pending = std::move(pending)]() mutable {
            SnackBarHost* next = beneath ? forContext(beneath) : nullptr;
            if (!next)
                return;
            for (auto& r : pending)
                next->enqueue(std::move(r));
        });
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize && showing_)
            place();
        // A widget added to the parent later would otherwise cover the message.
        if (event->type() == QEvent::ChildAdded && showing_)
            raise();
    }
    // A sheet or dialog that closes (not a window the system minimises) hands its messages on.
    if (watched == window() && event->type() == QEvent::Hide && !event->spontaneous() && window()->parentWidget())
        handOver();
    return QFrame::eventFilter(watched, event);
}

} // namespace velun
