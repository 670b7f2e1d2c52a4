#pragma once

#include "data/database/tables/members_table.h"
#include "domain/models/jubilee_member.h"

#include <QColor>
#include <QFrame>
#include <QList>

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace velun {

class CongratsListView;
class GroupFilterButton;
class ProviderContainer;

// Today's birthdays of the active mode, one entry per member: name, the age being reached
// and the contact buttons that the member's numbers and addresses allow. The header holds
// the group filter and leads to the overview of a period.
class BirthdayCard : public QFrame {
    Q_OBJECT
public:
    BirthdayCard(ProviderContainer& container, const QList<MemberData>& members, const QString& mode,
        QWidget* parent = nullptr);
    // Names of the entries, or the empty text when there are none.
    QStringList entryNames() const { return names_; }
    GroupFilterButton* filterButton() const { return filter_; }
    QToolButton* overviewButton() const { return overview_; }
    CongratsListView* list() const { return list_; }
    QString emptyText() const { return empty_; }

private:
    QStringList names_;
    QString empty_;
    GroupFilterButton* filter_;
    QToolButton* overview_;
    CongratsListView* list_ = nullptr;
};

// This month's membership jubilees of the active mode; leads to the list of a period.
class JubileeCard : public QFrame {
    Q_OBJECT
public:
    JubileeCard(ProviderContainer& container, const QList<JubileeMember>& jubilees, const QString& mode,
        QWidget* parent = nullptr);
    QStringList entryNames() const { return names_; }
    GroupFilterButton* filterButton() const { return filter_; }
    QToolButton* listButton() const { return listButton_; }
    CongratsListView* list() const { return list_; }
    QString emptyText() const { return empty_; }

private:
    QStringList names_;
    QString empty_;
    GroupFilterButton* filter_;
    QToolButton* listButton_;
    CongratsListView* list_ = nullptr;
};

// The shared frame of the two cards: icon and title in the header, then the entries or the
// grey text for none. The header row is returned through `header` when asked.
QVBoxLayout* cardFrame(QFrame* card, const QString& title, const QColor& accent, bool withIcon,
    QHBoxLayout** header = nullptr);

} // namespace velun
