// Builds the real member export screen offscreen over a store of 20,000 members (2,000 more in
// the lf mode) and times what a person does with it: opening, choosing a filter value, ticking
// a column, switching the format and the data mode (the screen is rebuilt after every change).
// With "--shot DIR" it also saves pictures of the screen at 1280x800 in both data modes.

#include "bench_store.h"
#include "bench_window.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/time_zone_lookup.h"
#include "core/widgets/expansion_tile.h"
#include "core/widgets/multi_select_filter_field.h"
#include "core/widgets/navigator.h"
#include "data/database/app_database.h"
#include "data/database/tables/members_table.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "presentation/member/member_export_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

using namespace velun;
using namespace Qt::StringLiterals;

namespace {

// Fills a temporary database with rows derived from their index, opens it through a provider
// container and drives one export screen inside a shown window. The timings stop at different
// points: some steps measure just the call, the clicks run up to a finished paint, and opening and
// the mode switch wait for their result and then let the event loop settle. One screen serves the
// whole run, so each step starts from the state the step before it left, and steps that change a
// filter or the format are undone before the next part relies on them.
MembersCompanion member(int i)
{
    static const QStringList last{u"Müller"_s, u"Schmidt"_s, u"Özdemir"_s, u"Weiß"_s, u"Becker-Hoffmann"_s};
    static const QStringList companies{u"Stadtwerke Köln GmbH"_s, u"Deutsche Bahn AG"_s, u"Klinikum Süd"_s};
    MembersCompanion c;
    c.memberId = QString::number(4000000 + i);
    c.lastName = last[i % last.size()];
    c.firstName = u"Vorname %1"_s.arg(i % 97);
    c.gender = i % 2 ? u"w"_s : u"m"_s;
    c.company1 = companies[i % companies.size()];
    c.location1 = u"Werk %1"_s.arg(i % 40);
    c.preferredLocation = u"Werk Nord"_s;
    c.activity = i % 3 ? u"Verwaltung"_s : u"Technik"_s;
    c.contributionGroup = u"B%1"_s.arg(i % 9);
    c.ogName = u"OG %1"_s.arg(i % 12);
    // Gaps come at different intervals: every fourth row has no e-mail address and every fifth no
    // mobile number, so row 20 has neither and row 21 has both.
    if (i % 4)
        c.emailPrivate = u"mitglied.%1@example.org"_s.arg(i);
    if (i % 5)
        c.mobilePrivate = u"0170 %1"_s.arg(1000000 + i);
    c.importedAt = QDateTime::currentDateTime();
    return c;
}

// Runs five short passes because handling one event can post others, such as layout and then
// paint. It waits for no particular result, so a caller that needs loaded data must poll for it
// first.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Events that f merely queues are not counted unless f also processes them. 2,500,000 ns come back
// as 2.5 ms.
template <class F> double timed(F f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZoneLookup(); // as the application's entry does
    QApplication app(argc, argv);
    AppTheme::apply(AppTheme::lightTheme());
    QString shotDir;
    // Stopping one short of argc keeps argv[i + 1] a real argument; a trailing "--shot" without a
    // directory is ignored.
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == u"--shot")
            shotDir = QString::fromLocal8Bit(argv[i + 1]);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"harnwick_manager.sqlite"_s);
    {
        QList<MembersCompanion> rows;
        for (int i = 0; i < 20000; ++i)
            rows << member(i);
        // These rows repeat the IDs 4000000 to 4001999, so the same member number exists in both
        // data modes.
        for (int i = 0; i < 2000; ++i) {
            MembersCompanion m = member(i);
            m.dataMode = u"lf"_s;
            rows << m;
        }
        bench::writeMembers(path, rows);
    }
    ProviderContainer container;
    bench::openStoreAt(container, path);

    QWidget window;
    Navigator* nav = bench::showNavigatorWindow(window, new QWidget);
    settle();

    MemberExportScreen* screen = nullptr;
    std::printf("open until the members are shown: %.1f ms\n", timed([&] {
        screen = new MemberExportScreen(container, std::nullopt, u"mitglieder"_s);
        nav->push(screen);
        // Processes events until the first members arrive. With no members in the active mode this
        // loop would never end, so the store must be filled beforehand.
        while (screen->givenMembers().isEmpty())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        settle();
    }));
    // Counts the call alone, without the painting it causes. The filter stays set during the
    // column and format timings below.
    std::printf("choose a company: %.1f ms\n",
                timed([&] { screen->setFilterSelection(u"Unternehmen"_s, {u"Klinikum Süd"_s}); }));
    std::printf("switch to PDF: %.1f ms\n", timed([&] { screen->setExcel(false); }));
    // Restores the format and drains the pending events, so that they are not charged to the next
    // timing.
    screen->setExcel(true);
    settle();
    // The same kinds of change through the screen's own controls, each until painted.
    const auto painted = [&](const std::function<void()>& act) {
        // The event pass handles what the click posted; repaint() then draws at once, where
        // update() would only schedule it.
        return timed([&] {
            act();
            QApplication::processEvents();
            window.repaint();
        });
    };
    std::printf("tick the column \"street\" (its check box): %.1f ms\n",
                painted([&] { screen->fieldBox(u"street"_s)->click(); }));
    std::printf("untick it again: %.1f ms\n", painted([&] { screen->fieldBox(u"street"_s)->click(); }));
    std::printf("PDF by its radio button: %.1f ms\n", painted([&] { screen->pdfChoice()->click(); }));
    std::printf("Excel by its radio button: %.1f ms\n", painted([&] { screen->excelChoice()->click(); }));
    screen->setFilterSelection(u"Unternehmen"_s, {});

    // Runs once per data mode and does nothing without a directory. It must leave groups, filters
    // and format as it found them, because the mode switch is timed between the two runs.
    const auto shoot = [&](const QString& mode) {
        if (shotDir.isEmpty())
            return;
        // Settles before grabbing so the picture shows the latest change. Mode "og" and what "top"
        // give member_export_og_top.png.
        const auto save = [&](QWidget* w, const QString& what) {
            settle();
            w->grab().save(u"%1/member_export_%2_%3.png"_s.arg(shotDir, mode, what));
        };
        auto* scroll = screen->findChild<QScrollArea*>();
        save(&window, u"top"_s);
        for (ExpansionTile* g : screen->fieldGroups())
            g->setExpanded(true);
        screen->setFilterSelection(u"Geschlecht"_s, {u"w"_s});
        screen->setFilterSelection(u"Berufsgruppe"_s, {u"Technik"_s, u"Verwaltung"_s, u"X"_s});
        // The expanded groups change the height of the content, so layout has to run before the
        // scroll bar's maximum is read.
        settle();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
        save(&window, u"columns"_s);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // A widget gets keyboard focus only in an active window, so activation comes before
        // setFocus().
        window.activateWindow();
        screen->filterField(u"Fehlende Daten"_s)->setFocus();
        save(&window, u"filters"_s);
        screen->setExcel(false);
        scroll->verticalScrollBar()->setValue(0);
        save(&window, u"pdf"_s);
        // A text field on the screen (as the password dialog's), unfocused and focused.
        auto* edit = new QLineEdit(u"Passwort"_s, screen);
        // The field is in no layout and its parent is already visible, so it needs its own
        // geometry and an explicit show().
        edit->setGeometry(40, 700, 300, 40);
        edit->show();
        screen->filterField(u"Fehlende Daten"_s)->setFocus();
        settle();
        edit->grab().save(u"%1/member_export_%2_field.png"_s.arg(shotDir, mode));
        window.activateWindow();
        edit->setFocus();
        settle();
        edit->grab().save(u"%1/member_export_%2_field_focused.png"_s.arg(shotDir, mode));
        // Removed here so that it does not appear in the later pictures.
        delete edit;
        // Relies on openSheet() returning while the dialog is still open, since the dialog is
        // looked up and closed below.
        screen->filterField(u"Fehlende Daten"_s)->openSheet();
        settle();
        if (auto* sheet = screen->findChild<QDialog*>()) {
            save(sheet, u"sheet"_s);
            sheet->reject();
        }
        for (ExpansionTile* g : screen->fieldGroups())
            g->setExpanded(false);
        screen->setFilterSelection(u"Geschlecht"_s, {});
        screen->setFilterSelection(u"Berufsgruppe"_s, {});
        screen->setExcel(true);
        settle();
    };
    shoot(u"og"_s);
    std::printf("switch to lf: %.1f ms\n", timed([&] {
        // The change finishes asynchronously; the event loop keeps turning during the wait, and
        // the settling afterwards counts towards the printed time.
        QFuture<void> f = container.notifier(activeViewProvider).setActiveView(u"lf"_s);
        while (!f.isFinished())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        settle();
    }));
    shoot(u"lf"_s);

    // The navigator goes first, while the container that the screen was built with is still
    // usable.
    delete nav;
    container.dispose();
    return 0;
}
