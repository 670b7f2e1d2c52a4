#pragma once

// Every screen that home, the side menu and their screens open, and every dialog and sheet they
// open, each made over a store in which it has something to show: for the tests that walk them
// all as a keyboard or screen-reader user meets them.

#include <QList>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace velun::test {

class ScreenHarness;

// Members with contacts, companies and activities, office holders, delegates with an assignment
// and a call, a volunteer month.
void fillStore(ScreenHarness& h);

struct NamedScreen {
    const char* name;
    std::function<QWidget*()> make;
};
struct NamedDialog {
    const char* name;
    std::function<QDialog*()> make;
};

// Over a store filled by fillStore; each is made anew when its `make` runs.
QList<NamedScreen> everyScreen(ScreenHarness& h);
// Parented to the harness's window, not yet shown.
QList<NamedDialog> everyDialog(ScreenHarness& h);

} // namespace velun::test
