#pragma once

#include <QColor>
#include <QIcon>

namespace velun {

// The symbols of the member screens and their group filters, drawn by the application so they
// look the same with or without an icon theme.
enum class MemberSymbol {
    Phone, Chat, Mail, PersonRemove, PersonAdd, Filter, FilterOutlined, Count, Changed, Groups, School, Elderly,
    PublicBuilding, Female, Accessible, Sort, WavingHand,
};

QIcon memberSymbolIcon(MemberSymbol symbol, const QColor& color);

} // namespace velun
