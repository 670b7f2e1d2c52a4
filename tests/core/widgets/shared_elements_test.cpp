/*
 * Checks the small shared widgets for what users and assistive tools get from them: texts, states,
 * names and reactions to mouse, keys and accessible actions. Most tests show a widget, send it
 * input and compare the visible state with the one reported through accessibility, since the two
 * must not drift apart. Two are different: the frame margins are pure arithmetic, and the scale
 * factor check starts the test program a second time.
 */
#include "accessibility_probe.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/dialog_section.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/expansion_tile.h"
#include "core/widgets/error_view.h"
#include "core/widgets/labeled_checkbox.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/switch_tile.h"
#include "core/widgets/symbol_icon.h"

#include <QAccessibleActionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace velun;

TEST(ErrorView, AlwaysOffersRetry)
{
    int retries = 0;
    ErrorView withAction("Datenbank nicht lesbar", [&] { ++retries; });
    EXPECT_EQ(withAction.headingLabel()->text(), "Fehler");
    EXPECT_EQ(withAction.messageLabel()->text(), "Datenbank nicht lesbar");
    // Error texts may contain anything, so markup in them must be shown as typed and not
    // interpreted.
    EXPECT_EQ(withAction.messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(withAction.retryButton()->text(), "Erneut versuchen");
    withAction.retryButton()->click();
    EXPECT_EQ(retries, 1);

    ErrorView withoutAction("x", nullptr);
    withoutAction.show();
    EXPECT_TRUE(withoutAction.retryButton()->isVisible());
    withoutAction.retryButton()->click(); // nothing happens, nothing breaks
}

TEST(EmptyStateAndLoading, ShowTheirTextsAsPlainText)
{
    // The tags are there on purpose: with automatic format detection the label would turn them
    // into italics.
    EmptyState empty(symbolIcon(Symbol::Info, Qt::black), "Keine Mitglieder", "<i>Importiere</i> eine Liste");
    EXPECT_EQ(empty.titleLabel()->text(), "Keine Mitglieder");
    EXPECT_EQ(empty.subtitleLabel()->textFormat(), Qt::PlainText);
    // Measured without the device pixel ratio, so the size holds on any screen.
    EXPECT_EQ(empty.symbolLabel()->pixmap().deviceIndependentSize(), QSizeF(80, 80));

    LoadingIndicator loading("Lade Dashboard...");
    EXPECT_EQ(loading.messageLabel()->text(), "Lade Dashboard...");
    EXPECT_NE(loading.findChild<CircularProgressIndicator*>(), nullptr);
}

// Both kinds of collapsible heading are buttons: a click, Space, Return or the accessible press
// opens and closes them, and assistive tools hear whether they are open.
TEST(CollapsibleHeadings, OpenOnEveryInputAndTellTheirState)
{
    auto* sectionChild = new QLabel("Inhalt");
    DialogSection section("Vorlagen", symbolIcon(Symbol::Folder, Qt::gray), {sectionChild});
    // Starts closed, like the section, so the loop below can treat both alike.
    ExpansionTile tile(QIcon(), "Import-Konfiguration", false);
    tile.setSubtitle("CSV/XLSX Spaltenzuordnung");
    auto* tileChild = new QLabel("Inhalt", tile.body());
    tile.bodyLayout()->addWidget(tileChild);
    struct Heading {
        const char* what;
        QWidget* header;
        QWidget* child;
        QString name;
    };
    // The tile's accessible name joins title and subtitle with a comma; the section has just its
    // title.
    for (const Heading& h : {Heading{"section", section.header(), sectionChild, "Vorlagen"},
                             Heading{"tile", tile.header(), tileChild, "Import-Konfiguration, CSV/XLSX Spaltenzuordnung"}}) {
        // Neither heading was given a parent, so each stands in a window of its own.
        QWidget* window = h.header->window();
        window->setWindowTitle(QStringLiteral("Probe"));
        window->show();
        EXPECT_FALSE(h.child->isVisible()) << h.what;
        EXPECT_EQ(test::accessibleNameOf(h.header), h.name) << h.what;
        EXPECT_EQ(test::accessible(h.header)->role(), QAccessible::Button) << h.what;
        EXPECT_TRUE(test::accessible(h.header)->state().collapsed) << h.what;
        EXPECT_TRUE(h.header->focusPolicy() & Qt::TabFocus) << h.what;

        // Every input flips the state the one before left: the click opens, Space closes, Return
        // opens and the accessible press closes. An input that did nothing, or acted twice, would
        // be caught by the next check.
        QTest::mouseClick(h.header, Qt::LeftButton);
        EXPECT_TRUE(h.child->isVisible()) << h.what;
        EXPECT_TRUE(test::accessible(h.header)->state().expanded) << h.what;
        QTest::keyClick(h.header, Qt::Key_Space);
        EXPECT_FALSE(h.child->isVisible()) << h.what;
        QTest::keyClick(h.header, Qt::Key_Return);
        EXPECT_TRUE(h.child->isVisible()) << h.what;
        ASSERT_TRUE(test::doAccessibleAction(h.header, QAccessibleActionInterface::pressAction())) << h.what;
        EXPECT_FALSE(h.child->isVisible()) << h.what;
        EXPECT_TRUE(test::accessible(h.header)->state().collapsed) << h.what;
        EXPECT_EQ(test::accessibilityProblems(window), QStringList()) << h.what;
        window->hide();
    }
}

// The switch row is one control: Tab reaches the row, Space and the accessible toggle flip it,
// and the row tells the switch's state.
TEST(SwitchTile, RowTakesFocusAndTogglesByKeyAndAssistiveTool)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton("Zurück", &window);
    auto* tile = new SwitchTile("Als fertig markiert", "Monat abgeschlossen", &window);
    column->addWidget(before);
    column->addWidget(tile);
    // Counts from here on, so the total further down covers every input of this test.
    QSignalSpy toggles(tile, &SwitchTile::toggled);
    window.setWindowTitle(QStringLiteral("Probe"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(tile->hasFocus());
    // Fetched once and kept; the later checks read the current state through it.
    QAccessibleInterface* row = test::accessible(tile);
    EXPECT_EQ(row->role(), QAccessible::CheckBox);
    EXPECT_EQ(row->text(QAccessible::Name), "Als fertig markiert");
    EXPECT_EQ(row->text(QAccessible::Description), "Monat abgeschlossen");
    EXPECT_TRUE(row->state().checkable);
    EXPECT_FALSE(row->state().checked);

    QTest::keyClick(tile, Qt::Key_Space);
    EXPECT_TRUE(tile->isChecked());
    EXPECT_TRUE(row->state().checked);
    ASSERT_TRUE(test::doAccessibleAction(tile, QAccessibleActionInterface::toggleAction()));
    EXPECT_FALSE(tile->isChecked());
    // The fourth change comes from the switch itself. Space turned it on, the accessible toggle
    // off, the title on and the switch off again: four signals and an unchecked end. A click
    // handled by both switch and row would give a higher count.
    QTest::mouseClick(tile->titleLabel(), Qt::LeftButton);
    QTest::mouseClick(tile->toggle(), Qt::LeftButton);
    EXPECT_EQ(toggles.count(), 4);
    EXPECT_FALSE(tile->isChecked());
    EXPECT_EQ(test::accessibilityProblems(&window), QStringList());

    // Neither the key nor the accessible action may get through, so the count stays at four.
    tile->setEnabled(false);
    QTest::keyClick(tile, Qt::Key_Space);
    EXPECT_FALSE(test::doAccessibleAction(tile, QAccessibleActionInterface::toggleAction()));
    EXPECT_EQ(toggles.count(), 4);
}

TEST(LabeledCheckbox, TicksUnlessUnavailableAndTapsOnlyWhenEnabled)
{
    QList<bool> changes;
    LabeledCheckbox enabled("Telefon", true, [&](bool v) { changes << v; });
    enabled.show();
    EXPECT_TRUE(enabled.checkBox()->isChecked());
    QTest::mouseClick(enabled.checkBox(), Qt::LeftButton);
    QTest::mouseClick(enabled.label(), Qt::LeftButton);
    // The box was ticked: the click on it reports false, the one on the label reports true.
    EXPECT_EQ(changes, (QList<bool>{false, true}));
    EXPECT_TRUE(enabled.checkBox()->isChecked());
    EXPECT_FALSE(enabled.blockedSymbol()->isVisible());

    changes.clear();
    // With the first flag false, clicks are ignored; the second, set for the next checkbox, marks
    // the entry as unavailable.
    LabeledCheckbox disabled("Name", true, [&](bool v) { changes << v; }, false, false);
    disabled.show();
    EXPECT_TRUE(disabled.checkBox()->isChecked()); // a fixed choice shows its value
    QTest::mouseClick(disabled.checkBox(), Qt::LeftButton);
    QTest::mouseClick(disabled.label(), Qt::LeftButton);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(disabled.value());
    EXPECT_FALSE(disabled.label()->font().italic());
    EXPECT_FALSE(disabled.blockedSymbol()->isVisible());

    LabeledCheckbox marked("Vorlagen", true, nullptr, false, true);
    marked.show();
    EXPECT_FALSE(marked.checkBox()->isChecked()); // an unavailable one shows no tick
    EXPECT_TRUE(marked.label()->font().italic());
    EXPECT_TRUE(marked.blockedSymbol()->isVisible());
    // Becoming available removes both marks, the italics and the symbol.
    marked.setAvailable(true);
    EXPECT_FALSE(marked.label()->font().italic());
    EXPECT_FALSE(marked.blockedSymbol()->isVisible());
}

// Icon-only buttons are named by their tooltip (the test main installs the filter as the
// program's root does), and a name that told a state follows the tooltip; text buttons and
// names set on purpose are left alone.
TEST(TooltipNames, IconButtonsAreNamedByTheirTooltipAndFollowIt)
{
    QWidget window;
    auto* icon = new QToolButton(&window);
    icon->setToolTip("Menü öffnen");
    // A lone sign counts as an icon here: its text says little when read out, so the tooltip names
    // the button.
    auto* symbol = new QPushButton("+", &window);
    symbol->setToolTip("Hinzufügen");
    auto* text = new QPushButton("Speichern", &window);
    text->setToolTip("Speichert alles");
    auto* named = new QToolButton(&window);
    // A name given explicitly wins over the tooltip set after it.
    named->setAccessibleName("Filter");
    named->setToolTip("Filter anzeigen");

    EXPECT_EQ(test::accessibleNameOf(icon), "Menü öffnen");
    EXPECT_EQ(test::accessibleNameOf(symbol), "Hinzufügen");
    EXPECT_EQ(test::accessibleNameOf(text), "Speichern");
    EXPECT_EQ(test::accessibleNameOf(named), "Filter");
    icon->setToolTip("Bearbeitung beenden");
    EXPECT_EQ(test::accessibleNameOf(icon), "Bearbeitung beenden");
}

// A frame read while the window manager still sets it up (1x1, seen on a busy desktop) once
// pushed a dialog half off the screen: it counts as no frame.
TEST(DialogPlacement, FrameMarginsNeverNegative)
{
    // Inner area of a window: its right edge lies at 420 + 440 = 860, its lower edge at 191 + 514
    // = 705. A frame at (416, 161) sized 448 by 548 ends at 864 and 709, which leaves 4 on the
    // left, 30 on top, 4 on the right and 4 below. The 1 by 1 frame ends at 421, 439 short of the
    // inner edge, and must give no margins at all.
    const QRect inner(420, 191, 440, 514);
    struct Case {
        QRect frame;
        QMargins margins;
    } cases[] = {
        {QRect(420, 161, 440, 544), QMargins(0, 30, 0, 0)}, // a title bar
        {QRect(416, 161, 448, 548), QMargins(4, 30, 4, 4)}, // title bar and border
        {inner, QMargins()},                                // no window manager
        {QRect(420, 191, 1, 1), QMargins()},                // frame not set up yet
        {QRect(430, 200, 100, 100), QMargins()},            // read inside the window
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameMargins(c.frame, inner), c.margins) << c.frame.x() << "," << c.frame.y();
}

// At a scale factor of 2 the tinted symbols of a section heading and of an empty state keep
// their size in the layout (the factor is read at start: the check runs in a program of its own).
TEST(DialogSection, SymbolsKeepTheirSizeAtScaleFactorTwo)
{
    // Used as the filter for the second run, so it has to match the suite and test name above
    // exactly.
    const char* self = "DialogSection.SymbolsKeepTheirSizeAtScaleFactorTwo";
    // The first run lands here and starts the program again with the factor set. That second run
    // finds the value 2, skips this block and does the real checks, so it starts no further
    // process.
    if (qgetenv("QT_SCALE_FACTOR") != "2") {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        child.setProcessEnvironment(env);
        // Joins error output to normal output, so a failure message shows everything the second
        // run printed.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=") + QLatin1String(self) });
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code is not enough: a filter that matches no test also ends with 0. The OK line
        // proves that the test ran.
        EXPECT_TRUE(output.contains(QStringLiteral("[       OK ]"))) << output.toStdString();
        return;
    }
    // Stops here if the factor didn't take effect, as the sizes below would then say nothing about
    // scaling.
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* section = new DialogSection("Vorlagen", symbolIcon(Symbol::Folder, Qt::gray), {}, &window);
    auto* empty = new EmptyState(symbolIcon(Symbol::People, Qt::gray), "Leer", "Nichts da", &window);
    column->addWidget(section);
    column->addWidget(empty);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Finds the first label that carries a picture and gives its size in layout units. Without one
    // it returns an invalid size, which fails the comparison.
    const auto symbolSize = [](QWidget* in) {
        for (QLabel* l : in->findChildren<QLabel*>())
            if (!l->pixmap().isNull())
                return l->pixmap().deviceIndependentSize();
        return QSizeF();
    };
    // At factor 2 a symbol of 20 by 20 units has 40 by 40 pixels; taking those for layout units
    // would double its size.
    EXPECT_EQ(symbolSize(section), QSizeF(20, 20));
    EXPECT_EQ(symbolSize(empty), QSizeF(80, 80));
}
