#pragma once

#include <QString>

class QWidget;

namespace velun {

// Screens that build their widgets anew keep the keyboard where it was: a control marked with a
// key stands for the same control in the next build (an entry, its visibility toggle, its grip).
void setFocusKey(QWidget* widget, const QString& key);
// The key of the focused control inside `root` (or of the marked widget around it), else empty.
QString focusedKey(const QWidget* root);
// The same for `focus` (a window's own focus widget, which it gives the keyboard to when it is
// active again).
QString focusKeyAt(const QWidget* focus, const QWidget* root);
// The control marked `key` inside `root` that can take the focus, or null.
QWidget* widgetWithFocusKey(QWidget* root, const QString& key);
// Gives the focus to the control marked `key` inside `root`; false when there is none.
bool focusKey(QWidget* root, const QString& key);

} // namespace velun
