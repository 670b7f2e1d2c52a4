#pragma once

#include "data/database/tables/members_table.h"
#include "domain/models/jubilee_member.h"

#include <QColor>
#include <QFrame>
#include <QList>

class QVBoxLayout;

namespace velun {

// Today's birthdays of the active mode, one entry per member: name, the age being reached
// and the contact buttons that the member's numbers and addresses allow.
class BirthdayCard : public QFrame {
    Q_OBJECT
public:
    BirthdayCard(const QList<MemberData>& members, const QColor& accent, const QString& filterLabel,
        QWidget* parent = nullptr);
    // Names of the entries, or the empty text when there are none.
    QStringList entryNames() const { return names_; }

private:
    QStringList names_;
};

// This month's membership jubilees of the active mode.
class JubileeCard : public QFrame {
    Q_OBJECT
public:
    JubileeCard(const QList<JubileeMember>& jubilees, const QColor& accent, const QString& filterLabel,
        QWidget* parent = nullptr);
    QStringList entryNames() const { return names_; }

private:
    QStringList names_;
};

// The shared frame of the two cards: icon and title in the header, then the entries or the
// grey text for none.
QVBoxLayout* cardFrame(QFrame* card, const QString& title, const QColor& accent, bool withIcon);

} // namespace velun
