#pragma once

#include <QPushButton>

namespace velun {

// The extended floating button of a screen: symbol and label, kept at the bottom right
// corner of its parent above the content.
class FloatingActionButton : public QPushButton {
    Q_OBJECT
public:
    FloatingActionButton(const QIcon& icon, const QString& label, QWidget* parent);

    // Puts the button after every other stop of its screen in the Tab order; done by itself
    // whenever the screen shows or changes what it holds.
    void keepLastInTabOrder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void place();
    void queueLastInTabOrder();
    void watchSubtree(QWidget* root);
    bool reorderQueued_ = false;
};

} // namespace velun
