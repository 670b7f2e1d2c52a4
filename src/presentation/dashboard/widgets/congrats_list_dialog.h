#pragma once

#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/utils/off_thread.h"

#include <QColor>
#include <QDialog>

class QFrame;
class QIcon;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velun {

class CongratsListView;
struct CongratsEntry;
struct MemberData;

// What the birthday overview and the jubilee list share: a header in the card's colour that the
// dialog fills, a body that shows the loading, an error, an empty note or the list, and a place
// centred on the window at 80 % of its height. A tap on a person closes the dialog and opens the
// member's card.
class CongratsListDialog : public QDialog {
    Q_OBJECT
public:
    // "loading", "error", "empty" or "list".
    QString state() const { return state_; }
    QString message() const;
    CongratsListView* list() const { return list_; }
    QToolButton* closeButton() const { return close_; }

protected:
    CongratsListDialog(ProviderContainer& container, const QColor& color, const QString& windowTitle, QWidget* parent);

    void showEvent(QShowEvent* event) override;

    // The coloured header, added to the dialog; its object name carries the colour's style.
    QFrame* addHeader(const QString& objectName);
    // The header's bold white title.
    static QLabel* headerTitle(const QString& text, QWidget* header);
    static QToolButton* headerButton(const QIcon& icon, const QString& tip, QWidget* header);
    // The header's last button.
    QToolButton* addCloseButton(QWidget* header);
    // The body below the header; built after it, so the keyboard reaches the header first.
    void addBody();

    // Shows the loading or the error of `value`; true once it has data to show.
    template <class T>
    bool showPending(const AsyncValue<T>& value)
    {
        if (value.hasError()) {
            showError(value.exception());
            return false;
        }
        if (!value.hasData()) {
            showLoading();
            return false;
        }
        return true;
    }
    void showEmpty(const QString& text);
    // A whole year is tens of thousands of rows: `build` makes them on a pool thread, and `show`
    // takes its result on this one, unless a later build was started meanwhile. Loading shows
    // until then.
    template <class Build, class Show> void buildEntries(Build build, Show show)
    {
        using Built = std::invoke_result_t<Build&>;
        showLoading();
        const int generation = generation_;
        whenDone(
            runOffThread(std::move(build)), this,
            [this, generation, show = std::move(show)](Built built) mutable {
                if (generation == generation_)
                    show(std::move(built));
            },
            [this, generation](const QString& error) {
                if (generation == generation_)
                    showErrorText(error);
            });
    }
    void showEntries(QList<CongratsEntry> entries);
    // The name line and the contact actions the member's data allow.
    static void addPerson(CongratsEntry& entry, const MemberData& member);
    static void addContactActions(CongratsEntry& entry, const MemberData& member);
    // Closes the dialog and opens the member's card on the screen below.
    void openCard(MemberData member);

    virtual void onAction(int source, const QString& key) = 0;
    virtual void onPerson(int source) = 0;

    ProviderContainer& container_;
    QColor color_;
    QWidget* screen_;

private:
    void showError(const std::exception_ptr& error);
    void showErrorText(const QString& text);
    void showLoading();

    QVBoxLayout* column_;
    QToolButton* close_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* message_ = nullptr;
    CongratsListView* list_ = nullptr;
    QString state_;
    int generation_ = 0; // counts the states shown; a build shows only if none came after it
};

} // namespace velun
