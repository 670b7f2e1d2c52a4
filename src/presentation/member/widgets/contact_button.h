#pragma once

#include <QColor>
#include <QIcon>
#include <QToolButton>
#include <functional>
#include <optional>

namespace velun {

// The small contact button next to a person: 40 by 40, icon size 22, the label as tooltip.
// White stands for black (87 %) in a light theme; without a colour the theme's primary one.
// Without an action the button is disabled.
class ContactButton : public QToolButton {
    Q_OBJECT
public:
    ContactButton(const QIcon& icon, const QString& tooltip, std::function<void()> onPressed,
        std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);

    // The colour the icon is drawn in, after the theme's adjustment.
    QColor iconColor() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();

    QIcon icon_;
    std::optional<QColor> color_;
};

// The colour rule of contact buttons, also used by icons painted in lists.
QColor contactIconColor(const std::optional<QColor>& color);

} // namespace velun
