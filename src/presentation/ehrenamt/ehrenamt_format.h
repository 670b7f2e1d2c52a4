#pragma once

#include <QColor>
#include <QFuture>
#include <QString>

class QWidget;

namespace velun {

// "Januar" … "Dezember"; a number outside 1..12 as its digits.
QString germanMonthName(int month);
// "März 2025".
QString germanMonthYear(int month, int year);

// The accent green and the warning colours of the volunteer screens, for texts and symbols in
// the current theme.
QColor ehrenamtGreen();
QColor ehrenamtOrange();
QColor ehrenamtRed();
QColor ehrenamtGrey();

// A confirmation whose yes button is red (deleting); true only on yes.
QFuture<bool> askDestructive(QWidget* context, const QString& title, const QString& text, const QString& yesLabel);

} // namespace velun
