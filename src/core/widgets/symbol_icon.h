#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace velun {

// The few symbols the shared elements draw themselves, so they look the same whether or
// not the desktop has an icon theme.
enum class Symbol {
    Error, Refresh, Blocked, ExpandMore, ExpandLess, Back, Close, Info, Folder,
    // Screens of the import and its settings.
    People, SwapHoriz, Upload, Download, CheckCircle, Check, Table, Lock, Business, Calendar,
    Restore, Save, Search, Ballot, ArrowDropDown,
    // The phone list and the delegates.
    Person, PersonAdd, PersonOff, PersonCheck, Edit, Delete, Add, Phone, CallReceived, CallMissed, Document,
    DocumentOutline, Filter, FilterOutline, Assignment, Update, DragHandle, Notes, ArrowUp, ArrowDown,
};

// A symbol drawn in one colour, sharp at every size.
QIcon symbolIcon(Symbol symbol, const QColor& color);

// `icon` at `size` as a one-colour silhouette (for large grey state symbols).
QPixmap tintedPixmap(const QIcon& icon, int size, const QColor& color, qreal devicePixelRatio = 1.0);

} // namespace velun
