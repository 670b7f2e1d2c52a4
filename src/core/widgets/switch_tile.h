#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QLabel;

namespace velun {

// The material on/off switch: a track with a round thumb.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {52, 32}; }
    void setAccentColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accent_;
};

// A row with a title, a smaller subtitle below it and a switch at its end. The row is the
// control: it takes the focus, a click anywhere on it or Space flips the switch, and assistive
// tools meet one check box named by the title, with the switch's state and a toggle action.
class SwitchTile : public QWidget {
    Q_OBJECT
public:
    SwitchTile(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    ToggleSwitch* toggle() const { return switch_; }
    bool isChecked() const;
    void setChecked(bool on);
    void setAccentColor(const QColor& color) { switch_->setAccentColor(color); }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }

Q_SIGNALS:
    void toggled(bool on);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void tellChecked(bool always);

    QLabel* title_;
    QLabel* subtitle_;
    ToggleSwitch* switch_;
    // While the handlers of the user's toggle run, and the state assistive tools were last told.
    bool toggling_ = false;
    bool toldChecked_ = false;
};

} // namespace velun
