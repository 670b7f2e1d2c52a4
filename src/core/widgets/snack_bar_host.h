#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include <deque>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace velun {

struct SnackBarRequest {
    QString text;
    QColor background;   // invalid: the theme's inverse surface
    QColor foreground;   // invalid: white on a given background, else the theme's
    int durationMs = 4000; // 0: stays until its action or close button is used
    QString actionLabel;
    std::function<void()> action;
    bool showCloseIcon = false;
};

// Short messages at the bottom of the window, one at a time, in the order asked for. On a
// dialog or sheet a message takes room of its own below the content (the window grows for it
// while it shows), so it covers none of the dialog's buttons; on the main window it floats
// above the screen's bottom edge.
class SnackBarHost : public QFrame {
    Q_OBJECT
public:
    // The toolkit's standard display time of a message.
    static constexpr int kStandardDurationMs = 4000;

    explicit SnackBarHost(QWidget* parent);

    // The host for messages of `context`, on the window the user is looking at: the open
    // modal sheet or dialog when there is one, else the context's own window (its nearest
    // host there, else a new one on the window). Null when `context` is null or not on a
    // shown window (a closed or popped screen): its messages are dropped.
    static SnackBarHost* forContext(QWidget* context);

    void enqueue(SnackBarRequest request);
    // Hides the message on screen and shows the next one.
    void dismissCurrent();

    bool isShowing() const { return showing_; }
    const SnackBarRequest& current() const { return current_; }
    int queued() const { return int(queue_.size()); }
    QLabel* textLabel() const { return text_; }
    QPushButton* actionButton() const { return actionButton_; }
    QToolButton* closeButton() const { return closeButton_; }
    QTimer* timer() const { return timer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNext();
    void place();
    // The room below a dialog's content that the message on screen stands in.
    void takeRoom(int height);
    void giveBackRoom();
    // The window of this host closes: its messages move to the window beneath.
    void handOver();

    std::deque<SnackBarRequest> queue_;
    SnackBarRequest current_;
    bool showing_ = false;
    QLabel* text_;
    QPushButton* actionButton_;
    QToolButton* closeButton_;
    QTimer* timer_;
    int room_ = 0;          // added to the dialog layout's bottom margin
    int heightBefore_ = 0;  // the window's height and top before it grew for the room
    int topBefore_ = 0;
    int heightWith_ = 0;    // and after
    int topWith_ = 0;
};

} // namespace velun
