#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

namespace velun {

// A small check box with its label. Disabled, it ignores taps and stands as a fixed choice
// with its value; marked as unavailable, it shows no tick, and its label is italic and
// followed by a blocked symbol.
// The value follows the box's state, however it was changed (mouse, keyboard, an assistive
// tool's toggle action).
class LabeledCheckbox : public QWidget {
    Q_OBJECT
public:
    LabeledCheckbox(const QString& label, bool value, std::function<void(bool)> onChanged, bool enabled = true,
                    bool markWhenUnavailable = false, QWidget* parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool value);
    bool isAvailable() const { return enabled_; }
    void setAvailable(bool enabled);

    QCheckBox* checkBox() const { return box_; }
    QLabel* label() const { return label_; }
    QLabel* blockedSymbol() const { return blocked_; }

Q_SIGNALS:
    void valueChanged(bool value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void boxToggled(bool on);
    void refresh();

    bool value_;
    bool enabled_;
    bool mark_;
    std::function<void(bool)> onChanged_;
    QCheckBox* box_;
    QLabel* label_;
    QLabel* blocked_;
};

} // namespace velun
