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

// The accent green and the warning colours of the volunteer screens.
inline const QColor kEhrenamtGreen(0x01, 0x81, 0x33);
inline const QColor kEhrenamtOrange(0xFB, 0x8C, 0x00);
inline const QColor kEhrenamtRed(0xD3, 0x2F, 0x2F);
inline const QColor kEhrenamtGrey(0x75, 0x75, 0x75);

// A confirmation whose yes button is red (deleting); true only on yes.
QFuture<bool> askDestructive(QWidget* context, const QString& title, const QString& text, const QString& yesLabel);

} // namespace velun
