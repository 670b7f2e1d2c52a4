#pragma once

#include <QColor>
#include <QFrame>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace velun {

// The bar on top of a screen: a back button while the screen lies above the home screen,
// the centred title, and the screen's actions on the right. Its buttons come first in the
// screen's Tab order, in the order they stand, whenever they are added.
class AppBar : public QFrame {
    Q_OBJECT
public:
    explicit AppBar(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Overrides the theme's colour (a data mode's accent); an invalid colour restores it.
    void setBackgroundColor(const QColor& color);
    void addActionWidget(QWidget* action);
    // A button between the back button and the title.
    void addLeadingWidget(QWidget* widget);
    QToolButton* backButton() const { return back_; }
    QLabel* titleLabel() const { return title_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateBackButton();
    void chainStops();

    QLabel* title_;
    QToolButton* back_;
    QWidget* leadingSpace_;
    QHBoxLayout* actions_;
};

} // namespace velun
