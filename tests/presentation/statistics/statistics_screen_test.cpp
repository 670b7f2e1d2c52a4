/*
 * Checks the statistics screen and its chart, from the pure scale functions up to whole runs
 * through dialogs, database and PDF export. The chart tests feed series straight into a chart and
 * read back sizes, positions, label boxes or the accessible description. The screen tests write
 * rows into the harness database, open the screen on the same container, and act by mouse, key or
 * direct call. Loading and dialogs run asynchronously, so a test waits for labels, a message or a
 * dialog before it checks results. Answers for the file picker have to be queued before the action
 * that asks for them.
 */
#include "core/utils/clock.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/multi_select_filter_field.h"
#include "core/widgets/multi_select_filter_sheet.h"
#include "data/database/tables/import_records_table.h"
#include "data/database/tables/member_stat_snapshots_table.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/statistics_providers.h"
#include "presentation/dashboard/dashboard_targets.h"
#include "presentation/import/og_date_prompt_dialog.h"
#include "presentation/statistics/statistics_screen.h"
#include "presentation/statistics/widgets/statistics_chart.h"

#include "../../domain/services/csv_import_test_files.h"
#include "accessibility_probe.h"
#include "fake_platform.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCalendarWidget>
#include <QMenu>
#include <QComboBox>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velun;
using namespace Qt::StringLiterals;
using test::ScreenHarness;

namespace {

// Adds to the shared harness what these tests need: a fake platform, reset choices, direct writes
// to the two tables, and a way to open the screen.
struct Harness : ScreenHarness {
    // Its file picker hands out the queued saveAnswers and pickAnswers instead of opening a system
    // dialog, and keeps the save requests for checking.
    test::FakePlatform platform;

    explicit Harness(const QString& name)
        : ScreenHarness(name)
    {
        // The choices live for the run; every test starts from their start values.
        container().notifier(statDimensionProvider).set(u"total"_s);
        // An empty choice does not mean no lines: for a dimension with buckets the screen then
        // shows the six largest.
        container().notifier(statSelectedBucketsProvider).set({});
        // No range means all dates, which the range button's tooltip calls "Alle".
        container().notifier(statDateRangeProvider).set(std::nullopt);
    }

    // Writes one import record in mode "og" and waits until the insert is done, so the next
    // statement can rely on the row. The lambda copies its arguments because it is handed over to
    // the database.
    void record(const QDateTime& date, int count)
    {
        test::await(database()->run([=](Connection& c) {
            ImportRecordsCompanion r;
            r.importType = u"stammdaten"_s;
            r.fileName = u"x.csv"_s;
            r.importDate = date;
            r.recordCount = count;
            r.status = u"success"_s;
            r.dataMode = u"og"_s;
            c.insert<ImportRecordsTable>(r);
        }));
    }
    // Writes the count of one bucket at one date, also in mode "og". Without a dimension it lands
    // under "activity"; a "total" row is written with an empty bucket.
    void snapshot(const QDateTime& date, const QString& bucket, int count, const QString& dimension = u"activity"_s)
    {
        test::await(database()->run([=](Connection& c) {
            MemberStatSnapshotsCompanion s;
            s.importDate = date;
            s.dataMode = u"og"_s;
            s.dimension = dimension;
            s.bucket = bucket;
            s.memberCount = count;
            c.insert<MemberStatSnapshotsTable>(s);
        }));
    }
    // Counts the whole table without a filter on mode, dimension or date, so zero proves that
    // nothing at all was written.
    qint64 snapshotRows()
    {
        return test::await(database()->run(
            [](Connection& c) { return c.query(u"SELECT COUNT(*) FROM member_stat_snapshots"_s, {}).rows.at(0).at(0).toLongLong(); }));
    }
    // Settling does not promise that the series have arrived; callers still wait for labels or for
    // the message text before they look at the chart.
    StatisticsScreen* open()
    {
        auto* screen = push(new StatisticsScreen(container()));
        settle();
        return screen;
    }
};

// Keeps the order of the series, so comparing with an expected list checks the order of the lines
// as well as their names.
QStringList labels(const StatisticsChart* chart)
{
    QStringList out;
    for (const auto& s : chart->series())
        out << s.label;
    return out;
}

// Waits until the expected lines are there and the message text is gone; lines alone are not
// enough. Gives false when the wait runs out, so callers assert on it.
bool waitForLabels(StatisticsScreen* screen, const QStringList& expected)
{
    return test::processEventsUntil([&] { return labels(screen->chart()) == expected && screen->messageText().isEmpty(); });
}

// Seven activities over three dates: "A" is the smallest at the latest date.
void fillActivities(Harness& h)
{
    const QList<std::pair<QString, int>> sizes { { u"A"_s, 1 }, { u"B"_s, 5 }, { u"C"_s, 10 }, { u"D"_s, 20 },
        { u"E"_s, 30 }, { u"F"_s, 40 }, { u"G"_s, 50 } };
    // The month is added to each size, so the counts differ between dates: "A" has 2, 3 and 4, "G"
    // has 51, 52 and 53. The order by size is the same at each date.
    for (int month = 1; month <= 3; ++month) {
        const QDateTime date(QDate(2024, month, 1), QTime(0, 0));
        h.record(date, 100 + month);
        for (const auto& [bucket, n] : sizes)
            h.snapshot(date, bucket, n + month);
    }
}

void clickItem(QListWidget* list, const QString& text)
{
    // The match is exact and must be unique, so a short name such as "A" cannot hit a longer
    // entry. A failed ASSERT leaves only this helper: the test is marked as failed but its next
    // line still runs.
    const auto items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    // visualItemRect is in viewport coordinates, so the click has to go to the viewport and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
}

// The exit code starts at -1, so a tool that never finished cannot be taken for one that ended
// with 0.
struct Tool {
    int exitCode = -1;
    QString out;
};

Tool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // False both when the program cannot be started and when it needs more than 60 seconds; either
    // way the caller gets the default Tool with exit code -1 and no output.
    if (!p.waitForFinished(60000))
        return {};
    return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()) };
}

} // namespace

// The axis steps and the palette, from the largest count and the number of dates.
TEST(StatisticsChart, ScalesAndPalette)
{
    struct Case {
        qint64 max, interval, top, topWithValues;
    };
    // The interval is a fifth of the maximum, rounded up and at least 1: 412 / 5 = 82.4 gives 83.
    // The top is the next multiple above the maximum, even when the maximum is itself a multiple:
    // 412 gives 5 * 83 = 415, and 5 gives 6, not 5. With the numbers shown one more interval is
    // added as headroom: 415 + 83 = 498.
    const Case cases[] = { { 0, 1, 1, 2 }, { 4, 1, 5, 6 }, { 5, 1, 6, 7 }, { 23, 5, 25, 30 }, { 412, 83, 415, 498 } };
    for (const Case& c : cases) {
        EXPECT_EQ(StatisticsChart::yInterval(c.max), c.interval) << c.max;
        EXPECT_EQ(StatisticsChart::yTop(c.max, false), c.top) << c.max;
        EXPECT_EQ(StatisticsChart::yTop(c.max, true), c.topWithValues) << c.max;
    }
    // The step keeps at most six date labels: the number of dates divided by six, rounded up, and
    // at least 1. So 6 dates give 1, 7 give 2, 13 give 3 and 30 give 5; no dates still give 1, not
    // 0.
    const std::pair<int, int> steps[] = { { 0, 1 }, { 1, 1 }, { 6, 1 }, { 7, 2 }, { 12, 2 }, { 13, 3 }, { 30, 5 } };
    for (const auto& [dates, step] : steps)
        EXPECT_EQ(StatisticsChart::labelStep(dates), step) << dates;
    EXPECT_EQ(StatisticsChart::seriesColor(0), QColor(0x3949AB));
    EXPECT_EQ(StatisticsChart::seriesColor(7), QColor(0x6D4C41));
    // The palette repeats after eight colours. The tests below that recognise a line by its colour
    // therefore have to stay at eight lines or fewer.
    EXPECT_EQ(StatisticsChart::seriesColor(8), StatisticsChart::seriesColor(0));
}

// A tap selects the nearest date; beside the lines it clears; with the numbers shown taps do
// nothing. One date sits at the left edge.
TEST(StatisticsChart, TapsSelectDates)
{
    StatisticsChart chart;
    chart.setAvailableWidth(800);
    const QDateTime d1(QDate(2024, 1, 1), QTime(0, 0)), d2(QDate(2024, 2, 1), QTime(0, 0));
    chart.setSeries({ { u"Gesamt"_s, { { d1, 10 }, { d2, 20 } } } });
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    // With two dates the given width decides, less 48: 800 becomes 752.
    EXPECT_EQ(chart.width(), 800 - 48);
    const QPointF second = chart.pointPosition(1, 20);
    // Five pixels beside the point and 40 below it still selects the second date: the horizontal
    // distance counts, not the height of the line.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, (second + QPointF(-5, 40)).toPoint());
    EXPECT_EQ(chart.selectedIndex(), 1);
    // Halfway between the two dates is too far from both, so the tap clears the selection made
    // just before.
    const double between = (chart.pointPosition(0, 0).x() + second.x()) / 2;
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(int(between), 100));
    EXPECT_EQ(chart.selectedIndex(), std::nullopt);
    chart.setShowValues(true);
    // This tap hits the second point exactly and would select it if the numbers were hidden.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, second.toPoint());
    EXPECT_EQ(chart.selectedIndex(), std::nullopt);

    // Forty dates need more than the width given: 48 per date plus 48.
    QList<StatPoint> many;
    for (int i = 0; i < 40; ++i)
        many.append({ d1.addDays(i), i });
    chart.setSeries({ { u"Gesamt"_s, many } });
    // 48 * 40 + 48 = 1968 is more than the 752 from the available width, so the chart grows beyond
    // it.
    EXPECT_EQ(chart.width(), 48 * 40 + 48);

    chart.setSeries({ { u"Gesamt"_s, { { d1, 3 } } } });
    EXPECT_DOUBLE_EQ(chart.pointPosition(0, 3).x(), chart.pointPosition(0, 0).x());
    // A single date has no span to spread over; its point has to stay at the left edge and get a
    // finite position.
    EXPECT_LT(chart.pointPosition(0, 0).x(), 50);
}

// Choosing a dimension shows its six largest buckets; choosing buckets in the field shows
// those; the empty text and the disabled actions without data.
TEST(StatisticsScreen, DimensionAndBucketsChangeTheSeries)
{
    Harness h(u"stat_screen_choice"_s);
    auto* screen = h.open();
    // The screen was opened on an empty database, so the first thing to arrive is the hint text
    // instead of a line.
    ASSERT_TRUE(test::processEventsUntil([&] { return !screen->messageText().isEmpty(); }));
    EXPECT_TRUE(screen->messageText().startsWith(u"Noch keine Statistikdaten für diesen Modus.\nSobald du"_s));
    EXPECT_FALSE(screen->valuesAction()->isEnabled());
    EXPECT_FALSE(screen->pdfAction()->isEnabled());
    EXPECT_EQ(screen->appBar()->title(), u"Statistik"_s);
    EXPECT_EQ(screen->rangeButton()->toolTip(), u"Zeitraum wählen (aktuell: Alle)"_s);
    EXPECT_TRUE(screen->bucketRow()->isHidden());

    fillActivities(h);
    // The rows went straight into the database while the screen was open; the refresh makes the
    // provider read them.
    h.container().refresh(statSeriesProvider);
    ASSERT_TRUE(waitForLabels(screen, { u"Gesamt"_s }));
    EXPECT_TRUE(screen->valuesAction()->isEnabled());
    EXPECT_TRUE(screen->pdfAction()->isEnabled());

    QComboBox* dimension = screen->dimensionField();
    EXPECT_EQ(dimension->currentText(), u"Gesamt"_s);
    dimension->setFocus();
    // Down on a closed combo box moves to the next entry without opening its list, here from
    // "Gesamt" to the activities.
    QTest::keyClick(dimension, Qt::Key_Down);
    EXPECT_EQ(h.container().read(statDimensionProvider), u"activity"_s);
    // "A" stands at 1 + 3 = 4 on the latest date and "B" at 5 + 3 = 8, so of the seven buckets "A"
    // is the one left out.
    ASSERT_TRUE(waitForLabels(screen, { u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s }));
    // The field offers all seven buckets, including the one that is not drawn. Its options are
    // waited for separately from the lines.
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->bucketField()->sortedOptions().size() == 7; }));
    EXPECT_FALSE(screen->bucketRow()->isHidden());

    // The bucket field: choose "A" and "G" in its sheet.
    QTest::mouseClick(screen->bucketField(), Qt::LeftButton, {}, QPoint(20, 20));
    auto* sheet = ScreenHarness::waitForDialog<MultiSelectFilterSheet>();
    ASSERT_NE(sheet, nullptr);
    auto* list = sheet->findChild<QListWidget*>(u"options"_s);
    // The six lines shown by default are not a choice and not ticked in the sheet. Clicking "G"
    // therefore adds it instead of taking it away, and the result is just these two.
    clickItem(list, u"A"_s);
    clickItem(list, u"G"_s);
    QTest::mouseClick(sheet->findChild<QPushButton*>(u"confirm"_s), Qt::LeftButton);
    ASSERT_TRUE(waitForLabels(screen, { u"A"_s, u"G"_s }));
    EXPECT_EQ(screen->bucketField()->displayText(), u"A, G"_s);

    // A new dimension forgets the buckets; "Unternehmen" has no rows yet.
    QTest::keyClick(dimension, Qt::Key_Down);
    // Read without waiting: the buckets have to be forgotten within the key press itself, since
    // names from one dimension mean nothing in the next.
    EXPECT_TRUE(h.container().read(statSelectedBucketsProvider).isEmpty());
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->messageText().contains(u"Kategorie"_s); }));
    EXPECT_TRUE(screen->messageText().endsWith(
        u"\n\nKategorie-Aufschlüsselungen (Berufsgruppe/Unternehmen/Beitragsgruppe) werden ab dem nächsten Import gesammelt."_s));

    // Numbers at the points: the button flips and says so, and a screen reader hears what changed.
    QTest::keyClick(dimension, Qt::Key_Up);
    // Going back does not bring back "A" and "G"; the six largest are shown again.
    ASSERT_TRUE(waitForLabels(screen, { u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s }));
    test::ScreenReader reader;
    // Taken before the click, so that only what is announced from here on counts.
    const int mark = reader.mark();
    QTest::mouseClick(screen->valuesAction(), Qt::LeftButton);
    EXPECT_TRUE(screen->chart()->showValues());
    EXPECT_EQ(screen->valuesAction()->toolTip(), u"Zahlen an Punkten ausblenden"_s);
    EXPECT_TRUE(test::processEventsUntil([&] {
        for (const test::Heard& heard : reader.heardSince(mark)) {
            // The announcement reaches a screen reader as the showing of an object with the role
            // Notification, whose name is the spoken text; all three have to match.
            if (heard.type == QAccessible::ObjectShow && heard.role == QAccessible::Notification
                && heard.name == u"Zahlen an Punkten eingeblendet"_s)
                return true;
        }
        return false;
    }));

    // The home screen's card and side-menu entry open this screen.
    for (const ScreenFactory& f : { tileTarget(u"stat_overview"_s, h.container()),
             drawerTarget(u"drawer_statistics"_s, h.container(), u"og"_s) }) {
        ASSERT_TRUE(f);
        // Takes ownership of the screen made by the factory, so each one is destroyed at the end
        // of its pass.
        std::unique_ptr<QWidget> w(f());
        EXPECT_NE(qobject_cast<StatisticsScreen*>(w.get()), nullptr);
    }
}

// The PDF: one A4 landscape page with the captured chart, under the month's file name.
TEST(StatisticsScreen, ExportsTheChartAsOnePagePdf)
{
    Harness h(u"stat_screen_pdf"_s);
    fillActivities(h);
    auto* screen = h.open();
    ASSERT_TRUE(waitForLabels(screen, { u"Gesamt"_s }));
    const QString target = test::freshDir(u"stat_pdf_out"_s) + u"/statistik.pdf"_s;
    // Queued before the click, because the export asks the picker for its target while it runs.
    h.platform.filePicker->saveAnswers.append(target);
    // As shown at the click: a busy machine may still be laying the screen out afterwards.
    const QSize area = screen->chartArea()->size() * screen->chartArea()->devicePixelRatioF();
    QTest::mouseClick(screen->pdfAction(), Qt::LeftButton);
    ASSERT_TRUE(h.waitForMessage(u"Statistik als PDF exportiert"_s));
    EXPECT_FALSE(screen->isExporting());
    EXPECT_TRUE(screen->pdfAction()->isEnabled());
    ASSERT_EQ(h.platform.filePicker->saveRequests.size(), 1);
    EXPECT_EQ(h.platform.filePicker->saveRequests[0].fileName, StatisticsScreen::pdfFileName(false, Clock::today()));
    // The day does not appear in the name: 7 March 2025 gives "2025-03".
    EXPECT_EQ(StatisticsScreen::pdfFileName(true, QDate(2025, 3, 7)), u"statistik_wb_2025-03.pdf"_s);

    const Tool info = run(u"pdfinfo"_s, { target });
    ASSERT_EQ(info.exitCode, 0) << "pdfinfo missing or the file is broken";
    EXPECT_TRUE(info.out.contains(QRegularExpression(u"Pages:\\s+1\\n"_s))) << info.out.toStdString();
    // A4 landscape in points of 1/72 inch: 297 mm / 25.4 * 72 = 841.89 and 210 mm / 25.4 * 72 =
    // 595.28.
    EXPECT_TRUE(info.out.contains(QRegularExpression(u"Page size:\\s+841\\.89 x 595\\.28 pts"_s)));
    EXPECT_EQ(run(u"qpdf"_s, { u"--check"_s, target }).exitCode, 0);
    // The picture is the chart area as shown, pixel for pixel.
    const Tool images = run(u"pdfimages"_s, { u"-list"_s, target });
    const QStringList rows = images.out.split(u'\n', Qt::SkipEmptyParts);
    // pdfimages prints a heading, a dashed line and then one row per image, so three rows mean
    // exactly one picture. A separate transparency mask would show up as a fourth.
    ASSERT_EQ(rows.size(), 3) << images.out.toStdString();
    const QStringList cols = rows[2].split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    // The columns start with page, number and type, which puts width at index 3 and height at
    // index 4.
    EXPECT_EQ(cols.value(3).toInt(), area.width());
    EXPECT_EQ(cols.value(4).toInt(), area.height());
    // The "-" sends the text to standard output. Finding it shows that heading and line names are
    // real text in the PDF and not just part of the picture.
    const Tool text = run(u"pdftotext"_s, { target, u"-"_s });
    EXPECT_TRUE(text.out.contains(u"Mitgliederstatistik"_s));
    EXPECT_TRUE(text.out.contains(u"Linien: Gesamt"_s));
}

// Back-fill: a broken file writes nothing and says why; a good one adds a point.
TEST(StatisticsScreen, BackfillFromAnOldList)
{
    Harness h(u"stat_screen_backfill"_s);
    auto* screen = h.open();
    // The name carries group and date as required, so only the content, whose columns are not
    // those of a member list, can make this one fail.
    h.platform.filePicker->pickAnswers.append(PickedFile { u"20230331_Nord_all.csv"_s, QString(), QByteArray("Spalte;Andere\n1;2\n") });
    screen->backfillFromFile();
    ASSERT_TRUE(test::processEventsUntil([&] {
        // last() must not be called on an empty list. Only the beginning is compared, because the
        // reason follows it.
        const QStringList m = h.messages();
        return !m.isEmpty() && m.last().startsWith(u"Nachtrag fehlgeschlagen: "_s);
    }));
    EXPECT_EQ(h.snapshotRows(), 0);
    // The content is no workbook either, yet the prompt for the date has to come first.
    h.platform.filePicker->pickAnswers.append(PickedFile { u"alt.xlsx"_s, QString(), QByteArray("kein Arbeitsbuch") });
    screen->backfillFromFile();
    auto* prompt = ScreenHarness::waitForDialog<OgDatePromptDialog>();
    ASSERT_NE(prompt, nullptr); // the name carries no group and date
    prompt->reject();
    // Refusing the prompt brings no message to wait for, so pending work gets its turn before the
    // rows are counted.
    ScreenHarness::settle();
    EXPECT_EQ(h.snapshotRows(), 0);

    const QByteArray good = test::stammdaten({ test::person(u"1"_s, u"Anna"_s, u"Alt"_s, { { u"activity"_s, u"Pflege"_s } }),
        test::person(u"2"_s, u"Ben"_s, u"Alt"_s, { { u"activity"_s, u"Technik"_s } }) });
    h.platform.filePicker->pickAnswers.append(PickedFile { u"20230331_Nord_all.csv"_s, QString(), good });
    screen->backfillFromFile();
    // Group and date come from the file name: "20230331_Nord" becomes Nord, 31.03.2023.
    ASSERT_TRUE(h.waitForMessage(u"Nachgetragen: 2 Mitglieder (Nord, 31.03.2023)"_s));
    // No refresh here, unlike after direct inserts: the back-fill itself has to bring the new
    // point to the open screen.
    ASSERT_TRUE(waitForLabels(screen, { u"Gesamt"_s }));
    ASSERT_EQ(screen->chart()->series()[0].points.size(), 1);
    // One person each in "Pflege" and "Technik" adds up to 2 on the line "Gesamt".
    EXPECT_EQ(screen->chart()->series()[0].points[0].count, 2);
}

// Deleting before a day removes older rows of every dimension; the import records stay.
TEST(StatisticsScreen, DeletesOldRowsAfterAsking)
{
    Harness h(u"stat_screen_delete"_s);
    const QDateTime old(QDate(2023, 1, 1), QTime(0, 0)), recent(QDate(2024, 6, 1), QTime(0, 0));
    h.record(old, 7);
    h.snapshot(old, QString(), 9, u"total"_s);
    h.snapshot(old, u"Pflege"_s, 4);
    h.snapshot(recent, u"Pflege"_s, 5);
    auto* screen = h.open();
    ASSERT_TRUE(waitForLabels(screen, { u"Gesamt"_s }));
    // The recent date has only an activity row, no record and no total, and still counts as a
    // point of "Gesamt".
    EXPECT_EQ(screen->chart()->series()[0].points.size(), 2);

    screen->deleteOldData();
    auto* picker = ScreenHarness::waitForDialog<DatePickerDialog>();
    ASSERT_NE(picker, nullptr);
    // The chosen day is the date of the recent row. It must survive, since only rows before that
    // day go.
    picker->calendar()->setSelectedDate(QDate(2024, 6, 1));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    auto* confirm = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), u"Alte Statistikdaten löschen?"_s);
    QTest::mouseClick(confirm->yesButton(), Qt::LeftButton);
    // Two of the three rows lie before the day: the total and the "Pflege" row of 1 January 2023.
    // The count covers both dimensions, and one row stays.
    ASSERT_TRUE(h.waitForMessage(u"2 Statistik-Einträge gelöscht"_s));
    EXPECT_EQ(h.snapshotRows(), 1);
    // value(0) gives an empty series when the list has none, so the wait stays within bounds even
    // if the chart is empty while it reloads.
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->chart()->series().value(0).points.size() == 1; }));
}

// A screen reader meets the chart as a named chart whose description tells each line.
TEST(StatisticsChart, TellsItsLinesToAssistiveTools)
{
    StatisticsChart chart;
    const QDateTime d1(QDate(2024, 1, 15), QTime(0, 0)), d2(QDate(2024, 6, 15), QTime(0, 0)),
        d3(QDate(2025, 3, 15), QTime(0, 0));
    // Fetched once, while the chart is still empty, and asked again after each setSeries below:
    // the description has to follow the current series.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Chart);
    EXPECT_EQ(a->text(QAccessible::Name), u"Diagramm Mitgliederzahlen"_s);
    EXPECT_EQ(a->text(QAccessible::Description), u"Keine Werte"_s);
    EXPECT_EQ(chart.focusPolicy(), Qt::TabFocus);

    // Dates are counted across all lines, so three although "Pflege" lacks the second and "Bau"
    // the first. Each line is told from its own first to its own last point: 412 - 400 is "plus
    // 12", 25 - 30 is "minus 5", equal counts are "unverändert". A line with one point gets no
    // comparison, and one without points is still named.
    const struct {
        QList<StatSeries> series;
        QString description;
    } cases[] = {
        { { { u"Gesamt"_s, { { d1, 400 }, { d2, 405 }, { d3, 412 } } }, { u"Pflege"_s, { { d1, 30 }, { d3, 25 } } },
              { u"Bau"_s, { { d2, 7 }, { d3, 7 } } } },
            u"3 Stichtage vom 15.01.2024 bis 15.03.2025. Gesamt: von 400 am 15.01.2024 auf 412 am 15.03.2025, plus 12. "
            u"Pflege: von 30 am 15.01.2024 auf 25 am 15.03.2025, minus 5. "
            u"Bau: von 7 am 15.06.2024 auf 7 am 15.03.2025, unverändert."_s },
        { { { u"Gesamt"_s, { { d2, 9 } } }, { u"Leer"_s, {} } },
            u"Ein Stichtag, 15.06.2024. Gesamt: 9 am 15.06.2024. Leer: keine Werte."_s },
    };
    for (const auto& c : cases) {
        chart.setSeries(c.series);
        EXPECT_EQ(a->text(QAccessible::Description), c.description);
    }
}

// The menu has to open through the accessible action alone, without mouse or key.
TEST(StatisticsScreen, MoreActionsMenuOpensFromTheAccessibleAction)
{
    Harness h(u"stat_screen_menu"_s);
    auto* screen = h.open();
    QMenu* menu = screen->menuAction()->menu();
    ASSERT_NE(menu, nullptr);
    bool shown = false;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        shown = true;
        // aboutToShow comes before the menu is visible, so closing at once would be too early. The
        // queued call runs once events are processed again, also inside an event loop of the menu
        // itself, and nothing else here would close it.
        QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
    });
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(screen->menuAction());
    EXPECT_EQ(a->text(QAccessible::Name), u"Weitere Aktionen"_s);
    ASSERT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    a->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(test::processEventsUntil([&] { return shown; }));
}

// With the numbers shown, six lines by "Berufsgruppe", three of them close together and two on
// the same counts: every number stands once, in its line's colour, inside the chart, and none
// covers another number or another line's dot.
TEST(StatisticsChart, NumbersOfCloseLinesDoNotCoverEachOther)
{
    StatisticsChart chart;
    chart.setAvailableWidth(900);
    const QDateTime d(QDate(2025, 1, 15), QTime(0, 0));
    // Lines four and five share all their counts, so their dots coincide and each number is needed
    // twice, once per colour.
    const qint64 counts[6][4] = { { 412, 415, 418, 420 }, { 405, 409, 416, 417 }, { 401, 404, 411, 419 },
        { 120, 122, 121, 125 }, { 120, 122, 121, 125 }, { 9, 10, 10, 12 } };
    QList<StatSeries> series;
    for (int s = 0; s < 6; ++s) {
        StatSeries line { u"Beruf %1"_s.arg(s + 1), {} };
        for (int k = 0; k < 4; ++k)
            line.points.append({ d.addMonths(k), counts[s][k] });
        series.append(line);
    }
    chart.setSeries(series);
    chart.setShowValues(true);
    const QList<StatisticsChart::ValueLabel> labels = chart.valueLabels();
    // Six lines at four dates make 24 numbers; one dropped for lack of room would fail here.
    ASSERT_EQ(labels.size(), 24);
    for (int s = 0; s < 6; ++s)
        for (int k = 0; k < 4; ++k) {
            const QString text = QString::number(counts[s][k]);
            // Text and colour together tell the lines apart: "120" has to exist in the colour of
            // line four and in that of line five. For a count repeated within a line, such as 10
            // in the last one, the total of 24 is what guards the second number.
            EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const auto& l) {
                return l.text == text && l.color == StatisticsChart::seriesColor(s);
            })) << text.toStdString();
        }
    const QRectF inside(0, 0, chart.width(), StatisticsChart::chartHeight);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        EXPECT_TRUE(inside.contains(labels[i].rect)) << labels[i].text.toStdString();
        // Starting at i + 1 compares each pair once and no number with itself.
        for (qsizetype j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(labels[i].rect.intersects(labels[j].rect))
                << labels[i].text.toStdString() << " covers " << labels[j].text.toStdString();
        for (int s = 0; s < 6; ++s)
            for (int k = 0; k < 4; ++k) {
                const QPointF dot = chart.pointPosition(k, counts[s][k]);
                // Dots of the number's own line are left out, since a number may touch those. For
                // the others a square of 8 by 8 around the dot has to stay free.
                if (StatisticsChart::seriesColor(s) != labels[i].color) {
                    EXPECT_FALSE(labels[i].rect.intersects(QRectF(dot - QPointF(4, 4), QSizeF(8, 8))))
                        << labels[i].text.toStdString() << " covers a dot of line " << s + 1;
                }
            }
    }
}

// At the first date the numbers stand right of the axis labels (not "116171"), and every number
// of a crowded chart stands near its point: within two lines of it, not at another line's height.
TEST(StatisticsChart, NumbersStandApartFromTheAxisAndNearTheirPoints)
{
    StatisticsChart chart;
    chart.setAvailableWidth(900);
    const QDateTime d(QDate(2024, 1, 15), QTime(0, 0));
    // Seven lines, three of them close at the top, two on the same counts.
    const qint64 counts[7][5] = { { 172, 171, 173, 170, 174 }, { 171, 170, 172, 171, 173 }, { 169, 172, 170, 172, 171 },
        { 116, 118, 117, 119, 120 }, { 116, 118, 117, 119, 120 }, { 74, 75, 73, 76, 77 }, { 8, 9, 9, 10, 12 } };
    QList<StatSeries> series;
    for (int s = 0; s < 7; ++s) {
        StatSeries line { u"Linie %1"_s.arg(s + 1), {} };
        for (int k = 0; k < 5; ++k)
            line.points.append({ d.addMonths(k), counts[s][k] });
        series.append(line);
    }
    chart.setSeries(series);
    chart.setShowValues(true);

    // The picture: left of the first date's dot no pixel in a line's colour, only the grey labels.
    const QImage picture = chart.grab().toImage();
    // The x of a point depends on its date only, so the count 0 serves here. The scan stops 6
    // pixels before it, which keeps the first dots themselves out of the count; grey has almost no
    // saturation and stays under the limit of 60.
    const int plotLeft = int(chart.pointPosition(0, 0).x());
    int coloured = 0;
    for (int y = 0; y < StatisticsChart::chartHeight; ++y)
        for (int x = 0; x < plotLeft - 6; ++x)
            if (picture.pixelColor(x, y).hsvSaturation() > 60)
                ++coloured;
    EXPECT_EQ(coloured, 0) << "numbers drawn over the axis labels";

    const QList<StatisticsChart::ValueLabel> labels = chart.valueLabels();
    ASSERT_EQ(labels.size(), 35);
    // The height of one number is the unit for the distance allowed below, so the check does not
    // depend on the font.
    const double line = labels.first().rect.height();
    for (const auto& label : labels) {
        EXPECT_GE(label.rect.left(), plotLeft) << label.text.toStdString();
        // The nearest point of its line with its count.
        double nearest = 1e9;
        // A label does not say which date it belongs to. Its line is found by colour and its date
        // by the count; where a count repeats, like 172 in the third line, the nearest point is
        // taken. Without a match the distance stays at 1e9 and the check fails.
        for (int s = 0; s < 7; ++s) {
            if (StatisticsChart::seriesColor(s) != label.color)
                continue;
            for (int k = 0; k < 5; ++k) {
                if (QString::number(counts[s][k]) != label.text)
                    continue;
                const QPointF off = label.rect.center() - chart.pointPosition(k, counts[s][k]);
                nearest = std::min(nearest, std::hypot(off.x(), off.y()));
            }
        }
        // Measured from centre to centre: with numbers 16 pixels high, less than 40 pixels.
        EXPECT_LT(nearest, 2.5 * line) << label.text.toStdString();
    }
}
