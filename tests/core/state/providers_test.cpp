#include "core/state/cell_value.h"
#include "core/state/providers.h"
#include "test_support.h"

#include <QPromise>
#include <gtest/gtest.h>

using namespace velun;

namespace {

int baseComputations = 0;
int doubledComputations = 0;
int baseValue = 1;
int disposed = 0;

const Provider<int> baseProvider{"baseProvider", [](Ref& ref) {
    ++baseComputations;
    ref.onDispose([] { ++disposed; });
    return baseValue;
}};
const Provider<int> doubledProvider{"doubledProvider", [](Ref& ref) {
    ++doubledComputations;
    return ref.watch(baseProvider) * 2;
}};
const Provider<int> sumProvider{"sumProvider", [](Ref& ref) {
    return ref.watch(baseProvider) + ref.watch(doubledProvider);
}};

class Counter : public StateNotifier<QString> {
public:
    Counter() : StateNotifier(QStringLiteral("og")) {}
    void set(const QString& s) { setState(s); }
};
const NotifierProvider<Counter> modeProvider{"modeProvider", [](Ref&) { return std::make_unique<Counter>(); }};
const Provider<QString> labelProvider{"labelProvider", [](Ref& ref) { return ref.watch(modeProvider) + "!"; }};

struct CellsTest : ::testing::Test {
    void SetUp() override { baseComputations = doubledComputations = disposed = 0; baseValue = 1; }
};

} // namespace

TEST_F(CellsTest, LazyAndCachedUntilInvalidated)
{
    ProviderContainer c;
    EXPECT_EQ(baseComputations, 0);
    EXPECT_EQ(c.read(doubledProvider), 2);
    EXPECT_EQ(c.read(doubledProvider), 2);
    EXPECT_EQ(c.read(sumProvider), 3);
    EXPECT_EQ(baseComputations, 1);
    EXPECT_EQ(doubledComputations, 1);

    baseValue = 5;
    c.invalidate(baseProvider);
    c.invalidate(baseProvider); // two invalidations, one recomputation
    EXPECT_EQ(c.read(sumProvider), 15);
    EXPECT_EQ(c.read(doubledProvider), 10);
    EXPECT_EQ(baseComputations, 2);
    EXPECT_EQ(doubledComputations, 2);
    EXPECT_EQ(disposed, 1); // the replaced computation's disposer ran
    EXPECT_EQ(c.refresh(baseProvider), 5);
    EXPECT_EQ(baseComputations, 3);
}

TEST_F(CellsTest, ListenersHearOneChangePerInvalidationAndNotUnchangedValues)
{
    ProviderContainer c;
    QObject owner;
    int heard = 0;
    c.read(sumProvider);
    c.listen(sumProvider, &owner, [&] { ++heard; });
    baseValue = 2;
    c.invalidate(baseProvider);
    c.invalidate(doubledProvider);
    test::processEventsUntil([&] { return heard > 0; }, 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(c.read(sumProvider), 6);

    c.invalidate(baseProvider); // same value: listeners stay quiet
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 1);
}

TEST_F(CellsTest, ListenerDroppedWithItsContext)
{
    ProviderContainer c;
    int heard = 0;
    c.read(labelProvider);
    {
        QObject owner;
        c.listen(labelProvider, &owner, [&] { ++heard; });
    }
    c.notifier(modeProvider).set("lf");
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(c.read(labelProvider), "lf!");
}

// A screen that rebuilds on a change deletes its cards, which listen to the same cell; a listener
// may also close its own subscription while it is called.
TEST_F(CellsTest, ListenerGoneDuringANotificationIsNotCalled)
{
    ProviderContainer c;
    c.read(labelProvider);
    QObject screen;
    auto* card = new QObject;
    int cardHeard = 0;
    int onceHeard = 0;
    c.listen(labelProvider, &screen, [&] { delete card; card = nullptr; });
    c.listen(labelProvider, card, [&] { ++cardHeard; });
    auto once = std::make_shared<ProviderSubscription>();
    *once = c.listen(labelProvider, &screen, [&, once] { ++onceHeard; once->close(); });
    ProviderSubscription later;
    int laterHeard = 0;
    c.listen(labelProvider, nullptr, [&] { later.close(); });
    later = c.listen(labelProvider, &screen, [&] { ++laterHeard; });

    for (const char* mode : { "lf", "og" }) {
        c.notifier(modeProvider).set(mode);
        QCoreApplication::processEvents(); // the change is told on the next turn
    }
    EXPECT_EQ(c.read(labelProvider), "og!");
    EXPECT_EQ(cardHeard, 0);
    EXPECT_EQ(onceHeard, 1);
    EXPECT_EQ(laterHeard, 0);
}

TEST_F(CellsTest, NotifierStateChangesRecomputeWatchers)
{
    ProviderContainer c;
    EXPECT_EQ(c.read(labelProvider), "og!");
    QObject owner;
    QStringList seen;
    c.listen(labelProvider, &owner, [&] { seen << c.read(labelProvider); });
    c.notifier(modeProvider).set("lf");
    test::processEventsUntil([&] { return !seen.isEmpty(); }, 1000);
    EXPECT_EQ(seen, QStringList{"lf!"});
}

namespace {
QPromise<int>* pending = nullptr;
const FutureProvider<int> asyncProvider{"asyncProvider", [](Ref&) {
    pending->start();
    return pending->future();
}};
const FutureProvider<int> failingProvider{"failingProvider", [](Ref&) -> QFuture<int> {
    return QtFuture::makeExceptionalFuture<int>(std::make_exception_ptr(AppException("Datenbank nicht lesbar")));
}};
const ProviderFamily<Provider<QString>, std::pair<QString, QString>> familyProvider{
    "familyProvider", [](Ref&, const std::pair<QString, QString>& key) {
        ++baseComputations;
        return key.first + "/" + key.second;
    }};
} // namespace

TEST_F(CellsTest, AsyncCellsGoThroughLoadingDataAndError)
{
    ProviderContainer c;
    QPromise<int> p1;
    pending = &p1;
    EXPECT_TRUE(c.read(asyncProvider).isLoading());
    p1.addResult(7);
    p1.finish();
    test::processEventsUntil([&] { return !c.read(asyncProvider).isLoading(); });
    ASSERT_TRUE(c.read(asyncProvider).hasData());
    EXPECT_EQ(c.read(asyncProvider).value(), 7);

    // Reloading keeps the previous value visible.
    QPromise<int> p2;
    pending = &p2;
    c.invalidate(asyncProvider);
    auto reloading = c.read(asyncProvider);
    EXPECT_TRUE(reloading.isLoading());
    EXPECT_EQ(reloading.value(), 7);
    p2.addResult(8);
    p2.finish();
    EXPECT_EQ(test::await(c.future(asyncProvider)), 8);

    test::processEventsUntil([&] { return c.read(failingProvider).hasError(); });
    EXPECT_EQ(c.read(failingProvider).errorMessage(), "Datenbank nicht lesbar");
}

namespace {
int readyCount = 0;
const FutureProvider<int> readyProvider{"readyProvider", [](Ref&) { return QtFuture::makeReadyFuture(++readyCount); }};
} // namespace

// A store job can finish before its continuation is attached; the listeners that read the
// cell must then not run inside the cell's own computation.
TEST_F(CellsTest, FutureReadyAtOnceSettlesOutsideItsComputation)
{
    ProviderContainer c;
    QObject owner;
    QList<int> seen;
    c.listen(readyProvider, &owner, [&] {
        const auto v = c.read(readyProvider);
        seen << (v.hasData() ? v.value() : -1);
    });
    EXPECT_TRUE(c.read(readyProvider).isLoading());
    ASSERT_TRUE(test::processEventsUntil([&] { return !seen.isEmpty(); }, 1000));
    c.refresh(readyProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return seen.size() == 2; }, 1000));
    EXPECT_EQ(seen, (QList<int>{1, 2}));
    EXPECT_EQ(c.read(readyProvider).value(), 2);
}

TEST_F(CellsTest, FamiliesShareOneCellPerKey)
{
    ProviderContainer c;
    EXPECT_EQ(c.read(familyProvider({"4711", "og"})), "4711/og");
    EXPECT_EQ(c.read(familyProvider({"4711", "og"})), "4711/og");
    EXPECT_EQ(c.read(familyProvider({"4711", "lf"})), "4711/lf");
    EXPECT_EQ(baseComputations, 2);
    EXPECT_EQ(&familyProvider({"4711", "og"}), &familyProvider({"4711", "og"}));
}

TEST_F(CellsTest, DisposeRunsDisposersAndOverridesReplaceComputation)
{
    {
        ProviderContainer c;
        c.overrideWith(doubledProvider, [](Ref&) { return 100; });
        EXPECT_EQ(c.read(sumProvider), 101);
        EXPECT_EQ(doubledComputations, 0);
        c.dispose();
        EXPECT_EQ(disposed, 1);
        EXPECT_THROW(c.read(baseProvider), std::logic_error);
    }
    EXPECT_EQ(disposed, 1);
}

TEST_F(CellsTest, ChainingOnACellsFutureLeavesTheCellSettling)
{
    ProviderContainer c;
    QPromise<int> p;
    pending = &p;
    int chained = 0;
    c.future(asyncProvider).then(&c, [&](int v) { chained = v; });
    p.addResult(3);
    p.finish();
    test::processEventsUntil([&] { return chained == 3 && c.read(asyncProvider).hasData(); });
    EXPECT_EQ(chained, 3);
    ASSERT_TRUE(c.read(asyncProvider).hasData());
    EXPECT_EQ(c.read(asyncProvider).value(), 3);
}

TEST_F(CellsTest, EveryWaiterOfACellHearsOfItsValue)
{
    // A QFuture carries one continuation; the cell hands each caller a future of its own.
    ProviderContainer c;
    QPromise<int> p;
    pending = &p;
    int first = 0, second = 0;
    c.future(asyncProvider).then(&c, [&](int v) { first = v; });
    c.future(asyncProvider).then(&c, [&](int v) { second = v; });
    p.addResult(4);
    p.finish();
    EXPECT_TRUE(test::processEventsUntil([&] { return first == 4 && second == 4; }));
    // Once settled, a new waiter is served at once.
    EXPECT_EQ(test::await(c.future(asyncProvider)), 4);
}

namespace {
// A source that never settles, a cell waiting for it, and a cell watching that one. Declared in
// one object, so their keys in the container rise in this order: dropping the cells then takes
// the watcher, then the source (whose waiter fails), then the waiting cell.
struct WaitingCells {
    FutureProvider<int> waiting;
    FutureProvider<int> source;
    Provider<bool> watcher;
};
extern const WaitingCells waitingCells;
const WaitingCells waitingCells{
    FutureProvider<int>{"waiting", [](Ref& ref) { return watchValue(ref, waitingCells.source); }},
    FutureProvider<int>{"source", [](Ref&) {
        pending->start();
        return pending->future();
    }},
    Provider<bool>{"watcher", [](Ref& ref) { return ref.watch(waitingCells.waiting).isLoading(); }},
};
} // namespace

// Disposing while a cell still waits for another: the dropped source fails its waiter, and the
// waiting cell must not reach for a cell dropped before it (AddressSanitizer reports that).
TEST_F(CellsTest, DisposingWhileACellWaitsForAnotherTouchesNoDroppedCell)
{
    QPromise<int> never;
    pending = &never;
    QFuture<int> waited;
    {
        ProviderContainer c;
        EXPECT_TRUE(c.read(waitingCells.watcher));
        waited = c.future(waitingCells.waiting);
        c.dispose();
    }
    ASSERT_TRUE(waited.isFinished());
    EXPECT_THROW(waited.result(), AppException);
}
