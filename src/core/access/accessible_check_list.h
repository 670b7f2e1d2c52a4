#pragma once

class QListWidget;

namespace velun {

// Offers the rows of `list`, each ticked by its user (Qt::ItemIsUserCheckable), to assistive
// tools as check boxes named by their text, with their tick as the state "checked" and a
// toggle action; a tick given to the row the keyboard stands on is told as that state's
// change. Qt offers such rows as list items whose tick a screen reader does not speak.
void exposeAsCheckList(QListWidget* list);

} // namespace velun
