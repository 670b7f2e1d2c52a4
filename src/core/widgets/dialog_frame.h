#pragma once

#include <QString>

class QDialog;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace velun {

// The frame of a form dialog: the window title, a column with the dialog margins and the
// title again as a large heading (object name "title") on top. Returns the column, to which
// the dialog adds its content.
QVBoxLayout* addDialogFrame(QDialog* dialog, const QString& title);

// A wrapped plain-text explanation below a dialog's heading.
QLabel* dialogExplanation(const QString& text, QWidget* parent);

} // namespace velun
