#pragma once

#include <QMargins>
#include <QRect>
#include <QString>

class QDialog;
class QIcon;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace velun {

// The frame of a form dialog: the window title, a column with the dialog margins and the
// title again as a large heading (object name "title") on top. Returns the column, to which
// the dialog adds its content.
QVBoxLayout* addDialogFrame(QDialog* dialog, const QString& title);
// The same, with a symbol before the heading; it is for the eye and is not read.
QVBoxLayout* addDialogFrame(QDialog* dialog, const QString& title, const QIcon& symbol);

// A wrapped plain-text explanation below a dialog's heading.
QLabel* dialogExplanation(const QString& text, QWidget* parent);

// A body between a dialog's heading and its buttons that scrolls when the window is too low
// for it: it asks for the whole height of its content at the dialog's width, and only it gives
// up height, never a control; a control inside that takes the focus is scrolled into view
// whole. Added to `frame`; returns the column for the content.
QVBoxLayout* addScrollingBody(QDialog* dialog, QVBoxLayout* frame);

// The window system's frame around a window's `inner` geometry. While a window manager still
// sets the frame up, it can be read as smaller than the window (1x1 on a busy desktop): a side
// the frame does not reach counts as none, so the window is not pushed off the screen.
QMargins frameMargins(const QRect& frame, const QRect& inner);

// Puts a dialog over its parent's window (the program's window, when the parent is a dialog
// itself), centred in the room below the shown app bar; one too tall for that room takes the
// window's height (and no more: a scrolling body takes the difference). For the first show and
// whenever the content's height changes.
void placeInParentWindow(QDialog* dialog);

} // namespace velun
