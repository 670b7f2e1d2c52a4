#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace velun {

// A spinning ring, as the material circular progress indicator; it turns only while shown.
class CircularProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgressIndicator(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int timerId_ = 0;
    int angle_ = 0;
};

// A centred progress ring with a message below it.
class LoadingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit LoadingIndicator(const QString& message, QWidget* parent = nullptr);
    QLabel* messageLabel() const { return message_; }

private:
    QLabel* message_;
};

// The first pages of a screen's body: the turning ring in the middle while its cell loads, and
// the error text (centred, wrapped, never markup, named "error").
QWidget* addLoadingPage(QStackedWidget* pages);
QLabel* addErrorPage(QStackedWidget* pages);

} // namespace velun
