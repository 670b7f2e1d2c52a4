#include "core/widgets/line_edit_icon.h"

#include <QAction>
#include <QIcon>
#include <QLineEdit>

namespace velun {

QAction* addLeadingIcon(QLineEdit* edit, const QIcon& icon, const QString& name)
{
    // Named before it is added: the button Qt makes for it takes the action's text.
    auto* action = new QAction(icon, name, edit);
    edit->addAction(action, QLineEdit::LeadingPosition);
    return action;
}

} // namespace velun
