#pragma once

#include <QPushButton>

namespace velun {

// The extended floating button of a screen: symbol and label, kept at the bottom right
// corner of its parent above the content.
class FloatingActionButton : public QPushButton {
    Q_OBJECT
public:
    FloatingActionButton(const QIcon& icon, const QString& label, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
};

} // namespace velun
