#include "data/database/connection.h"
#include "data/database/tables/members_table.h"
#include "presentation/import/sbv_conflict_dialog.h"
#include "presentation/import/sbv_conflict_resolver.h"
#include "screen_harness.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace velun;
using test::ScreenHarness;

namespace {

// Three members whose SBV flags the import brought as "0" while "1" was set by hand.
SbvConflicts seed(ScreenHarness& h)
{
    test::await(h.database()->run([](Connection& c) {
        for (const char* id : {"1", "2", "3"}) {
            MembersCompanion m;
            m.memberId = QString::fromLatin1(id);
            m.lastName = QStringLiteral("Name") + QLatin1String(id);
            m.firstName = QStringLiteral("Vor");
            m.sbv = QStringLiteral("0");
            m.dataMode = QStringLiteral("og");
            m.importedAt = QDateTime::currentDateTime();
            c.insert<MembersTable>(m);
        }
    }));
    SbvConflicts out;
    for (const char* id : {"1", "2", "3"})
        out.append({QString::fromLatin1(id), QStringLiteral("Vor Name") + QLatin1String(id), QStringLiteral("1"),
                    QStringLiteral("0")});
    return out;
}

QStringList flags(ScreenHarness& h)
{
    return test::await(h.database()->run([](Connection& c) {
        QStringList out;
        const SqlRows rows = c.query(QStringLiteral("SELECT sbv FROM members ORDER BY member_id"), {});
        for (qsizetype i = 0; i < rows.size(); ++i)
            out.append(rows.value(i, u"sbv").toString());
        return out;
    }));
}

} // namespace

TEST(SbvConflictResolver, ADecisionForAllEndsTheQuestions)
{
    ScreenHarness h("sbv-all");
    const SbvConflicts conflicts = seed(h);
    auto done = resolveSbvConflicts(h.home(), h.container(), conflicts, "og");
    auto* dialog = ScreenHarness::waitForDialog<SbvConflictDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "SBV bereits gesetzt");
    EXPECT_EQ(dialog->findChild<QLabel*>("memberName")->text(), "Vor Name1");
    EXPECT_FALSE(dialog->applyAllBox()->isChecked());
    EXPECT_EQ(dialog->applyAllBox()->text(), "Für alle weiteren Konflikte anwenden");
    EXPECT_EQ(dialog->keepButton()->text(), "Bestehenden behalten");
    EXPECT_EQ(dialog->takeImportButton()->text(), "Import übernehmen");
    dialog->applyAllBox()->setChecked(true);
    QTest::mouseClick(dialog->keepButton(), Qt::LeftButton);
    test::await(done);
    EXPECT_TRUE(ScreenHarness::noDialog<SbvConflictDialog>());
    EXPECT_EQ(flags(h), (QStringList{"1", "1", "1"}));
}

TEST(SbvConflictResolver, ClosingADialogStopsWithTheEarlierDecisionsWritten)
{
    ScreenHarness h("sbv-stop");
    const SbvConflicts conflicts = seed(h);
    auto done = resolveSbvConflicts(h.home(), h.container(), conflicts, "og");
    auto* first = ScreenHarness::waitForDialog<SbvConflictDialog>();
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first->keepButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] {
        auto* d = ScreenHarness::waitForDialog<SbvConflictDialog>(50);
        return d && d != first;
    }));
    auto* second = ScreenHarness::waitForDialog<SbvConflictDialog>();
    EXPECT_EQ(second->findChild<QLabel*>("memberName")->text(), "Vor Name2");
    second->reject();
    test::await(done);
    EXPECT_EQ(flags(h), (QStringList{"1", "0", "0"}));
}

TEST(SbvConflictResolver, ValueLabels)
{
    EXPECT_EQ(SbvConflictDialog::sbvLabel("1"), "Ja");
    EXPECT_EQ(SbvConflictDialog::sbvLabel(""), "Nein");
    EXPECT_EQ(SbvConflictDialog::sbvLabel("0"), "Nein");
    EXPECT_EQ(SbvConflictDialog::sbvLabel("ja"), "Nein");
}
