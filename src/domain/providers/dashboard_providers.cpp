/*
 * Loads the birthday and jubilee lists for the active mode, the stored group filter and, where one
 * applies, the chosen date range. Each list loader first watches its inputs, then waits for the
 * youth age limit, and only then queries its service. The continuations capture copies of those
 * inputs instead of the Ref, and are tied to the container so that they do not outlive it. The two
 * filters come from notifiers that read and write one column each of the settings row.
 */
#include "domain/providers/dashboard_providers.h"

#include "core/utils/clock.h"
#include "core/utils/future_utils.h"
#include "core/utils/local_day.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/jubilee_service.h"
#include "domain/services/notification_service.h"
#include "domain/services/youth_service.h"

namespace velun {

StoredGroupFilterNotifier::StoredGroupFilterNotifier(std::shared_ptr<AppDatabase> db, Column column)
    : StateNotifier(QStringLiteral("alle"))
    , db_(std::move(db))
    , column_(column)
{
    // The filter is "alle" from the start, so watchers have a value while the row is still being
    // read.
    loadFilter();
}

StoredGroupFilterNotifier::~StoredGroupFilterNotifier() = default;

void StoredGroupFilterNotifier::loadFilter()
{
    QFuture<SettingsData> settings;
    // The call itself may throw instead of returning a failed future. The load then counts as
    // done, so code waiting on it does not hang, and the filter stays "alle".
    try {
        settings = db_->getSettings();
    } catch (...) {
        loaded_ = QtFuture::makeReadyFuture();
        return;
    }
    loaded_ = onUiThread(settings)
                  .then(uiContext(),
                      whileAlive(context_.get(),
                          [this](const SettingsData& row) {
                              // A choice made while the row was being read wins; without this test
                              // the late row would put the old filter back.
                              if (!chosen_)
                                  setState(column_ == Column::Birthday ? row.birthdayFilter : row.jubileeGroupFilter);
                          }))
                  .onFailed(uiContext(), whileAlive(context_.get(), [] {
                      // The filter stays "alle".
                  }));
}

QFuture<void> StoredGroupFilterNotifier::setFilter(const QString& key)
{
    // Raised before the state changes, so a load that finishes later leaves this choice alone. The
    // new filter shows at once, and a failed write does not take it back.
    chosen_ = true;
    setState(key);
    try {
        // Only this notifier's own column is filled in.
        SettingsCompanion values;
        if (column_ == Column::Birthday)
            values.birthdayFilter = key;
        else
            values.jubileeGroupFilter = key;
        return db_->updateSettings(values);
    } catch (...) {
        // Turns a throw into a failed future, so the caller has one way to learn of a failed
        // write.
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }
}

std::shared_ptr<BirthdayService> createBirthdayService(Ref& ref)
{
    return std::make_shared<BirthdayService>(ref.watch(databaseProvider));
}

std::shared_ptr<JubileeService> createJubileeService(Ref& ref)
{
    return std::make_shared<JubileeService>(ref.watch(databaseProvider));
}

std::shared_ptr<NotificationService> createNotificationService(Ref& ref)
{
    return std::make_shared<NotificationService>(ref.watch(databaseProvider), ref.watch(birthdayServiceProvider));
}

QFuture<int> loadYouthMaxAge(Ref& ref)
{
    const QString mode = ref.watch(activeViewProvider);
    return ref.watchFuture(settingsProvider)
        .then(uiContext(), whileAlive(&ref.container(), [mode](const SettingsData& s) {
            // Any mode other than "lf" takes the og column.
            return YouthService::resolveMaxAge(mode == u"lf" ? s.youthMaxAgeLf : s.youthMaxAgeOg, mode);
        }));
}

std::unique_ptr<BirthdayFilterNotifier> createBirthdayFilterNotifier(Ref& ref)
{
    return std::make_unique<BirthdayFilterNotifier>(ref.watch(databaseProvider));
}

std::unique_ptr<JubileeGroupFilterNotifier> createJubileeGroupFilterNotifier(Ref& ref)
{
    return std::make_unique<JubileeGroupFilterNotifier>(ref.watch(databaseProvider));
}

std::unique_ptr<StateController<BirthdayDateRange>> createBirthdayDateRange(Ref&)
{
    // The range is worked out when the cell is created and does not move on with the date by
    // itself. Going to the first of the next month and back one day finds the last day for any
    // month length: for February 2024, 1 March less one day is 29 February.
    const QDate today = Clock::today();
    const QDate first(today.year(), today.month(), 1);
    return std::make_unique<StateController<BirthdayDateRange>>(
        BirthdayDateRange { startOfLocalDay(first), startOfLocalDay(first.addMonths(1).addDays(-1)) });
}

std::unique_ptr<StateController<JubileeDateRange>> createJubileeDateRange(Ref&)
{
    const int year = Clock::today().year();
    return std::make_unique<StateController<JubileeDateRange>>(
        JubileeDateRange { startOfLocalDay(QDate(year, 1, 1)), startOfLocalDay(QDate(year, 12, 31)) });
}

QFuture<QList<MemberData>> loadTodayBirthdays(Ref& ref)
{
    auto service = ref.watch(birthdayServiceProvider);
    const QString mode = ref.watch(activeViewProvider);
    const QString filter = ref.watch(birthdayFilterProvider);
    // The query returns a future of its own, which unwrap() flattens into the cell's result. It is
    // brought to the UI thread first, before unwrap() attaches to it.
    return ref.watchFuture(youthMaxAgeProvider)
        .then(uiContext(),
            whileAlive(&ref.container(),
                [service, mode, filter](int limit) { return onUiThread(service->getTodayBirthdays(mode, filter, limit)); }))
        .unwrap();
}

QFuture<BirthdaysByDate> loadBirthdaysInRange(Ref& ref)
{
    auto service = ref.watch(birthdayServiceProvider);
    const QString mode = ref.watch(activeViewProvider);
    const QString filter = ref.watch(birthdayFilterProvider);
    // Copied into the continuation, so the query uses the range this load began with; a new range
    // starts a new load.
    const BirthdayDateRange range = ref.watch(birthdayDateRangeProvider);
    return ref.watchFuture(youthMaxAgeProvider)
        .then(uiContext(),
            whileAlive(&ref.container(),
                [service, mode, filter, range](
                    int limit) { return onUiThread(service->getBirthdaysInRange(range.from, range.to, mode, filter, limit)); }))
        .unwrap();
}

QFuture<QList<JubileeMember>> loadCurrentMonthJubilees(Ref& ref)
{
    // Does not watch the jubilee date range, so choosing another range leaves this list alone.
    auto service = ref.watch(jubileeServiceProvider);
    const QString mode = ref.watch(activeViewProvider);
    const QString filter = ref.watch(jubileeGroupFilterProvider);
    return ref.watchFuture(youthMaxAgeProvider)
        .then(uiContext(),
            whileAlive(&ref.container(),
                [service, mode, filter](int limit) {
                    return onUiThread(service->getCurrentMonthJubilees(mode, filter, limit));
                }))
        .unwrap();
}

namespace {

// The years from `year` to `last`, one query after the other. Each year's list is kept whole:
// joining thousands of member rows is left to a pool thread.
QFuture<QList<QList<JubileeMember>>> jubileesOfYears(std::shared_ptr<JubileeService> service, QObject* context,
    int year, int last, JubileeQuery query, QList<QList<JubileeMember>> gathered)
{
    // Ends the recursion: for 2024 to 2025 the third call has year 2026 and returns the two lists
    // gathered. A range that ends in a year before its first gives an empty result without a
    // query.
    if (year > last)
        return QtFuture::makeReadyFuture(gathered);
    return onUiThread(service->getJubilees(year, query))
        .then(uiContext(),
            whileAlive(context,
                [service, context, year, last, query, gathered](const QList<JubileeMember>& found) mutable {
                    // Appends to the lambda's own copy, which is why the lambda is mutable; the
                    // next year is asked for only after this one has arrived. A failed year fails
                    // the whole chain.
                    gathered.append(found);
                    return jubileesOfYears(service, context, year + 1, last, query, gathered);
                }))
        .unwrap();
}

} // namespace

QFuture<QList<JubileeMember>> loadYearlyJubilees(Ref& ref)
{
    auto service = ref.watch(jubileeServiceProvider);
    const QString mode = ref.watch(activeViewProvider);
    const QString filter = ref.watch(jubileeGroupFilterProvider);
    const JubileeDateRange range = ref.watch(jubileeDateRangeProvider);
    QObject* context = &ref.container();
    return ref.watchFuture(youthMaxAgeProvider)
        .then(uiContext(),
            whileAlive(context,
                [service, context, mode, filter, range](int limit) {
                    JubileeQuery query;
                    query.dataMode = mode;
                    query.filter = filter;
                    query.youthMaxAge = limit;
                    // The service is asked for whole years, so the range is widened here and cut
                    // back below. From 15 November 2024 to 10 February 2025, both years are read
                    // in full.
                    return jubileesOfYears(
                        service, context, range.from.date().year(), range.to.date().year(), query, {});
                }))
        .unwrap()
        .then(QtFuture::Launch::Async, [range](const QList<QList<JubileeMember>>& years) {
            QList<JubileeMember> inside;
            for (const QList<JubileeMember>& year : years) {
                for (const JubileeMember& j : year) {
                    // Both ends belong to the range. This runs on a pool thread and uses only the
                    // captured range and the lists handed in, no cells.
                    if (j.date >= range.from && j.date <= range.to)
                        inside << j;
                }
            }
            return inside;
        });
}

} // namespace velun
