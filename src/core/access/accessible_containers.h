#pragma once

class QFrame;
class QString;
class QWidget;

namespace velun {

// Containers as a screen reader should take them. Qt reads a frame (a card, a row, a bar) as a
// "frame", which a screen reader takes for a window of its own (its review keys then read only
// that part), and a stack of pages as a "layered pane", which it speaks before whatever takes
// the focus inside. Both become panels, passed over in silence unless they are named. Installed
// once, with the other interfaces; later calls do nothing.
void installAccessibleContainers();

// A panel for a set of choices shown under a caption, named by it: a screen reader says the name
// as the keyboard enters the set. A caption (a plain label) above radio buttons is not read with
// them, so "Text radio button" alone would not tell which choice it is.
QFrame* captionedChoices(const QString& caption, QWidget* parent);

} // namespace velun
