#pragma once

#include "data/database/tables/members_table.h"
#include "domain/models/birthday_date_range.h"
#include "domain/models/jubilee_member.h"

#include <QColor>
#include <QString>

class QWidget;

namespace velun {

class ProviderContainer;

// What the birthday and jubilee cards and their overview dialogs do for one person. Every
// action reports its own failures on `context` (a widget of the screen that started it).
namespace congrats {

inline const QString builtInBirthdayEmail = QStringLiteral(
    "Hallo {{firstName}},\n\nherzlichen Glückwunsch zum Geburtstag! Wir wünschen dir alles Gute, viel Gesundheit "
    "und Erfolg im neuen Lebensjahr.\n\n{{signature}}");
inline const QString builtInJubileeMessage
    = QStringLiteral("Hallo {{firstName}},\n\nHerzlichen Glückwunsch zu {{jubileeYears}} Jahren Mitgliedschaft!\n\n{{signature}}");

// "Geburtstage im Dezember 2026", "Geburtstage Jugend 2026", "Geburtstage 15.03.2026 – 20.03.2026".
QString birthdayRangeTitle(const BirthdayDateRange& range, const QString& filter);
// "Jahr 2026" for a whole calendar year, else "dd.MM.yyyy – dd.MM.yyyy".
QString jubileeRangeText(const QDateTime& from, const QDateTime& to);
// The current year minus the birth year.
int calculateAge(const QDate& birthDate);

// The screen that holds `w` (the home screen for a card), or its window.
QWidget* screenOf(QWidget* w);

void copyBirthdayMessage(QWidget* context, ProviderContainer& container, const MemberData& member, bool isLf);
void sendBirthdayEmail(QWidget* context, ProviderContainer& container, const MemberData& member);
void sendBirthdayMessage(QWidget* context, ProviderContainer& container, const MemberData& member, bool isLf);
void sendJubileeMessage(QWidget* context, ProviderContainer& container, const JubileeMember& jubilee);
// A mail to the private address, else the union one, without subject or text.
void sendPlainEmail(QWidget* context, const MemberData& member);
void call(QWidget* context, const MemberData& member);
// Asks for the format and saves the year's list or the honours form.
void exportJubilees(QWidget* context, ProviderContainer& container);
// Opens the member's card; does nothing while the application has no member card.
void openMemberCard(QWidget* context, ProviderContainer& container, const MemberData& member);

// The birthday overview and the jubilee list, opened over the screen holding `context`.
void showBirthdayOverview(QWidget* context, ProviderContainer& container, const QColor& color,
                          const QString& filterKey, bool isLf);
void showYearlyJubilees(QWidget* context, ProviderContainer& container, const QColor& color);

} // namespace congrats

} // namespace velun
