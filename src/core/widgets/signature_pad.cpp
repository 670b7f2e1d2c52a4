/*
 * Collects the pointer's path as a list of polylines and draws that list twice over: on the widget
 * in its own coordinates, and into an image shifted to the strokes' bounds. Both use the same pen,
 * so the export matches what was seen. A left press starts a stroke, and moves and the release
 * extend the last one.
 */
#include "core/widgets/signature_pad.h"

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace velun {

SignaturePad::SignaturePad(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StaticContents);
    setCursor(Qt::CrossCursor);
    setMinimumSize(200, 120);
}

QPen SignaturePad::strokePen()
{
    return QPen(Qt::black, 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

void SignaturePad::clear()
{
    strokes_.clear();
    // Ends a stroke still in progress, so further moves do not draw until the next press.
    drawing_ = false;
    update();
}

void SignaturePad::addStroke(const QPolygonF& points)
{
    if (points.isEmpty())
        return;
    strokes_.append(points);
    update();
}

std::optional<QByteArray> SignaturePad::toPngBytes() const
{
    // `addStroke` refuses empty polygons and a press starts with one point, so `first()` below is
    // valid for each stroke.
    if (strokes_.isEmpty())
        return std::nullopt;
    // By hand: QRectF::united drops rectangles without area, which points are.
    qreal left = strokes_.first().first().x(), right = left;
    qreal top = strokes_.first().first().y(), bottom = top;
    for (const QPolygonF& s : strokes_) {
        for (const QPointF& p : s) {
            left = qMin(left, p.x());
            right = qMax(right, p.x());
            top = qMin(top, p.y());
            bottom = qMax(bottom, p.y());
        }
    }
    const QRectF bounds(QPointF(left, top), QPointF(right, bottom));
    // The 6 is the margin of 3 on both sides. A stroke from (10, 20) to (50, 30) gives an image of
    // 46 by 16, and a single point still gives 6 by 6.
    const int width = int(std::floor(bounds.width() + 6));
    const int height = int(std::floor(bounds.height() + 6));
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(strokePen());
        // Moves the top left corner of the bounds to (3, 3), inside the margin.
        p.translate(3 - bounds.left(), 3 - bounds.top());
        for (const QPolygonF& s : strokes_)
            p.drawPolyline(s);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

void SignaturePad::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.setPen(strokePen());
    for (const QPolygonF& s : strokes_)
        p.drawPolyline(s);
}

void SignaturePad::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    drawing_ = true;
    strokes_.append(QPolygonF {event->position()});
    update();
}

void SignaturePad::mouseMoveEvent(QMouseEvent* event)
{
    if (!drawing_ || strokes_.isEmpty())
        return;
    strokes_.last().append(event->position());
    update();
}

void SignaturePad::mouseReleaseEvent(QMouseEvent* event)
{
    if (drawing_ && !strokes_.isEmpty())
        strokes_.last().append(event->position());
    drawing_ = false;
    update();
}

} // namespace velun
