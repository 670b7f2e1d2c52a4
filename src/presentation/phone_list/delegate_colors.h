#pragma once

#include <QColor>
#include <QList>
#include <optional>

namespace velun {

// A delegate's stored colour: a 32-bit ARGB value (alpha in the top byte) kept as a
// non-negative integer, or none.
namespace DelegateColors {

// The colours the delegate dialog offers, in order; the first is the delegation accent.
inline const QList<qint64>& palette()
{
    static const QList<qint64> colours { 0xFF00796BLL, 0xFF1E88E5LL, 0xFFFB8C00LL, 0xFF8E24AALL, 0xFFE53935LL,
        0xFF43A047LL, 0xFF3949ABLL, 0xFFD81B60LL };
    return colours;
}

inline constexpr QRgb delegationAccent = 0xFF00796B;

// The stored value as a colour; `fallback` when there is none.
inline QColor toColor(std::optional<qint64> argb, QRgb fallback)
{
    return QColor::fromRgba(argb ? QRgb(quint32(*argb)) : fallback);
}

// The colour at `opacity` (0..1) of its own alpha.
inline QColor withOpacity(QColor c, qreal opacity)
{
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

} // namespace DelegateColors

} // namespace velun
