#include "core/widgets/dialog_section.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/error_view.h"
#include "core/widgets/labeled_checkbox.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/symbol_icon.h"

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
    EmptyState empty(symbolIcon(Symbol::Info, Qt::black), "Keine Mitglieder", "<i>Importiere</i> eine Liste");
    EXPECT_EQ(empty.titleLabel()->text(), "Keine Mitglieder");
    EXPECT_EQ(empty.subtitleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(empty.symbolLabel()->pixmap().deviceIndependentSize(), QSizeF(80, 80));

    LoadingIndicator loading("Lade Dashboard...");
    EXPECT_EQ(loading.messageLabel()->text(), "Lade Dashboard...");
    EXPECT_NE(loading.findChild<CircularProgressIndicator*>(), nullptr);
}

TEST(DialogSection, CollapsedAtFirstAndOpensOnTap)
{
    auto* child = new QLabel("Inhalt");
    DialogSection section("Vorlagen", symbolIcon(Symbol::Folder, Qt::gray), {child});
    section.show();
    EXPECT_FALSE(section.isExpanded());
    EXPECT_FALSE(child->isVisible());
    QTest::mouseClick(section.header(), Qt::LeftButton);
    EXPECT_TRUE(section.isExpanded());
    EXPECT_TRUE(child->isVisible());
    QTest::keyClick(section.header(), Qt::Key_Space);
    EXPECT_FALSE(child->isVisible());
}

TEST(LabeledCheckbox, TickOnlyWhenEnabledAndTapsOnlyWhenEnabled)
{
    QList<bool> changes;
    LabeledCheckbox enabled("Telefon", true, [&](bool v) { changes << v; });
    enabled.show();
    EXPECT_TRUE(enabled.checkBox()->isChecked());
    QTest::mouseClick(enabled.checkBox(), Qt::LeftButton);
    QTest::mouseClick(enabled.label(), Qt::LeftButton);
    EXPECT_EQ(changes, (QList<bool>{false, true}));
    EXPECT_TRUE(enabled.checkBox()->isChecked());
    EXPECT_FALSE(enabled.blockedSymbol()->isVisible());

    changes.clear();
    LabeledCheckbox disabled("Name", true, [&](bool v) { changes << v; }, false, false);
    disabled.show();
    EXPECT_FALSE(disabled.checkBox()->isChecked()); // a disabled box never shows a tick
    QTest::mouseClick(disabled.checkBox(), Qt::LeftButton);
    QTest::mouseClick(disabled.label(), Qt::LeftButton);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(disabled.value());
    EXPECT_FALSE(disabled.label()->font().italic());
    EXPECT_FALSE(disabled.blockedSymbol()->isVisible());

    LabeledCheckbox marked("Vorlagen", false, nullptr, false, true);
    marked.show();
    EXPECT_TRUE(marked.label()->font().italic());
    EXPECT_TRUE(marked.blockedSymbol()->isVisible());
    marked.setAvailable(true);
    EXPECT_FALSE(marked.label()->font().italic());
    EXPECT_FALSE(marked.blockedSymbol()->isVisible());
}
