#pragma once

#include <QFuture>
#include <QStackedWidget>
#include <QVariant>

#include <memory>
#include <vector>

namespace velun {

// The application's stack of screens. The home screen sits at the bottom and cannot be
// popped; every pushed screen is owned by the navigator and deleted when popped. Assistive
// tools read each screen as a panel named by the title of its app bar while the user arrives
// at it; once its window has given the keyboard to a dialog or another window, the screen
// goes without a name until it is arrived at again, so that a screen reader getting the
// window back does not read the screen's whole text again.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* home, QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator that shows `context`, also from inside a dialog opened over it.
    static Navigator* of(const QWidget* context);

    // Shows `screen` on top; the future gets the value handed to pop() (an invalid
    // QVariant when the screen was left with "back").
    QFuture<QVariant> push(QWidget* screen);
    bool canPop() const { return count() > 1; }
    // Removes the top screen; does nothing on the home screen.
    void pop(const QVariant& result = {});
    // Pops `screen` and everything above it.
    void popScreen(QWidget* screen, const QVariant& result = {});
    void popToRoot();

    QWidget* home() const { return widget(0); }
    QWidget* top() const { return currentWidget(); }
    int depth() const { return count(); }
    // Position of the screen that holds `w` in the stack; -1 when none does.
    int indexOfScreenHolding(const QWidget* w) const;

Q_SIGNALS:
    void topChanged(QWidget* screen);

protected:
    bool event(QEvent* event) override;

private:
    struct Entry;
    void addScreen(QWidget* screen);
    void arriveAt(QWidget* screen);
    std::vector<std::unique_ptr<Entry>> entries_;
};

} // namespace velun
