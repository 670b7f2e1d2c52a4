#include "data/database/tables/members_table.h"
#include "presentation/dashboard/congrats_actions.h"
#include "presentation/dashboard/dashboard_screen.h"
#include "presentation/dashboard/widgets/birthday_overview_dialog.h"
#include "presentation/dashboard/dashboard_targets.h"
#include "presentation/member/member_card_config_screen.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/floating_action_button.h"
#include "presentation/member/widgets/custom_field_dialog.h"
#include "presentation/phone_list/delegates_management_screen.h"
#include "presentation/phone_list/delegation_export_screen.h"
#include "presentation/phone_list/delegation_import_screen.h"
#include "data/database/connection.h"
#include "member_fixtures.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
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

// Counts the events by which a screen still changes: queued calls (answers of the store,
// deferred steps), layout requests, and the timers of item views that lay out their rows later.
class PendingWork : public QObject {
public:
    PendingWork() { qApp->installEventFilter(this); }
    ~PendingWork() override { qApp->removeEventFilter(this); }
    int seen = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MetaCall:
        case QEvent::LayoutRequest:
            ++seen;
            break;
        case QEvent::Timer:
            seen += qobject_cast<QAbstractItemView*>(watched) != nullptr;
            break;
        default:
            break;
        }
        return false;
    }
};

// Waits until `screen` stands as the user sees it: every read of the store has answered (a job
// queued behind them has run), no progress indicator is left, and handling what is pending
// brings nothing new. False when it has not come to rest within the time given (a screen that
// keeps changing is then checked as it stands).
bool waitUntilSettled(ScreenHarness& h, QWidget* screen, int timeoutMs = 10000)
{
    PendingWork pending;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        test::await(h.database()->run([](Connection&) { return true; }));
        test::waitUntilLoaded(screen);
        pending.seen = 0;
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        if (pending.seen == 0)
            return true;
    }
    return false;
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
        const bool settled = waitUntilSettled(h, screen);
        EXPECT_EQ(sidewaysSpill(screen, h.window()), QStringList())
            << qPrintable(name) << (settled ? "" : " (still changing when checked)");
        h.navigator()->popScreen(screen);
        QApplication::processEvents();
    }
}

// With the application's look and a column chosen, so that its note shows, the dialog stands
// inside the window (below the app bar where it fits there, else taking the window's height)
// at three window sizes, every control keeps the height it asks for, each control that takes
// the focus, with the keyboard or otherwise, is shown whole, and the chosen type shows its
// symbol in the colour of its label.
TEST(NarrowWindow, FieldDialogFitsTheScreen)
{
    struct ThemeScope {
        ThemeScope() { AppTheme::apply(AppTheme::lightTheme()); }
        ~ThemeScope() { qApp->setStyleSheet({}); }
    } theme;
    for (const QSize size : {QSize(900, 600), QSize(1280, 800), QSize(900, 460)}) {
        const QString name = QStringLiteral("field-dialog-%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(name.toStdString());
        ScreenHarness h(name, size);
        auto* screen = h.push(new MemberCardConfigScreen(h.container()));
        ASSERT_TRUE(test::processEventsUntil([&] { return screen->tabs() && screen->addButton(); }));
        screen->tabs()->setCurrentIndex(1);
        ASSERT_TRUE(test::processEventsUntil([&] { return screen->customFieldsState() == u"empty"; }));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        auto* dialog = ScreenHarness::waitForDialog<CustomFieldDialog>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(test::processEventsUntil([&] { return QApplication::focusWidget() == dialog->nameField(); }));
        for (int tabs = 0; tabs < 20 && QApplication::focusWidget() != dialog->populateBox(); ++tabs)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), dialog->populateBox());
        QTest::keyClick(dialog->populateBox(), Qt::Key_Down);
        ScreenHarness::settle();
        ASSERT_TRUE(dialog->populateNote()->isVisible());

        const QRect window(h.window()->mapToGlobal(QPoint(0, 0)), h.window()->size());
        auto* bar = screen->findChild<AppBar*>();
        ASSERT_NE(bar, nullptr);
        const int barBottom = bar->mapToGlobal(QPoint(0, bar->height())).y();
        const QRect frame = dialog->frameGeometry();
        EXPECT_TRUE(window.contains(frame)) << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
                                            << frame.height();
        auto* body = dialog->findChild<QScrollArea*>();
        ASSERT_NE(body, nullptr);
        if (frame.top() < barBottom) { // over the app bar only to show more than the room below it
            EXPECT_GT(frame.height(), window.bottom() - barBottom);
        }
        // Everything shows, or the dialog takes the window's height.
        EXPECT_TRUE(!body->verticalScrollBar()->isVisible() || frame.height() >= window.height() - 2 * 16 - 1)
            << frame.height();

        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            if (!w->isVisible() || !(qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w)
                                     || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w)))
                continue;
            // A wrapped note needs its lines at its width; nothing is drawn over by the next row.
            auto* label = qobject_cast<QLabel*>(w);
            const int wanted = label && label->wordWrap() ? label->heightForWidth(label->width()) : w->sizeHint().height();
            EXPECT_GE(w->height(), wanted) << w->metaObject()->className() << ' '
                                           << qPrintable(w->accessibleName().isEmpty() ? (label ? label->text() : QString())
                                                                                       : w->accessibleName());
        }
        // A window with room shows the whole dialog; only on a low one do the fields scroll.
        if (size.height() >= 600) {
            EXPECT_FALSE(body->verticalScrollBar()->isVisible());
        } else {
            EXPECT_TRUE(body->verticalScrollBar()->isVisible());
        }
        // Each control in the body that takes the focus stands whole in view then: from the
        // keyboard (Tab from the name field on) and when given the focus otherwise (a click, an
        // assistive tool), from the last back to the first.
        const auto shownWhole = [dialog](QWidget* w) {
            const QRect shown(w->mapToGlobal(QPoint(0, 0)), w->size());
            return QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size()).contains(shown)
                && w->visibleRegion().boundingRect().height() == w->height();
        };
        QList<QWidget*> stops;
        dialog->nameField()->setFocus(Qt::TabFocusReason);
        for (int tabs = 0; tabs < 20; ++tabs) {
            QWidget* focused = QApplication::focusWidget();
            if (!focused || !body->widget()->isAncestorOf(focused) || stops.contains(focused))
                break;
            stops << focused;
            ScreenHarness::settle();
            EXPECT_TRUE(shownWhole(focused)) << "Tab to " << focused->metaObject()->className() << ' '
                                             << qPrintable(focused->accessibleName());
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        EXPECT_TRUE(stops.contains(dialog->populateBox()));
        for (auto it = stops.crbegin(); it != stops.crend(); ++it) {
            (*it)->setFocus(Qt::OtherFocusReason);
            ScreenHarness::settle();
            EXPECT_TRUE(shownWhole(*it)) << "focus on " << (*it)->metaObject()->className() << ' '
                                         << qPrintable((*it)->accessibleName());
        }

        // The chosen type's symbol stands out from the chip's fill, as its label does.
        QPushButton* chosen = nullptr;
        for (auto* b : dialog->findChildren<QPushButton*>())
            if (b->isChecked() && b->text() == u"Text")
                chosen = b;
        ASSERT_NE(chosen, nullptr);
        const QColor fill = chosen->grab().toImage().pixelColor(chosen->width() / 2, 3);
        const QImage symbol = chosen->icon().pixmap(chosen->iconSize(), QIcon::Normal, QIcon::On).toImage();
        int drawn = 0, standsOut = 0;
        for (int y = 0; y < symbol.height(); ++y)
            for (int x = 0; x < symbol.width(); ++x) {
                const QColor c = symbol.pixelColor(x, y);
                if (c.alpha() < 128)
                    continue;
                ++drawn;
                standsOut += std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green())
                        + std::abs(c.blue() - fill.blue()) > 200;
            }
        EXPECT_GT(drawn, 0);
        EXPECT_GT(standsOut, drawn / 2) << "fill " << qPrintable(fill.name());

        dialog->reject();
        EXPECT_TRUE(test::processEventsUntil([] { return ScreenHarness::noDialog<CustomFieldDialog>(); }));
    }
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
