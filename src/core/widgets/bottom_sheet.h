#pragma once

#include <QDialog>

namespace velun {

// A modal sheet at the bottom of its parent's window: full window width, top corners curved,
// at most `maxHeightFactor` of the window's height. It grows and shrinks with its content
// (a hint line that appears) and stays on the window's bottom edge. Escape closes it (rejected).
class BottomSheet : public QDialog {
    Q_OBJECT
public:
    explicit BottomSheet(QWidget* parent, double maxHeightFactor = 0.9);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // A small grab handle for the top of the sheet's layout.
    static QWidget* makeGrabHandle(QWidget* parent);

private:
    void placeAtBottom();
    double maxHeightFactor_;
};

} // namespace velun
