#pragma once

#include <QColor>
#include <QIcon>

namespace velun {

// The symbols of the office screens that the shared set lacks, drawn the same way.
enum class OfficeSymbol {
    Medal,        // board jubilees
    EditOff,      // a crossed-out pencil: leave the edit mode
    RemoveCircle, // remove a holder from the list
    Smartphone,   // this device (not a call)
};

QIcon officeSymbolIcon(OfficeSymbol symbol, const QColor& color);

} // namespace velun
