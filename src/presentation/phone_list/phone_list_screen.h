#pragma once

#include "domain/services/phone_list_filter.h"
#include "presentation/phone_list/widgets/phone_member_model.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QFrame;
class QHBoxLayout;

namespace velun {

class AppBar;
class ConfirmDialog;
class DelegateChip;
class FilterCheckbox;
class MemberDetailsSheet;
class MultiSelectFilterField;
class NavChip;
class PhoneMemberListView;
class ProviderContainer;

// The phone list of the active data mode: every current member with call and documents
// status, last call and delegate; search, filters and sort; the details sheet; the delegate
// bar with the assign mode and dragging cards onto delegates; the reset of the mode's list.
class PhoneListScreen : public QWidget {
    Q_OBJECT
public:
    explicit PhoneListScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~PhoneListScreen() override;

    const PhoneListFilterState& filterState() const { return state_; }
    const QStringList& selection() const { return selection_; }
    bool hasActiveFilters() const { return state_.hasActiveFilters(); }
    // "loading", "error", "list" or "empty" (no member passes the filters).
    QString stateName() const;

    AppBar* appBar() const { return bar_; }
    QToolButton* filterButton() const { return filterButton_; }
    QToolButton* menuButton() const { return menuButton_; }
    QMenu* menu() const { return menu_; }
    QLabel* errorLabel() const { return error_; }
    QWidget* filterArea() const;
    QLineEdit* searchField() const { return search_; }
    // "Ortsgruppe" in the mode "lf", "Unternehmen" in "og".
    MultiSelectFilterField* areaField() const;
    MultiSelectFilterField* activityField() const { return activityField_; }
    MultiSelectFilterField* delegateField() const { return delegateField_; }
    MultiSelectFilterField* missingField() const { return missingField_; }
    // By label: "Erreicht", "Nicht erreicht", "Unterlagen", "Keine Unterlagen", "Nicht zugewiesen", "Veraltete Daten".
    FilterCheckbox* filterCheckbox(const QString& label) const;
    QPushButton* resetFiltersButton() const { return resetFilters_; }
    QPushButton* sortButton(PhoneListSortField field) const;
    QLabel* summaryLabel() const { return summary_; }
    QWidget* delegateBar() const { return delegateBar_; }
    QLabel* assignHint() const { return hint_; }
    QPushButton* deselectButton() const { return deselect_; }
    // The chip "Alle"; hidden in the assign mode.
    NavChip* allChip() const { return allChip_; }
    QList<DelegateChip*> delegateChips() const { return chips_; }
    PhoneMemberListView* listView() const { return list_; }
    PhoneMemberModel* model() const { return model_; }
    QLabel* dragLabel() const { return dragLabel_; }
    // The member numbers of the listed members, in list order.
    QStringList listedMemberIds() const;

    // Per member of `members`, whether its data is outdated at `now`.
    static std::vector<char> outdatedFlags(const QList<MemberData>& members, const QDateTime& now);

    // What the menu, the card and the reset entry open.
    void setAssignMode(bool on);
    MemberDetailsSheet* showMemberDetails(const QString& memberId);
    ConfirmDialog* showResetDialog();
    // Assigns the members one after another, each awaited; refused while another series runs.
    void assignMembers(const QStringList& memberIds, qint64 delegateId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFilterArea(QWidget* parent);
    void rebuild();
    void refreshList();
    void refreshFilterArea();
    void refreshSortBar();
    void refreshDelegateBar();
    void refreshAssignHint();
    void refreshMenu();
    void toggleSelection(const QString& memberId);
    void chipTapped(qint64 delegateId);
    void startDrag(int row, QPoint grabOffset, QPoint globalPos);
    void moveDrag(QPoint globalPos);
    void drop(QPoint globalPos);
    DelegateChip* chipAt(QPoint globalPos) const;
    void unassign(const QString& memberId);
    void resetList(ConfirmDialog* dialog);
    QString dataMode() const;
    bool isLf() const;
    QColor accent() const;
    QColor lightAccent() const;
    void showError(const QString& error);

    ProviderContainer& container_;
    PhoneListFilterState state_;
    QStringList selection_;
    bool filterShown_ = false;
    bool assigning_ = false;
    std::shared_ptr<const PhoneListSnapshot> snapshot_;
    // Whether the snapshot was made from values none of which was reloading.
    bool settled_ = false;
    // The outdated-data flags of one member list (by its shared data), made when first needed.
    std::vector<char> outdated_;
    const MemberData* outdatedFor_ = nullptr;
    QDateTime outdatedAt_;
    QString draggedMember_;
    QPoint grabOffset_;
    // A call just stored from a member's sheet, until the list shows it: then the keyboard goes
    // to the member's row and the call is told.
    struct RecordedCall {
        QString memberId;
        qsizetype callsBefore = 0;
        QString message;
    };
    std::optional<RecordedCall> recorded_;

    AppBar* bar_;
    QToolButton* filterButton_;
    QToolButton* menuButton_;
    QMenu* menu_;
    QAction* assignAction_;
    QStackedWidget* body_;
    QWidget* loading_;
    QLabel* error_;
    QWidget* content_;
    QScrollArea* filterScroll_;
    QLineEdit* search_;
    MultiSelectFilterField* areaFieldOg_ = nullptr;
    MultiSelectFilterField* areaFieldLf_ = nullptr;
    MultiSelectFilterField* activityField_;
    MultiSelectFilterField* delegateField_;
    MultiSelectFilterField* missingField_;
    QList<FilterCheckbox*> checks_;
    QPushButton* resetFilters_;
    QPushButton* sortName_;
    QPushButton* sortStatus_;
    QLabel* summary_;
    QWidget* delegateBar_;
    QWidget* hintRow_;
    QLabel* hintIcon_;
    QLabel* hint_;
    QPushButton* deselect_;
    QHBoxLayout* chipRow_;
    NavChip* allChip_ = nullptr;
    QFrame* allLine_ = nullptr;
    QList<DelegateChip*> chips_;
    QStackedWidget* listPages_;
    PhoneMemberListView* list_;
    PhoneMemberModel* model_;
    QLabel* noMembers_;
    QLabel* dragLabel_;
};

} // namespace velun
