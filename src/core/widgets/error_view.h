#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace velun {

// A centred failure notice with the button "Erneut versuchen", which is always offered.
class ErrorView : public QWidget {
    Q_OBJECT
public:
    ErrorView(const QString& message, std::function<void()> onRetry, QWidget* parent = nullptr);

    QLabel* headingLabel() const { return heading_; }
    QLabel* messageLabel() const { return message_; }
    QPushButton* retryButton() const { return retry_; }

private:
    QLabel* heading_;
    QLabel* message_;
    QPushButton* retry_;
};

} // namespace velun
