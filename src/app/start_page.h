#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace velun {

class AppBar;
class ProviderContainer;

// The first page while the home screen is not part of the application: it shows that the
// store is ready and which data mode is active.
class StartPage : public QWidget {
    Q_OBJECT
public:
    explicit StartPage(ProviderContainer& container, QWidget* parent = nullptr);

    // "loading", "error" or "ready".
    QString stateName() const;
    QLabel* modeLabel() const { return mode_; }

private:
    void update();

    ProviderContainer& container_;
    AppBar* bar_;
    QStackedWidget* pages_;
    QWidget* loading_;
    QWidget* ready_;
    QWidget* error_ = nullptr;
    QLabel* mode_;
};

} // namespace velun
