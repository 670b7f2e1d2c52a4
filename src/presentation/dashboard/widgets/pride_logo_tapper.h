#pragma once

#include <QLabel>

class QTimer;

namespace velun {

class ProviderContainer;

// The logo of the side-menu header. Six taps, each within two seconds of the one before,
// switch between the white logo and its pride variant for the rest of the run.
class PrideLogoTapper : public QLabel {
    Q_OBJECT
public:
    PrideLogoTapper(ProviderContainer& container, bool lfMode, int size, QWidget* parent = nullptr);

    int tapCount() const { return taps_; }
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showLogo();

    ProviderContainer& container_;
    bool lf_;
    int size_;
    int taps_ = 0;
    QTimer* reset_;
};

} // namespace velun
