#pragma once

#include "core/state/providers.h"
#include "data/database/tables/members_table.h"
#include "data/database/tables/settings_table.h"
#include "presentation/common/member_sort_bar.h"
#include "domain/services/group_filters.h"
#include "presentation/communication/widgets/group_member_list.h"

#include <QHash>
#include <QSet>
#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velun {

class AppBar;
class LoadingIndicator;

// The frame of the screens that reach one group of members of the active data mode: the
// group from a member cell, the member search and choices, the excluded members, the sort
// and list search, the e-mail to all and the actions on one member. Each screen names its
// group, texts, panel and extra filters.
//
// Two layouts: "panel" shows the filter panel first with a bar that counts and mails the
// group and lets single members be excluded; "app bar" shows the list first, the panel on
// demand, and its buttons in the app bar.
class GroupScreen : public QWidget {
    Q_OBJECT
public:
    enum class Layout { panel, appBar };

    ~GroupScreen() override;

    // "loading", "error" or "list".
    QString stateName() const;
    // The group after every filter: what the count, the e-mail to all and the export take.
    const MemberSelection& filteredSelection() const { return filtered_; }
    // The same as a list of rows, made when asked.
    const QList<MemberData>& filteredMembers() const;
    // The rows on screen: the filtered members sorted and narrowed by the list search.
    const MemberSelection& shownSelection() const;
    // The same as a list of rows, made when asked.
    const QList<MemberData>& shownMembers() const;
    bool hasActiveFilters() const;
    // The list is shown (panel layout) or the panel is open (app-bar layout).
    bool isToggled() const { return toggled_; }

    // What the controls do, also for tests.
    void setMemberSearch(const QString& text);
    void setChoice(const QString& label, const QStringList& values);
    QStringList choice(const QString& label) const { return choices_.value(label); }
    void excludeMember(const QString& memberId);
    void resetExcluded();
    void clearFilters();
    void setListSearch(const QString& text);
    void tapSort(MemberSortField field);
    void toggle();
    // The bar's "Email": the filtered members on screen.
    void sendEmailFromBar();
    // "Email an alle" in the app bar: the member cell read again and filtered.
    void sendEmailToAll();
    // "Exportieren" / "Liste exportieren": the member cell read again and filtered, handed to
    // the member export screen (the list search does not apply).
    void openExport();
    void runAction(GroupCardButton::Action action, const MemberData& member);

    AppBar* appBar() const { return bar_; }
    QLineEdit* memberSearchField() const { return memberSearch_; }
    QLineEdit* listSearchField() const { return listSearch_; }
    QPushButton* resetButton() const { return reset_; }
    QLabel* countLabel() const { return count_; }
    QPushButton* emailButton() const { return barEmail_; }
    QToolButton* toggleButton() const { return barToggle_; }
    QWidget* excludedBanner() const { return banner_; }
    QLabel* excludedBannerLabel() const { return bannerLabel_; }
    QLabel* emptyLabel() const { return empty_; }
    QLabel* errorLabel() const { return error_; }
    QScrollArea* filterPanel() const { return panelScroll_; }
    QListView* listView() const { return list_; }
    MemberSortBar* sortBar() const { return sortBar_; }
    // The shown control of a choice; null while it is hidden.
    QWidget* choiceWidget(const QString& label) const { return choiceWidgets_.value(label); }

protected:
    struct Frame {
        Layout layout = Layout::panel;
        QColor accent;      // app bar, bar, focused borders, ticked boxes
        QColor accentLight; // idle borders
        int rowHeight = 88;
        QString countSuffix;                 // after the number in the bar
        QString showTooltip, hideTooltip;    // of the bar's list button
        bool clearListSearchOnHide = false;
    };

    GroupScreen(ProviderContainer& container, const FutureProvider<QList<MemberData>>& cell, Frame frame,
        QWidget* parent);
    // Builds the panel and the first view; the screen's constructor calls it last.
    void init();

    QString mode() const;
    bool isLf() const { return mode() == u"lf"; }
    ProviderContainer& container() const { return container_; }
    const Frame& frame() const { return frame_; }
    const QString& listSearchText() const { return listSearchText_; }

    // What each screen says.
    virtual QString title(bool lf) const = 0;
    // Every choice of the screen in panel order, also those of the other mode (a choice made
    // there keeps filtering).
    virtual QList<ChoiceControl> controls() const = 0;
    virtual void buildPanel(QVBoxLayout* panel) = 0;
    // Whether a member of the cell's list belongs to the group; the screens whose cell is
    // their group keep the default.
    virtual bool inGroup(const MemberData&) const { return true; }
    virtual bool hasGroupRule() const { return false; }
    // Changes whenever the group rule would select differently.
    virtual QString groupRuleKey() const { return {}; }
    virtual bool passesScreenFilters(const MemberData&, const QDateTime&) const { return true; }
    virtual bool screenFiltersActive() const { return false; }
    // Whether the screen's own filters can leave anyone out now (a rule may without being set).
    virtual bool screenFiltersDrop() const { return screenFiltersActive(); }
    virtual void clearScreenFilters() {}
    virtual QList<GroupCardLine> cardLines(const MemberData& member) const = 0;
    virtual QList<GroupCardButton> cardButtons(const MemberData& member) const = 0;
    // Members open their card on a tap (app-bar layout).
    virtual bool opensMemberCard() const { return frame_.layout == Layout::appBar; }
    virtual std::optional<QString> emailTemplate(const SettingsData& settings) const = 0;
    virtual QString subjectKey() const = 0;
    virtual QList<std::optional<QString>> messageNumbers(const MemberData& member) const;
    virtual std::optional<QString> messageText(const MemberData&) const { return std::nullopt; }
    virtual QString emptyText() const;
    virtual void sendEmailToMembers(const MemberSelection& members);
    // After every rebuild with data, for the screen's own widgets.
    virtual void afterRebuild() {}
    // What the export screen receives besides the members; screens without export give none.
    struct ExportHandOver {
        QString fileLabel;
        QString title;
        QStringList presetLabels;
    };
    virtual std::optional<ExportHandOver> exportHandOver(bool) const { return std::nullopt; }

    // Parts of a panel.
    QLineEdit* makeMemberSearch(QWidget* parent);
    QWidget* makeExcludedBanner(QWidget* parent);
    QLabel* makeHeading(const QString& text, QWidget* parent);
    QWidget* makeChoicesHost(QWidget* parent);
    QPushButton* makeResetButton(QWidget* parent);
    QCheckBox* makeCheckTile(const QString& title, const QString& subtitle, std::function<void(bool)> onChanged,
        QWidget* parent, QWidget** tile = nullptr);
    QWidget* makeInfoBox(const QList<QPair<QIcon, QString>>& lines, const QColor& tint, QWidget* parent);
    QToolButton* addAppBarButton(const QIcon& icon, const QString& tooltip, std::function<void()> onClick,
        bool leading = false);

    // The members of a list that belong to the group, in its order.
    MemberSelection applyGroupRule(const QList<MemberData>& members) const;
    // The members of a group that pass the filters in force, in its order.
    MemberSelection applyFilters(const MemberSelection& group) const;
    // The mode the running applyFilters() filters for, read once per run.
    bool filteringInLf() const { return filteringLf_; }
    // The current group (cell list after the group rule); empty while the cell has no value.
    const MemberSelection& group() const { return group_; }
    void rebuild();
    void showFloatingMessage(const QString& text);
    void showInfoDialog(const QString& title, const QString& description, const QStringList& activeExtras);
    void showError(const std::exception& e);

private:
    void applyBodyLayout();
    void refreshChoices(bool lf);
    void syncChoiceWidgets();
    void applyAccent();
    // The name index of `members` when it is the list on screen.
    const MemberNameIndex* nameIndex(const QList<MemberData>& members) const;

    ProviderContainer& container_;
    const FutureProvider<QList<MemberData>>* cell_;
    Frame frame_;

    QString memberSearchText_;
    QHash<QString, QStringList> choices_;
    QSet<QString> excluded_;
    QString listSearchText_;
    MemberSortField sortField_ = MemberSortField::name;
    MemberSortOrder sortOrder_ = MemberSortOrder::asc;
    bool toggled_ = false;

    // Positions into the cell's list throughout: a keystroke copies no member rows.
    MemberSelection group_;
    QString groupKey_;
    QHash<QString, QStringList> offered_;
    QStringList choicesKey_;
    MemberSelection filtered_;
    mutable std::optional<QList<MemberData>> filteredRows_;
    mutable std::optional<QList<MemberData>> shownRows_;
    mutable bool filteringLf_ = false;
    // Lower-cased names of the cell's list.
    std::shared_ptr<const MemberNameIndex> names_;
    // The group sorted, kept while neither it nor the sort changes.
    QList<qsizetype> sortedGroup_;
    QString sortedKey_;

    AppBar* bar_;
    QStackedWidget* pages_;
    LoadingIndicator* loading_;
    QWidget* errorPage_;
    QLabel* error_;
    QWidget* content_;
    QVBoxLayout* contentLayout_;
    QScrollArea* panelScroll_;
    QWidget* panel_;
    QWidget* listPage_;
    QStackedWidget* listStack_;
    QListView* list_;
    QLabel* empty_;
    GroupMemberModel* model_;
    GroupMemberDelegate* delegate_;
    MemberSortBar* sortBar_;
    QLineEdit* listSearch_;
    QWidget* barFrame_ = nullptr;
    QToolButton* barToggle_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* barEmail_ = nullptr;

    QLineEdit* memberSearch_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* bannerLabel_ = nullptr;
    QWidget* choicesHost_ = nullptr;
    QVBoxLayout* choicesLayout_ = nullptr;
    QHash<QString, QWidget*> choiceWidgets_;
    QPushButton* reset_ = nullptr;
};

} // namespace velun
