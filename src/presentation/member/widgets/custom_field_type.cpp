#include "presentation/member/widgets/custom_field_type.h"

#include "core/widgets/symbol_icon.h"

#include <QPainter>
#include <QPixmap>

namespace velun {

namespace {

QIcon painted(const QColor& color, const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 4));
    p.setBrush(Qt::NoBrush);
    draw(p);
    return QIcon(pixmap);
}

} // namespace

QString customFieldTypeLabel(const QString& fieldType)
{
    if (fieldType == u"number")
        return QStringLiteral("Zahl");
    if (fieldType == u"date")
        return QStringLiteral("Datum");
    if (fieldType == u"boolean")
        return QStringLiteral("Ja/Nein");
    return QStringLiteral("Text");
}

QIcon customFieldTypeIcon(const QString& fieldType, const QColor& color)
{
    if (fieldType == u"number") {
        return painted(color, [](QPainter& p) {
            p.drawLine(18, 8, 14, 40);
            p.drawLine(34, 8, 30, 40);
            p.drawLine(8, 18, 40, 18);
            p.drawLine(8, 30, 40, 30);
        });
    }
    if (fieldType == u"date")
        return symbolIcon(Symbol::Calendar, color);
    if (fieldType == u"boolean") {
        return painted(color, [color](QPainter& p) {
            p.drawRoundedRect(QRectF(4, 14, 40, 20), 10, 10);
            p.setBrush(color);
            p.drawEllipse(QPointF(34, 24), 6, 6);
        });
    }
    return symbolIcon(Symbol::Notes, color);
}

QString customFieldViewLabel(const QString& mode)
{
    if (mode == u"og")
        return QStringLiteral("OG");
    if (mode == u"lf")
        return QStringLiteral("WB");
    return QStringLiteral("Beide");
}

} // namespace velun
