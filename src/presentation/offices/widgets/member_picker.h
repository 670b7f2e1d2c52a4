#pragma once

#include "data/database/tables/members_table.h"

#include <QColor>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velun {

class ProviderContainer;

// The member search of the office add screens: a search field over the active members of the
// active data mode; while it holds text the matches fill the space below it, and a tap on one
// chooses that member and empties the field. The chosen member shows in a row with a cross
// that drops the choice.
class MemberPicker : public QWidget {
    Q_OBJECT
public:
    MemberPicker(ProviderContainer& container, const QColor& accent, QWidget* parent = nullptr);

    // Every term of the lower-cased, trimmed query (split at white space) occurs in the first
    // name, last name, "first last" or member number; a query of blanks matches everyone.
    static bool matches(const MemberData& member, const QString& query);

    // Lays out the picker and the screen's form below it in `body`: the results take the free
    // space while searching; otherwise both keep to the top. The form shows once a member is
    // chosen and the search is empty.
    void placeWithForm(QVBoxLayout* body, QWidget* form);

    QLineEdit* searchField() const { return search_; }
    QListWidget* results() const { return results_; }
    QToolButton* clearButton() const { return clear_; }
    QToolButton* dropButton() const { return drop_; }
    QWidget* chosenRow() const { return chosenRow_; }
    const std::optional<MemberData>& chosen() const { return chosen_; }
    // The results as shown ("First Last" lines), for tests.
    QStringList shownNames() const;
    // The text shown in place of the results ("Keine Mitglieder gefunden", an error).
    QString resultsMessage() const;

Q_SIGNALS:
    void chosenChanged();
    // True while the results are shown (the search field holds text).
    void searchingChanged(bool searching);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    // The active, not exiting members of the active data mode, by last name, as the shared
    // cell holds them now and after each change.
    void loadMembers();
    void takeMembers();
    void choose(const MemberData& member);

    ProviderContainer& container_;
    QLineEdit* search_;
    QToolButton* clear_;
    QStackedWidget* area_;
    QListWidget* results_;
    QLabel* message_;
    QWidget* chosenRow_;
    QWidget* chosenNote_;
    QLabel* chosenName_;
    QLabel* chosenId_;
    QToolButton* drop_;
    QList<MemberData> shown_;
    std::optional<MemberData> chosen_;
    std::optional<QList<MemberData>> members_;
    std::optional<QString> error_;
    bool focused_ = false;
};

} // namespace velun
