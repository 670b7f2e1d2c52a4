/*
 * Wraps a drawing function and a colour in an icon engine, so the symbol is drawn anew at each
 * requested size; pixmap() goes through paint() as well.
 */
#include "core/widgets/painted_icon.h"

#include <QIconEngine>
#include <QPixmap>

namespace velun {

namespace {

class PaintedIconEngine : public QIconEngine {
public:
    PaintedIconEngine(SymbolPainter draw, QColor color) : draw_(std::move(draw)), color_(std::move(color)) { }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = color_;
        // Scales the colour's own alpha: opaque becomes 0.38, half transparent 0.19.
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.38);
        // Keeps pen, brush or transform changes made by draw_ from reaching the caller's painter.
        painter->save();
        draw_(*painter, rect, c);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine* clone() const override { return new PaintedIconEngine(draw_, color_); }

private:
    SymbolPainter draw_;
    QColor color_;
};

} // namespace

QIcon paintedIcon(SymbolPainter draw, const QColor& color)
{
    return QIcon(new PaintedIconEngine(std::move(draw), color));
}

} // namespace velun
