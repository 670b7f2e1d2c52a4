/*
 * Tests how conflicts over the SBV value are put to the user after an import and written to the
 * store. resolveSbvConflicts shows one dialog per conflict, in order, and its future finishes when
 * the list is done, one answer is applied to the rest, or a dialog is closed. A provider
 * registered for refreshing counts its own reads, which shows whether a run refreshed the lists.
 * Expected values are read back from the members table.
 */
#include "data/database/import_support.h"
#include "domain/providers/import_refresh.h"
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

// Stands in for the SBV count of the members feature and counts its reads.
int sbvCountReads = 0;
const FutureProvider<qint64> sbvCountProvider { "sbvCountProvider",
    [](Ref& ref) {
        // Runs once per read of the provider. The counter is shared by the tests of this file, so
        // they compare it with a value noted earlier and not with a fixed number.
        ++sbvCountReads;
        return ref.watch(databaseProvider)->run([](Connection& c) {
            return c.query(QStringLiteral("SELECT COUNT(*) FROM members WHERE sbv = '1'"))
                .rows.at(0)
                .at(0)
                .toLongLong();
        });
    } };

// Puts three members with SBV "0" into the store and registers the counting provider for the
// refresh after conflicts. It keeps a reference to the harness, so the harness must be declared
// before it.
struct Members {
    explicit Members(ScreenHarness& h)
        : h(h)
    {
        ImportRefresh::add(ImportRefresh::List::SbvConflictResolution, sbvCountProvider);
        test::await(h.database()->run([](Connection& c) {
            for (const char* id : { "1", "2", "3" }) {
                MembersCompanion m;
                m.memberId = QString::fromLatin1(id);
                m.firstName = QStringLiteral("Vor");
                m.lastName = QStringLiteral("Nach");
                m.importedAt = QDateTime::currentDateTime();
                m.sbv = QStringLiteral("0"); // as an import that brought a value of its own
                c.insert<MembersTable>(m);
            }
        }));
    }
    // Ordered by member_id, so position 0 is member "1". A missing value shows as "-", which keeps
    // it apart from "0" and from an empty text.
    QStringList sbv()
    {
        return test::await(h.database()->run([](Connection& c) {
            QStringList out;
            for (const MemberData& m : c.select<MembersTable>({ .orderBy = QStringLiteral("member_id") }))
                out << m.sbv.value_or(QStringLiteral("-"));
            return out;
        }));
    }
    // Awaits the provider and then any reload still under way, so that the value is not the one
    // from before a refresh. Calling it can itself cause a read.
    qint64 count()
    {
        test::await(h.container().future(sbvCountProvider));
        test::processEventsUntil([&] { return !h.container().read(sbvCountProvider).isLoading(); });
        return h.container().read(sbvCountProvider).value();
    }
    ScreenHarness& h;
};

// Each entry holds member number, name, the value set by hand and the imported one. The members
// above are stored with "0", so keeping "1" shows as a change.
const SbvConflicts threeConflicts {
    { "1", "Vor Nach", "1", "0" },
    { "2", "Vor Nach", "1", "0" },
    { "3", "Vor Nach", "1", "0" },
};

} // namespace

TEST(SbvConflictDialog, TextsAndLabels)
{
    // Only the exact text "1" means yes. Nothing is trimmed, so " 1" is a no like the empty text.
    EXPECT_EQ(SbvConflictDialog::sbvLabel("1"), "Ja");
    EXPECT_EQ(SbvConflictDialog::sbvLabel("0"), "Nein");
    EXPECT_EQ(SbvConflictDialog::sbvLabel(""), "Nein");
    EXPECT_EQ(SbvConflictDialog::sbvLabel(" 1"), "Nein");

    QWidget screen;
    screen.show();
    SbvConflictDialog dialog({ "7", "<b>Anna</b> Alt", "1", "" }, &screen);
    EXPECT_EQ(dialog.windowTitle(), "SBV bereits gesetzt");
    QStringList texts;
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("Bereits vorhanden (manuell)"));
    EXPECT_TRUE(texts.contains("Import"));
    // Takes the label that follows the heading. mid(…, 1) gives a list of at most one text, so a
    // heading in last place fails the comparison instead of reading past the end.
    EXPECT_EQ(texts.mid(texts.indexOf("Bereits vorhanden (manuell)") + 1, 1), QStringList { "Ja" });
    EXPECT_EQ(texts.mid(texts.indexOf("Import") + 1, 1), QStringList { "Nein" });
    const auto* name = dialog.findChild<QLabel*>("memberName");
    ASSERT_NE(name, nullptr);
    // The name holds tags on purpose; as plain text they are shown and not interpreted.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.applyAllBox()->text(), "Für alle weiteren Konflikte anwenden");
    EXPECT_FALSE(dialog.applyAllBox()->isChecked());
    EXPECT_EQ(dialog.keepButton()->text(), "Bestehenden behalten");
    EXPECT_EQ(dialog.importButton()->text(), "Import übernehmen");
}

TEST(SbvConflictResolver, OneAnswerForAllWritesEveryMemberAndRefreshes)
{
    ScreenHarness h("sbv_all");
    Members members(h);
    // Loads the provider before the run, so that it holds a cached 0 which only a refresh can
    // replace.
    EXPECT_EQ(members.count(), 0);
    const int readsBefore = sbvCountReads;

    QFuture<void> done = resolveSbvConflicts(h.window(), h.container(), threeConflicts, "og");
    auto* dialog = ScreenHarness::waitForDialog<SbvConflictDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->applyAllBox()->setChecked(true);
    // With the box ticked this one answer serves all three conflicts: each member gets its own
    // existing value, here "1".
    dialog->keepButton()->click();
    test::await(done);
    EXPECT_TRUE(ScreenHarness::noDialog<SbvConflictDialog>());
    EXPECT_EQ(members.sbv(), (QStringList { "1", "1", "1" }));
    // Without a refresh this would still be the cached 0.
    EXPECT_EQ(members.count(), 3);
    EXPECT_GT(sbvCountReads, readsBefore);
}

// Without the box each answer counts for one conflict only, and closing a dialog ends the run.
TEST(SbvConflictResolver, EachAnswerForItsConflictAndACloseStops)
{
    ScreenHarness h("sbv_each");
    Members members(h);
    EXPECT_EQ(members.count(), 0);
    const int readsBefore = sbvCountReads;

    QFuture<void> done = resolveSbvConflicts(h.window(), h.container(), threeConflicts, "og");
    auto* first = ScreenHarness::waitForDialog<SbvConflictDialog>();
    ASSERT_NE(first, nullptr);
    first->keepButton()->click(); // this one only
    // Waits until the first answer is stored, so that the next wait is for the second dialog and
    // not the one just answered.
    test::processEventsUntil([&] { return members.sbv().first() == "1"; });
    auto* second = ScreenHarness::waitForDialog<SbvConflictDialog>();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    second->reject(); // a click beside it
    test::await(done);
    ScreenHarness::settle();
    EXPECT_TRUE(ScreenHarness::noDialog<SbvConflictDialog>());
    // Member 1 keeps its answer; 2 was closed without one and 3 was not asked, so both stay at
    // "0".
    EXPECT_EQ(members.sbv(), (QStringList { "1", "0", "0" }));
    // sbv() reads the table directly and not through the provider, so the checks above do not move
    // the counter.
    EXPECT_EQ(sbvCountReads, readsBefore); // nothing refreshed

    // The imported value wins where the user says so.
    QFuture<void> again = resolveSbvConflicts(h.window(), h.container(), { { "2", "Vor Nach", "0", "1" } }, "og");
    auto* third = ScreenHarness::waitForDialog<SbvConflictDialog>();
    ASSERT_NE(third, nullptr);
    third->importButton()->click();
    test::await(again);
    EXPECT_EQ(members.sbv(), (QStringList { "1", "1", "0" }));
}

// Two ways to end without a dialog: an empty list, and a screen that is not visible.
TEST(SbvConflictResolver, NothingToDoWithoutConflictsOrScreen)
{
    ScreenHarness h("sbv_none");
    Members members(h);
    // Finished on return, so a caller without conflicts does not have to wait for events.
    EXPECT_TRUE(resolveSbvConflicts(h.window(), h.container(), {}, "og").isFinished());
    QWidget hidden; // a screen no longer shown
    test::await(resolveSbvConflicts(&hidden, h.container(), threeConflicts, "og"));
    EXPECT_TRUE(ScreenHarness::noDialog<SbvConflictDialog>());
    // The conflicts of the hidden screen are dropped without a write, so the imported "0" stays
    // for all three.
    EXPECT_EQ(members.sbv(), (QStringList { "0", "0", "0" }));
}
