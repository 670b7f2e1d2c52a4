#pragma once

#include "core/state/providers.h"
#include "data/database/tables/member_changes_table.h"

#include <QFrame>
#include <QList>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velun {

class ChangeLine;

// The box on a member card with that member's open changes since the last import and the
// button "Quittieren". Takes no space while the member has none (also while the changes
// load for the first time or failed to load). Place it near the top of the card:
//
//     column->addWidget(new MemberChangeBanner(container, member.memberId));
class MemberChangeBanner : public QWidget {
    Q_OBJECT
public:
    MemberChangeBanner(ProviderContainer& container, const QString& memberId, QWidget* parent = nullptr);

    const QString& memberId() const { return memberId_; }
    // The member's open rows as last shown.
    const QList<MemberChangeData>& rows() const { return rows_; }
    QString title() const;
    QList<ChangeLine*> lines() const;
    QPushButton* acknowledgeButton() const { return acknowledge_; }

    // Marks the member's rows of the active mode as seen, without asking.
    void acknowledge();

private:
    void rebuild();
    void setShown(bool on);

    ProviderContainer& container_;
    const QString memberId_;
    QList<MemberChangeData> rows_;
    QFrame* box_;
    QLabel* title_;
    QPushButton* acknowledge_;
    QVBoxLayout* linesColumn_;
    // Acknowledged here, not yet said.
    bool acknowledged_ = false;
};

} // namespace velun
