#include "data/database/tables/members_table.h"
#include "presentation/dashboard/congrats_actions.h"
#include "presentation/dashboard/dashboard_screen.h"
#include "presentation/dashboard/widgets/birthday_overview_dialog.h"
#include "presentation/dashboard/dashboard_targets.h"
#include "presentation/member/member_card_config_screen.h"
#include "core/widgets/floating_action_button.h"
#include "presentation/member/widgets/custom_field_dialog.h"
#include "presentation/phone_list/delegates_management_screen.h"
#include "presentation/phone_list/delegation_export_screen.h"
#include "presentation/phone_list/delegation_import_screen.h"
#include "member_fixtures.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace velun;
using test::ScreenHarness;

namespace {

// Visible sideways scroll bars inside `screen`, and children that reach past the window.
QStringList sidewaysSpill(QWidget* screen, QWidget* window)
{
    QStringList found;
    for (QAbstractScrollArea* area : screen->findChildren<QAbstractScrollArea*>()) {
        if (area->isVisible() && area->horizontalScrollBar()->isVisible())
            found << QStringLiteral("scroll bar in ") + area->metaObject()->className() + u' ' + area->objectName();
    }
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow())
            continue;
        // Only what the window shows: the content of a scroll area is judged by its bar.
        bool inScroll = false;
        for (QWidget* p = w->parentWidget(); p && p != screen; p = p->parentWidget()) {
            if (qobject_cast<QAbstractScrollArea*>(p)) {
                inScroll = true;
                break;
            }
        }
        if (inScroll)
            continue;
        const int right = w->mapTo(window, QPoint(w->width(), 0)).x();
        if (right > window->width() + 1)
            found << QStringLiteral("%1 %2 ends at %3").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName()).arg(right);
    }
    return found;
}

void fillStore(ScreenHarness& h)
{
    QList<MembersCompanion> rows;
    for (int i = 0; i < 40; ++i) {
        rows << test::memberRow(QString::number(100000 + i), QStringLiteral("Gisela-Karoline"),
            QStringLiteral("Brandtner-Wollersheim-Obermaier"), [i](MembersCompanion& m) {
                m.dataMode = QStringLiteral("og");
                m.birthDate = QDate::currentDate().addYears(-(20 + i)).startOfDay();
                m.entryDate = QDate::currentDate().addYears(-25).startOfDay();
                m.street = QStringLiteral("Obere Kirchstraße am Bahnhofsvorplatz 127a");
                m.city = QStringLiteral("Mülheim an der Ruhr-Saarn");
                m.emailPrivate = QStringLiteral("gisela.brandtner-wollersheim@beispiel-verwaltung.de");
                m.mobilePrivate = QStringLiteral("0171 2345678");
                m.company1 = QStringLiteral("Stadtwerke Mülheim an der Ruhr Versorgungsbetriebe GmbH");
            });
    }
    test::insertMembers(*h.database(), rows);
}

} // namespace

TEST(NarrowWindow, NoScreenScrollsSideways)
{
    ScreenHarness h("narrow-window", QSize(900, 600));
    fillStore(h);
    const QStringList tiles {"members", "sbv", "board", "auditors", "strike_leaders", "phone_list", "ehrenamt_monate",
        "ehrenamt_pruefen", "stat_overview", "stat_changes", "new_entries", "og_changes", "exits", "group_email",
        "familienrs", "outdated_data", "youth", "senioren", "beamte", "frauenvertretung"};
    QList<std::pair<QString, ScreenFactory>> screens;
    for (const QString& id : tiles)
        screens.append({id, tileTarget(id, h.container())});
    screens.append({"drawer_data", drawerTarget("drawer_data", h.container(), "og")});
    screens.append({"drawer_movements", drawerTarget("drawer_movements", h.container(), "og")});
    screens.append({"settings", settingsTarget(h.container())});
    screens.append({"manual", manualTarget(h.container())});
    screens.append({"home", [&h] { return new DashboardScreen(h.container()); }});
    screens.append({"card fields", [&h] { return new MemberCardConfigScreen(h.container()); }});
    screens.append({"delegates", [&h] { return new DelegatesManagementScreen(h.container()); }});
    screens.append({"delegation export", [&h] { return new DelegationExportScreen(h.container()); }});
    screens.append({"delegation import", [&h] { return new DelegationImportScreen(h.container()); }});

    for (const auto& [name, factory] : screens) {
        ASSERT_TRUE(factory) << qPrintable(name);
        QWidget* screen = h.push(factory());
        ScreenHarness::settle(150);
        EXPECT_EQ(sidewaysSpill(screen, h.window()), QStringList()) << qPrintable(name);
        h.navigator()->popScreen(screen);
        QApplication::processEvents();
    }
}

// "Feld hinzufügen" with its longest content leaves a 600-pixel screen room for a title bar
// above and a margin below (it used to reach the top edge).
TEST(NarrowWindow, FieldDialogFitsTheScreen)
{
    ScreenHarness h("field-dialog", QSize(900, 600));
    auto* screen = h.push(new MemberCardConfigScreen(h.container()));
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->tabs() && screen->addButton(); }));
    screen->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->customFieldsState() == u"empty"; }));
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    auto* dialog = ScreenHarness::waitForDialog<CustomFieldDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->populateBox()->setFocus();
    QTest::keyClick(dialog->populateBox(), Qt::Key_Down);
    ScreenHarness::settle();
    ASSERT_TRUE(dialog->populateNote()->isVisible());
    EXPECT_LE(dialog->sizeHint().height(), 600 - 2 * 48) << dialog->sizeHint().height();
    EXPECT_LE(dialog->height(), 600 - 2 * 48);
    // Every wrapped note has the lines it needs: none is drawn over by the next row.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible() && label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << qPrintable(label->text());
        }
    }
    dialog->reject();
    EXPECT_TRUE(test::processEventsUntil([] { return ScreenHarness::noDialog<CustomFieldDialog>(); }));
}

// The side menu never opens underneath a dialog that stands above the home screen.
TEST(HomeLayers, MenuStaysShutUnderTheBirthdayOverview)
{
    ScreenHarness h("menu-under-overview");
    auto* screen = h.push(new DashboardScreen(h.container()));
    congrats::showBirthdayOverview(screen, h.container(), QColor(0x01, 0x81, 0x33), QStringLiteral("alle"), false);
    auto* overview = ScreenHarness::waitForDialog<BirthdayOverviewDialog>();
    ASSERT_NE(overview, nullptr);
    // A press that reaches the button anyway (an assistive tool's action does).
    screen->menuButton()->click();
    ScreenHarness::settle();
    EXPECT_EQ(screen->sideMenu(), nullptr);
    overview->close();
    EXPECT_TRUE(test::processEventsUntil([] { return ScreenHarness::noDialog<BirthdayOverviewDialog>(); }));
    screen->menuButton()->click();
    EXPECT_NE(screen->sideMenu(), nullptr);
}
