#pragma once

#include "core/state/providers.h"
#include "domain/providers/changes_providers.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace velun {

class AppBar;
class MemberChangeCard;
class MemberChangeListView;
class MemberChangeGroupModel;

// The open changes of the active data mode since its last import, one card per member, with
// a sort menu, type chips and acknowledging one member or all of them.
class MemberChangesScreen : public QWidget {
    Q_OBJECT
public:
    explicit MemberChangesScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~MemberChangesScreen() override;

    // "loading", "error", "empty", "filtered" (the type filter leaves nothing) or "list".
    QString stateName() const;
    QString bodyText() const;
    const QList<MemberChangeGroup>& shownGroups() const;

    AppBar* appBar() const { return bar_; }
    QToolButton* sortButton() const { return sortButton_; }
    QMenu* sortMenu() const { return sortMenu_; }
    QToolButton* acknowledgeAllButton() const { return acknowledgeAll_; }
    QPushButton* typeChip(const QString& changeType) const { return chips_.value(changeType); }
    MemberChangeListView* listView() const { return list_; }
    MemberChangeCard* card() const { return card_; }

    // Acknowledges the member's rows of the active mode at once, without a question.
    void acknowledgeMember(const QString& memberId);
    // Asks first; only "Quittieren" acknowledges every open row of the active mode.
    void acknowledgeAll();

private:
    void rebuild();
    void setTypeShown(const QString& changeType, bool on);
    void showPage(QWidget* page, const QString& state);
    // Refreshes the rows after an acknowledgement, then says `saying` to a screen reader.
    void afterAcknowledging(QFuture<void> done, const QString& saying);

    ProviderContainer& container_;
    QString state_;
    AppBar* bar_;
    QToolButton* sortButton_;
    QMenu* sortMenu_;
    QToolButton* acknowledgeAll_;
    QStackedWidget* pages_;
    QWidget* loading_;
    QLabel* message_;
    QWidget* content_;
    QHash<QString, QPushButton*> chips_;
    QStackedWidget* listPages_;
    QLabel* noMatch_;
    MemberChangeListView* list_;
    MemberChangeGroupModel* model_;
    MemberChangeCard* card_;
    // Said once the refreshed rows show: what was just acknowledged.
    QString acknowledged_;
};

} // namespace velun
