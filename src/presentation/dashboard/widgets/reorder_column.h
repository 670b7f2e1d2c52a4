#pragma once

#include <QWidget>

class QVBoxLayout;

namespace velun {

// A column of rows that are dragged by their handles. A drop reports the old index and the
// new one, counted as positions before the moved row is taken out (moving the first of
// four rows to the end reports 0 and 4).
class ReorderColumn : public QWidget {
    Q_OBJECT
public:
    explicit ReorderColumn(QWidget* parent = nullptr);

    // Adds `content` as the next row; `trailing` (a visibility toggle, or nothing) goes
    // before the handle.
    void addRow(QWidget* content, QWidget* trailing);
    int rowCount() const;
    QWidget* handle(int row) const;
    // What a drop of row `oldIndex` at position `newIndex` does.
    void drop(int oldIndex, int newIndex);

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
    QList<QWidget*> handles_;
};

} // namespace velun
