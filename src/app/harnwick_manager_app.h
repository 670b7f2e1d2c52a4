#pragma once

#include <QWidget>

#include <memory>
#include <optional>

namespace velun {

class Navigator;
class ProviderContainer;
class SnackBarHost;

// The application root: title, light and dark theme after the system's appearance, the
// navigator with the home screen, the message host, and the recipient separator of group
// e-mails kept in step with the settings. Owns the container of state cells; disposing it
// at the end closes the database.
class HarnwickManagerApp : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* title = "Velun Manager";

    explicit HarnwickManagerApp(std::unique_ptr<ProviderContainer> container, QWidget* parent = nullptr);
    ~HarnwickManagerApp() override;

    ProviderContainer& container() const { return *container_; }
    Navigator* navigator() const { return navigator_; }
    SnackBarHost* snackBarHost() const { return snackBars_; }
    // Whether the dark theme is the one applied.
    bool isDark() const { return dark_.value_or(false); }

    // Today's volunteer entry when the program is asked for it directly: switches to the "og"
    // mode (volunteer work exists there only) and runs the quick entry over the screen on top.
    void openEhrenamtToday();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyEmailSeparator();
    void applySystemTheme();
    void afterFirstFrame();
    void scheduleBirthdayNotifications();
    void initHomeWidget();

    std::unique_ptr<ProviderContainer> container_;
    Navigator* navigator_;
    SnackBarHost* snackBars_;
    std::optional<bool> dark_;
    bool shown_ = false;
};

} // namespace velun
