#pragma once

#include "core/widgets/bottom_sheet.h"
#include "data/database/tables/members_table.h"
#include "domain/models/member_selection.h"

class QLabel;
class QLineEdit;
class QListView;

namespace velun {

class ProviderContainer;

// The sheet in which members are marked as SBV members: a search over the candidates (name or
// member number) and one row per candidate; a tap marks the member, and it leaves the list.
class AddSbvSheet : public BottomSheet {
    Q_OBJECT
public:
    AddSbvSheet(ProviderContainer& container, QList<MemberData> candidates, QString dataMode,
        QString listSearchText, QWidget* parent);

    QLineEdit* searchField() const { return search_; }
    QListView* list() const { return list_; }
    QLabel* emptyLabel() const { return empty_; }
    // The candidates shown now, in order.
    const MemberSelection& shown() const { return shown_; }
    // What a tap on a row does.
    void addMember(const MemberData& member);

    // As tall as the window: the sheet then stands at its full 70 % whatever the list holds.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Model;
    void rebuild();
    void takeCandidates(QList<MemberData> candidates);

    ProviderContainer& container_;
    QList<MemberData> candidates_;
    // Per candidate its lower-cased "first last" and member number, made once: a keystroke
    // only compares.
    QList<QString> names_, ids_;
    MemberSelection shown_;
    QString dataMode_;
    QString listSearchText_;
    QLineEdit* search_;
    QListView* list_;
    Model* model_;
    QLabel* empty_;
};

} // namespace velun
