#pragma once

#include <QLabel>

namespace velun {

// The grip at the end of an entry that can be moved up and down in its list. The mouse drags
// the entry by it (the list does the dragging); the keyboard moves the entry with Up and Down
// while the grip has the focus (and with Alt, from anywhere on the entry, when the list passes
// the keys on), and assistive tools with the actions "Nach oben verschieben" and "Nach unten
// verschieben". Its description tells the entry's place and the keys ("Platz 2 von 5, ...").
class ReorderHandle : public QLabel {
    Q_OBJECT
public:
    explicit ReorderHandle(QWidget* parent = nullptr);

    // Where its entry stands, so that only the moves that exist are offered.
    void setPlace(int index, int count);
    bool canMove(int step) const;
    void requestMove(int step);

    // -1 for Up, 1 for Down with Alt (or without, when `plainArrows`), else 0.
    static int moveStep(const QKeyEvent* key, bool plainArrows);

Q_SIGNALS:
    void moveRequested(int step);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int index_ = 0;
    int count_ = 1;
};

} // namespace velun
