#pragma once

#include <QString>

class QAction;
class QIcon;
class QLineEdit;

namespace velun {

// Puts a symbol at the start of a line edit (a magnifier for a search, a lock for a password).
// Qt shows it as a small button to assistive tools, so it carries `name` ("Suche") instead of
// being read as a button without a name.
QAction* addLeadingIcon(QLineEdit* edit, const QIcon& icon, const QString& name);

} // namespace velun
