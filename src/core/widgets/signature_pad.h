#pragma once

#include <QByteArray>
#include <QList>
#include <QPolygonF>
#include <QWidget>

#include <optional>

namespace velun {

// A white pad to sign on with the mouse or a pen: black strokes 3 units wide. Its drawing
// leaves as a PNG of the strokes alone, cut to them with 3 units around.
class SignaturePad : public QWidget {
    Q_OBJECT
public:
    explicit SignaturePad(QWidget* parent = nullptr);

    bool isEmpty() const { return strokes_.isEmpty(); }
    void clear();
    // Adds a finished stroke (tests and tools; the pointer does the same).
    void addStroke(const QPolygonF& points);
    // Transparent PNG of the strokes, one pixel per unit; none while empty.
    std::optional<QByteArray> toPngBytes() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static QPen strokePen();
    QList<QPolygonF> strokes_;
    bool drawing_ = false;
};

} // namespace velun
