#pragma once

#include <QWidget>

class QVBoxLayout;

namespace velun {

class ReorderHandle;

// A column of rows that are dragged by their handles, or moved a place up or down with the
// keyboard (Up and Down on a handle, Alt+Up and Alt+Down on it or on a row's toggle) and with the
// handle's accessible actions. A move reports the old index and the new one, counted as
// positions before the moved row is taken out (moving the first of four rows to the end
// reports 0 and 4).
class ReorderColumn : public QWidget {
    Q_OBJECT
public:
    explicit ReorderColumn(QWidget* parent = nullptr);

    // Adds `content` as the next row, called `name` (its handle is "<name> verschieben");
    // `trailing` (a visibility toggle, or nothing) goes before the handle, which is returned.
    ReorderHandle* addRow(QWidget* content, QWidget* trailing, const QString& name);
    int rowCount() const;
    ReorderHandle* handle(int row) const;
    // What a drop of row `oldIndex` at position `newIndex` does.
    void drop(int oldIndex, int newIndex);
    // Moves row `row` a place up (-1) or down (1).
    void move(int row, int step);

Q_SIGNALS:
    void moved(int oldIndex, int newIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int positionAt(int y) const;

    QVBoxLayout* column_;
    QList<QWidget*> rows_;
    QList<ReorderHandle*> handles_;
};

} // namespace velun
