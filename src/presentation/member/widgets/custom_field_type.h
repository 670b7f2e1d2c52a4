#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace velun {

// Label and symbol of a custom field's type and view, as the configuration shows them.
QString customFieldTypeLabel(const QString& fieldType);
QIcon customFieldTypeIcon(const QString& fieldType, const QColor& color);
QString customFieldViewLabel(const QString& mode);

} // namespace velun
