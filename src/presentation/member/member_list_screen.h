#pragma once

#include "core/state/providers.h"
#include "data/database/tables/members_table.h"
#include "domain/models/member_selection.h"
#include "presentation/common/member_sort_bar.h"

#include <QSet>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velun {

class AppBar;
class EmptyState;
class ErrorView;
class LabeledCheckbox;
class LoadingIndicator;
class MemberListItem;
class MemberListModel;
class MultiSelectFilterField;

// The members of the active data mode: search, groups and field filters, sort, one card per
// member. In the SBV mode the SBV members, with adding, removing and an e-mail to all.
class MemberListScreen : public QWidget {
    Q_OBJECT
public:
    enum class Category { jugend, senioren, beamte, frauenvertretung };

    MemberListScreen(ProviderContainer& container, bool focusSearch = false, bool sbvMode = false,
        QWidget* parent = nullptr);
    ~MemberListScreen() override;

    // The members shown now, in order.
    const MemberSelection& shownMembers() const;
    // "loading", "error", "empty" or "list".
    QString stateName() const;

    AppBar* appBar() const { return bar_; }
    QLineEdit* searchField() const { return search_; }
    QToolButton* filterButton() const { return filterButton_; }
    QToolButton* countButton() const { return countButton_; }
    QToolButton* emailButton() const { return emailButton_; }
    QToolButton* exportButton() const { return exportButton_; }
    QPushButton* addButton() const { return addButton_; }
    QWidget* filterArea() const { return filterArea_; }
    QListView* listView() const { return list_; }
    MemberListItem* itemDelegate() const { return delegate_; }
    MemberSortBar* sortBar() const { return sortBar_; }
    EmptyState* emptyState() const { return empty_; }
    ErrorView* errorView() const { return error_; }
    MultiSelectFilterField* filterField(const QString& label) const;
    LabeledCheckbox* diversBox() const { return divers_; }
    LabeledCheckbox* onlyChangedBox() const { return onlyChangedBox_; }
    QPushButton* resetButton() const { return reset_; }

    // What the controls do, also for tests and the benchmark.
    void setSearchText(const QString& text);
    void tapSort(MemberSortField field);
    void setCategories(const QStringList& labels);
    void setIncludeDivers(bool on);
    void setFieldFilter(const QString& label, const QStringList& values);
    void setOnlyChanged(bool on);
    void resetFilters();
    void toggleFilterArea();
    void showCount();
    void sendSbvEmail();
    // "Liste exportieren": the export screen for the whole mode, or for the SBV members.
    void openExport();
    void showAddSbvSheet();

    static QString categoryLabel(Category c);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString countText(qsizetype count) const;
    QString mode() const;
    bool hasFieldFilters() const;
    QList<Category> applicableCategories() const;
    void listenToSearch();
    void rebuild();
    void rebuildFilterArea();
    int filterColumns() const;
    void fitFilterArea();
    void updateChrome();
    void placeAddButton();
    int youthLimit() const;
    MemberSelection scoped(const MemberSelection& found);
    const QList<qsizetype>& sortedPositions(const QList<MemberData>& all);
    void onAction(int action, const MemberData& member);

    ProviderContainer& container_;
    const bool sbvMode_;
    bool focusSearch_;

    QString searchText_;
    MemberSortField sortField_ = MemberSortField::name;
    MemberSortOrder sortOrder_ = MemberSortOrder::asc;
    QSet<Category> selectedCategories_;
    bool includeDivers_ = false;
    QStringList selectedActivities_, selectedCompanies_, selectedGenders_, selectedContributionGroups_,
        selectedMissing_;
    bool onlyChanged_ = false;
    bool showFilters_ = false;
    // A filter was changed: the next list built tells how many members it holds.
    bool tellCount_ = false;

    // The order of the whole mode by the current key, as positions into the loaded list (kept
    // here, so that it cannot go away while its order is in use); the search keeps this order.
    QList<MemberData> sortedSource_;
    QList<qsizetype> sortedPositions_;
    MemberSortField sortedField_ = MemberSortField::name;
    MemberSortOrder sortedOrder_ = MemberSortOrder::asc;

    ProviderSubscription searchSubscription_;

    AppBar* bar_;
    QToolButton* filterButton_ = nullptr;
    QToolButton* countButton_;
    QToolButton* emailButton_ = nullptr;
    QToolButton* exportButton_ = nullptr;
    QLineEdit* search_;
    QWidget* filterArea_ = nullptr; // scrolls
    QWidget* filterInner_ = nullptr;
    QVBoxLayout* filterColumn_ = nullptr;
    QList<QPair<QString, MultiSelectFilterField*>> fields_;
    LabeledCheckbox* divers_ = nullptr;
    LabeledCheckbox* onlyChangedBox_ = nullptr;
    QPushButton* reset_ = nullptr;
    MemberSortBar* sortBar_;
    QStackedWidget* pages_;
    LoadingIndicator* loading_;
    ErrorView* error_ = nullptr;
    EmptyState* empty_ = nullptr;
    QListView* list_;
    MemberListModel* model_;
    MemberListItem* delegate_;
    QPushButton* addButton_ = nullptr;
    QStringList filterOptionsKey_;
};

inline size_t qHash(MemberListScreen::Category c, size_t seed = 0)
{
    return ::qHash(int(c), seed);
}

} // namespace velun
