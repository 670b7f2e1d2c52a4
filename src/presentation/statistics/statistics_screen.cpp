/*
 * Shows the member statistics of the active mode as a chart and offers PDF export, later import of
 * old lists and deletion of old entries. The state of the view lies in providers: the controls
 * write period, dimension and buckets there, and listeners run rebuildControls, rebuildBuckets and
 * rebuildChart, which read the values back into the widgets. rebuildChart settles hasPoints_, and
 * together with exporting_ that decides in updateActions which buttons work. Longer jobs run as
 * futures through whenDone, and the callbacks that end an export, an import or a deletion ask
 * isMounted before they show a message. After an import or a deletion the series and the buckets
 * are refreshed, which brings the new data back through the same listeners.
 */
#include "presentation/statistics/statistics_screen.h"

#include "core/theme/app_theme.h"

#include "core/errors/app_exception.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/utils/file_share_utils.h"
#include "core/utils/future_utils.h"
#include "core/utils/local_day.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/dialog_future.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/menu_button.h"
#include "core/widgets/multi_select_filter_field.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "core/access/accessible_interfaces.h"
#include "core/access/tab_order.h"
#include "data/database/app_database.h"
#include "data/database/import_support.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/import_service_providers.h"
#include "domain/providers/statistics_providers.h"
#include "domain/providers/xlsx_import_service_provider.h"
#include "domain/services/csv_import_service.h"
#include "domain/services/export/statistics_exporter.h"
#include "domain/services/xlsx_import_service.h"
#include "presentation/import/import_screen_support.h"
#include "presentation/import/og_date_prompt.h"
#include "presentation/statistics/widgets/date_range_picker_dialog.h"
#include "presentation/statistics/widgets/statistics_chart.h"

#include <QBuffer>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velun {

namespace {

// The accent of this screen: app bar, bucket field and, adapted by ink(), the calendar symbol
// while a period is set.
const QColor indigo(0x39, 0x49, 0xAB);
// Black at 54 %, as the light design has it.
QColor grey()
{
    return AppTheme::current().ink(QColor(0, 0, 0, 138));
}

// The values are indices into pages_ and must follow the order of the addWidget calls in the
// constructor.
enum Page { LoadingPage, MessagePage, ChartPage };
// Indices into bucketPages_, again in the order of adding. rebuildBuckets also inserts its new
// field at BucketField.
enum BucketPage { BucketLoading, BucketError, BucketField };

// The app bar's own small symbols, drawn in white: "123" for the numbers at the points, the
// same struck through to hide them, and the three dots of the menu.
QIcon barIcon(const QString& kind)
{
    // Drawn on a 48 pixel grid and shown at 24, so all coordinates below are twice their size on
    // the bar. The three dots sit at y = 12, 24 and 36.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::white);
    if (kind == u"more") {
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(24, 12 + i * 12), 3, 3);
    } else {
        // Any kind but "more" gets the digits; "hide" then adds the stroke from bottom left to top
        // right on top of them.
        QFont f = p.font();
        f.setPointSizeF(AppTheme::textPoints(19));
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, u"123"_s);
        if (kind == u"hide")
            p.drawLine(QPointF(8, 40), QPointF(40, 8));
    }
    return QIcon(pm);
}

QToolButton* barButton(const QIcon& icon, const QString& tooltip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(icon);
    b->setIconSize(QSize(24, 24));
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Two digits each for month and year: March 2024 gives "03/24".
QString monthText(const QDateTime& d)
{
    return d.toString(u"MM/yy"_s);
}

// Encodes in memory and throws ExportException if Qt cannot write the PNG, so a caller has to be
// ready to catch; exportPdf calls it inside its try block.
QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw ExportException(u"Das Diagramm konnte nicht als Bild gespeichert werden."_s);
    return bytes;
}

} // namespace

// The name carries the mode and the month, not the day: in March 2024 the lf mode gives
// "statistik_wb_2024-03.pdf", and a second export in that month proposes the same name.
QString StatisticsScreen::pdfFileName(bool lf, QDate today)
{
    return u"statistik_"_s + (lf ? u"wb"_s : u"og"_s) + u'_' + today.toString(u"yyyy-MM"_s) + u".pdf"_s;
}

// Builds the widgets first, then connects them, then listens to the providers and fills everything
// once. The rebuild methods use nearly all of the members, so they may only run after the last
// widget exists.
StatisticsScreen::StatisticsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    setObjectName(u"statisticsScreen"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    bar_ = new AppBar(u"Statistik"_s, this);
    bar_->setBackgroundColor(indigo);
    valuesAction_ = barButton(barIcon(u"values"_s), u"Zahlen an Punkten einblenden"_s, bar_);
    // Page 0 is the button and page 1 the progress ring; updateActions switches between them by
    // these numbers. The fixed size keeps the neighbouring buttons in place during the switch.
    pdfSlot_ = new QStackedWidget(bar_);
    pdfAction_ = barButton(symbolIcon(Symbol::Pdf, Qt::white), u"Als PDF exportieren"_s, pdfSlot_);
    auto* progress = new CircularProgressIndicator(pdfSlot_);
    progress->setFixedSize(20, 20);
    auto* progressBox = new QWidget(pdfSlot_);
    auto* progressLayout = new QHBoxLayout(progressBox);
    progressLayout->setContentsMargins(6, 6, 6, 6);
    progressLayout->addWidget(progress);
    pdfSlot_->addWidget(pdfAction_);
    pdfSlot_->addWidget(progressBox);
    pdfSlot_->setFixedSize(36, 36);
    menuAction_ = new MenuButton(bar_);
    menuAction_->setIcon(barIcon(u"more"_s));
    menuAction_->setIconSize(QSize(24, 24));
    menuAction_->setToolTip(u"Weitere Aktionen"_s);
    menuAction_->setAutoRaise(true);
    menuAction_->setCursor(Qt::PointingHandCursor);
    // Qt draws a small arrow on a button with a menu; the three dots already say as much, so it is
    // taken away.
    menuAction_->setStyleSheet(u"QToolButton::menu-indicator { image: none; }"_s);
    auto* menu = new QMenu(menuAction_);
    QAction* backfill = menu->addAction(symbolIcon(Symbol::Upload, grey()), u"Alte Liste nachtragen"_s);
    backfill->setData(u"backfill"_s);
    QAction* remove = menu->addAction(symbolIcon(Symbol::Delete, grey()), u"Alte Statistikdaten löschen"_s);
    remove->setData(u"delete"_s);
    menuAction_->setMenu(menu);
    bar_->addActionWidget(valuesAction_);
    bar_->addActionWidget(pdfSlot_);
    bar_->addActionWidget(menuAction_);
    column->addWidget(bar_);

    // Controls: the period, its reset and the dimension; below them the buckets.
    auto* controls = new QWidget(this);
    auto* controlsColumn = new QVBoxLayout(controls);
    controlsColumn->setContentsMargins(16, 12, 16, 12);
    controlsColumn->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    rangeButton_ = new QToolButton(controls);
    rangeButton_->setIconSize(QSize(24, 24));
    rangeButton_->setAutoRaise(true);
    rangeButton_->setCursor(Qt::PointingHandCursor);
    clearRange_ = new QToolButton(controls);
    clearRange_->setIcon(symbolIcon(Symbol::Close, grey()));
    clearRange_->setIconSize(QSize(16, 16));
    clearRange_->setAutoRaise(true);
    clearRange_->setToolTip(u"Zeitraum zurücksetzen"_s);
    auto* dimensionBox = new QVBoxLayout;
    dimensionBox->setSpacing(2);
    auto* dimensionLabel = new QLabel(u"Auswertung"_s, controls);
    dimensionLabel->setStyleSheet(u"color: %1; "_s.arg(AppTheme::current().ink(QColor(0, 0, 0, 153)).name()) + AppTheme::fontSizeCss(11));
    dimension_ = new QComboBox(controls);
    dimension_->setObjectName(u"statDimensionField"_s);
    dimensionLabel->setBuddy(dimension_);
    dimensionBox->addWidget(dimensionLabel);
    dimensionBox->addWidget(dimension_);
    row->addWidget(rangeButton_);
    row->addWidget(clearRange_);
    row->addLayout(dimensionBox, 1);
    controlsColumn->addLayout(row);

    bucketPages_ = new QStackedWidget(controls);
    bucketProgress_ = new QProgressBar(bucketPages_);
    // A range from 0 to 0 turns the bar into a busy indicator without a percentage.
    bucketProgress_->setRange(0, 0);
    bucketProgress_->setTextVisible(false);
    bucketProgress_->setFixedHeight(4);
    bucketProgress_->setStyleSheet(u"QProgressBar { border: none; background: #C5CAE9; }"
                                   u" QProgressBar::chunk { background: #3949AB; }"_s);
    bucketError_ = new QLabel(bucketPages_);
    // Error texts can contain characters that look like markup; plain text shows them as they are.
    // The same holds for message_ below.
    bucketError_->setTextFormat(Qt::PlainText);
    bucketError_->setWordWrap(true);
    // A placeholder without caption, options or effect. It holds the place at BucketField until
    // rebuildBuckets knows the caption and puts a real field there.
    bucketField_ = new MultiSelectFilterField(QString(), {}, {}, indigo, [](const QStringList&) {}, bucketPages_);
    bucketPages_->addWidget(bucketProgress_);
    bucketPages_->addWidget(bucketError_);
    bucketPages_->addWidget(bucketField_);
    controlsColumn->addWidget(bucketPages_);
    column->addWidget(controls);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(u"color: %1;"_s.arg(AppTheme::current().dividerColor.name()));
    column->addWidget(divider);

    pages_ = new QStackedWidget(this);
    auto* loading = new QWidget(pages_);
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* ring = new CircularProgressIndicator(loading);
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    pages_->addWidget(loading);
    message_ = new QLabel(pages_);
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setMargin(32);
    message_->setStyleSheet(u"color: %1;"_s.arg(AppTheme::current().mutedText.name()));
    pages_->addWidget(message_);
    scroll_ = new QScrollArea(pages_);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The chart area keeps the size its layout asks for (SetFixedSize below) and scrolls where it
    // is larger than the viewport. It therefore does not learn the available width by itself;
    // eventFilter passes it on.
    scroll_->setWidgetResizable(false);
    chartArea_ = new QWidget;
    chartArea_->setObjectName(u"statisticsChartArea"_s);
    // The area paints its own white ground whatever the theme. exportPdf grabs this very widget,
    // so the ground ends up in the document too.
    chartArea_->setAutoFillBackground(true);
    QPalette white = chartArea_->palette();
    white.setColor(QPalette::Window, Qt::white);
    chartArea_->setPalette(white);
    auto* areaLayout = new QVBoxLayout(chartArea_);
    areaLayout->setContentsMargins(24, 16, 24, 16);
    areaLayout->setSizeConstraint(QLayout::SetFixedSize);
    chart_ = new StatisticsChart(chartArea_);
    areaLayout->addWidget(chart_);
    scroll_->setWidget(chartArea_);
    // The width that counts is that of the viewport, without frame and scroll bar, and its resize
    // events reach this class only through a filter.
    scroll_->viewport()->installEventFilter(this);
    pages_->addWidget(scroll_);
    column->addWidget(pages_, 1);

    connect(valuesAction_, &QToolButton::clicked, this, &StatisticsScreen::toggleValues);
    connect(pdfAction_, &QToolButton::clicked, this, &StatisticsScreen::exportPdf);
    connect(rangeButton_, &QToolButton::clicked, this, &StatisticsScreen::pickRange);
    // An empty optional stands for the whole history; the listener on the period then hides this
    // button again.
    connect(clearRange_, &QToolButton::clicked, this,
        [this] { container_.notifier(statDateRangeProvider).set(std::nullopt); });
    connect(backfill, &QAction::triggered, this, &StatisticsScreen::backfillFromFile);
    connect(remove, &QAction::triggered, this, &StatisticsScreen::deleteOldData);
    // activated comes only from a choice by the user, not from setCurrentIndex, so rebuildControls
    // cannot write its own selection back. The chosen buckets are emptied as well, because they
    // are values of the previous dimension.
    connect(dimension_, &QComboBox::activated, this, [this](int index) {
        container_.notifier(statDimensionProvider).set(dimension_->itemData(index).toString());
        container_.notifier(statSelectedBucketsProvider).set({});
    });

    // A change of mode, dimension or period drops the date chosen by a tap.
    for (const ProviderBase* p : std::initializer_list<const ProviderBase*> {
             &activeViewProvider, &statDimensionProvider, &statDateRangeProvider }) {
        container_.listen(*p, this, [this] {
            chart_->clearSelection();
            rebuildControls();
        });
    }
    // These three touch only their own part. A new choice of buckets or new data leaves the date
    // tapped in the chart to the chart itself.
    container_.listen(statSelectedBucketsProvider, this, [this] { rebuildBuckets(); });
    container_.listen(statBucketsProvider, this, [this] { rebuildBuckets(); });
    container_.listen(statSeriesProvider, this, [this] { rebuildChart(); });
    // The first filling from the providers' present values, so that the screen is complete before
    // anything changes.
    rebuildControls();
    rebuildChart();
}

// Every view other than "lf" counts as the other mode.
bool StatisticsScreen::isLf() const
{
    return container_.read(activeViewProvider) == u"lf"_s;
}

// The stored dimension is passed through effectiveStatDimension together with the mode. The rest
// of the screen asks here instead of reading the provider, so that combo box, bucket field and
// messages agree on one dimension.
QString StatisticsScreen::effectiveDimension() const
{
    return effectiveStatDimension(container_.read(statDimensionProvider), isLf());
}

// Empty unless the message page is in front, since message_ keeps its last text while the chart or
// the ring is shown.
QString StatisticsScreen::messageText() const
{
    return pages_->currentIndex() == MessagePage ? message_->text() : QString();
}

// Only listens in: the event goes on to the base class and the viewport still handles its own
// resize.
bool StatisticsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        chart_->setAvailableWidth(scroll_->viewport()->width());
    return QWidget::eventFilter(watched, event);
}

// Brings title, dimension box and period button in line with the providers and ends with
// rebuildBuckets, because mode and dimension decide the caption of the bucket field too.
void StatisticsScreen::rebuildControls()
{
    const bool lf = isLf();
    bar_->setTitle(lf ? u"WB Statistik"_s : u"Statistik"_s);

    const OrderedTextMap dimensions = statDimensionsFor(lf);
    const QString current = effectiveDimension();
    // Clearing and filling a combo box changes its current index; without the blocker each step
    // would be signalled as a change.
    const QSignalBlocker quiet(dimension_);
    // The entries are filled anew only when the mode changes them: each filling tells assistive
    // tools of the box's entries again.
    bool same = dimension_->count() == int(dimensions.size());
    int row = 0;
    for (const auto& [key, label] : dimensions) {
        // Key and label are compared row by row, so a different order or a changed label also
        // leads to a new filling. If the counts differ, same is already false and stays so.
        same = same && dimension_->itemData(row) == key && dimension_->itemText(row) == label;
        ++row;
    }
    if (!same) {
        dimension_->clear();
        for (const auto& [key, label] : dimensions)
            dimension_->addItem(label, key);
    }
    // The index is set only if it differs, for the same reason as the filling. A key that is not
    // in the list gives -1, which leaves the box without a selection.
    if (const int index = dimension_->findData(current); dimension_->currentIndex() != index)
        dimension_->setCurrentIndex(index);

    const std::optional<StatDateRange> range = container_.read(statDateRangeProvider);
    rangeButton_->setIcon(symbolIcon(Symbol::Calendar, range ? AppTheme::current().ink(indigo) : grey()));
    // A period from January 2024 to March 2025 reads "Zeitraum: 01/24 – 03/25"; the days are not
    // shown.
    rangeButton_->setToolTip(range ? u"Zeitraum: "_s + monthText(range->start) + u" – "_s + monthText(range->end)
                                   : u"Zeitraum wählen (aktuell: Alle)"_s);
    clearRange_->setVisible(range.has_value());
    rebuildBuckets();
}

// Picks one of four states in a fixed order: hidden for the total, then error, then loading, then
// the field. An error wins even if the value should hold data as well.
void StatisticsScreen::rebuildBuckets()
{
    const QString dimension = effectiveDimension();
    // The total is not split into categories, so there is nothing to choose and the row gives up
    // its space.
    if (dimension == StatDimension::total) {
        bucketPages_->hide();
        return;
    }
    bucketPages_->show();
    const AsyncValue<QStringList> buckets = container_.read(statBucketsProvider);
    if (buckets.hasError()) {
        bucketError_->setText(u"Fehler: "_s + buckets.errorMessage());
        bucketPages_->setCurrentIndex(BucketError);
        return;
    }
    if (!buckets.hasData()) {
        bucketPages_->setCurrentIndex(BucketLoading);
        return;
    }
    const QSet<QString> chosen = container_.read(statSelectedBucketsProvider);
    // A QSet has no dependable order; sorting gives the field the same list for the same choice
    // each time.
    QStringList selected(chosen.begin(), chosen.end());
    std::sort(selected.begin(), selected.end());
    // A dimension without a label in this mode is shown by its key.
    const QString label = statDimensionsFor(isLf()).value(dimension, dimension);
    if (label != bucketLabel_) {
        // The caption is fixed when a field is made: a new dimension gets a new field.
        auto* field = new MultiSelectFilterField(label, {}, {}, indigo, [this](const QStringList& list) {
            container_.notifier(statSelectedBucketsProvider).set(QSet<QString>(list.begin(), list.end()));
        }, bucketPages_);
        field->setObjectName(u"statBucketField"_s);
        // The order matters: the new field takes the index BucketField and pushes the old one
        // behind it, then the old one leaves the stack. removeWidget does not delete a widget,
        // hence the deleteLater.
        bucketPages_->insertWidget(BucketField, field);
        bucketPages_->removeWidget(bucketField_);
        bucketField_->deleteLater();
        bucketField_ = field;
        // Remembered for the comparison above, so that new options or a new choice keep the field
        // and its keyboard focus.
        bucketLabel_ = label;
        // Where the old field stood: below the choice of dimension, before the chart.
        chainTabStops({ dimension_, field });
    }
    // Runs for an old and a new field alike, as a new one starts with empty lists. The options
    // come first, so the selection meets the list it belongs to.
    bucketField_->setOptions(buckets.value());
    bucketField_->setSelection(selected);
    bucketPages_->setCurrentIndex(BucketField);
}

// Chooses between message, ring and chart from the state of the series, and finishes with
// updateActions in every case.
void StatisticsScreen::rebuildChart()
{
    const AsyncValue<QList<StatSeries>> series = container_.read(statSeriesProvider);
    // Reset before the branches: while loading or after an error there are no points, and the
    // buttons for values and PDF stay disabled.
    hasPoints_ = false;
    if (series.hasError()) {
        message_->setText(u"Fehler: "_s + series.errorMessage());
        pages_->setCurrentIndex(MessagePage);
    } else if (!series.hasData()) {
        pages_->setCurrentIndex(LoadingPage);
    } else {
        // One point in one series is enough; series without points alone count as no data.
        for (const auto& s : series.value())
            hasPoints_ = hasPoints_ || !s.points.isEmpty();
        if (!hasPoints_) {
            QString text = u"Noch keine Statistikdaten für diesen Modus.\n"
                           u"Sobald du eine Mitgliederliste importierst, entsteht hier automatisch ein Datenpunkt."_s;
            // Under a category the emptiness can have another cause than a missing import, so the
            // text adds when the breakdowns begin. The middle category differs by mode.
            if (effectiveDimension() != StatDimension::total) {
                text += u"\n\nKategorie-Aufschlüsselungen (Berufsgruppe/"_s + (isLf() ? u"Ortsgruppe"_s : u"Unternehmen"_s)
                    + u"/Beitragsgruppe) werden ab dem nächsten Import gesammelt."_s;
            }
            message_->setText(text);
            pages_->setCurrentIndex(MessagePage);
        } else {
            chart_->setSeries(series.value());
            pages_->setCurrentIndex(ChartPage);
        }
    }
    updateActions();
}

// The one place that derives the buttons from hasPoints_, exporting_ and the chart's setting; it
// has to run after each change of these. The symbol shows what a click will do: while the numbers
// are visible it is the struck through "123".
void StatisticsScreen::updateActions()
{
    valuesAction_->setEnabled(hasPoints_);
    const bool on = chart_->showValues();
    valuesAction_->setIcon(barIcon(on ? u"hide"_s : u"values"_s));
    valuesAction_->setToolTip(on ? u"Zahlen an Punkten ausblenden"_s : u"Zahlen an Punkten einblenden"_s);
    pdfAction_->setEnabled(hasPoints_ && !exporting_);
    pdfSlot_->setCurrentIndex(exporting_ ? 1 : 0);
}

void StatisticsScreen::toggleValues()
{
    if (!hasPoints_)
        return;
    chart_->setShowValues(!chart_->showValues());
    updateActions();
    // The chart changes out of the keyboard's way, and a button's new name alone goes unheard.
    tellMessage(this, chart_->showValues() ? u"Zahlen an Punkten eingeblendet"_s : u"Zahlen an Punkten ausgeblendet"_s);
}

void StatisticsScreen::setExporting(bool on)
{
    exporting_ = on;
    updateActions();
}

// Grabs the chart as a picture, has the document built and then offers it for saving. exporting_
// is set until the last step is over or has failed, which keeps a second export from starting
// meanwhile.
void StatisticsScreen::exportPdf()
{
    if (exporting_ || !hasPoints_)
        return;
    setExporting(true);
    // The common end for errors at each stage: it reports and releases the button again. It is
    // copied into the callbacks below, which run after this method has returned.
    const auto fail = [this](const QString& error) {
        if (!import_screen::isMounted(this))
            return;
        SnackBarUtils::showErrorSnackBar(this, u"Export fehlgeschlagen: "_s + error);
        setExporting(false);
    };
    // The picture comes from the widget itself, so the chart must be the page in front and on
    // screen. Otherwise the export ends without a message.
    if (pages_->currentIndex() != ChartPage || !chartArea_->isVisible()) {
        setExporting(false);
        return;
    }
    // grab() paints at once and takes in the whole area, including what is scrolled out of view.
    // Picture mode is therefore needed only around this one call and is off again before the user
    // goes on.
    chart_->setPictureMode(true);
    const QImage picture = chartArea_->grab().toImage();
    chart_->setPictureMode(false);
    const bool lf = isLf();
    const QString dimensionLabel = statDimensionsFor(lf).value(effectiveDimension(), u"Gesamt"_s);
    const std::optional<StatDateRange> range = container_.read(statDateRangeProvider);
    // Without a chosen period both stay empty; with one, only the days are passed on and the times
    // dropped.
    std::optional<QDate> start, end;
    if (range) {
        start = range->start.date();
        end = range->end.date();
    }
    // Taken from the chart and not from the provider, so the labels belong to the series in the
    // picture.
    QStringList labels;
    for (const auto& s : chart_->series())
        labels << s.label;
    const QString title = lf ? u"WB Mitgliederstatistik"_s : u"Mitgliederstatistik"_s;
    const QString fileName = pdfFileName(lf, Clock::today());

    // The document is written off the window's thread; the picture is small enough to encode here.
    QFuture<QByteArray> pdf;
    // Catches what is thrown right here, above all by pngBytes. Errors that arise later, inside
    // the future, reach fail through whenDone.
    try {
        pdf = StatisticsExporter().buildChartPdf(pngBytes(picture), dimensionLabel, start, end, labels, title);
    } catch (...) {
        fail(errorText(std::current_exception()));
        return;
    }
    whenDone(
        pdf, this,
        [this, fileName, fail](const QByteArray& bytes) {
            if (!import_screen::isMounted(this))
                return;
            whenDone(
                FileShareUtils::saveOrShare(this, bytes, fileName), this,
                [this](bool written) {
                    if (!import_screen::isMounted(this))
                        return;
                    // If nothing was written there is no success message, but the export is over
                    // all the same and the button must come back.
                    if (written)
                        SnackBarUtils::showSuccessSnackBar(this, u"Statistik als PDF exportiert"_s);
                    setExporting(false);
                },
                fail);
        },
        fail);
}

void StatisticsScreen::pickRange()
{
    const QDate first(2000, 1, 1);
    // The calendar ends on 1 January of next year: on any day in 2024 that is 1 January 2025.
    const QDate last(Clock::today().year() + 1, 1, 1);
    whenDone(
        DateRangePickerDialog::pick(this, container_.read(statDateRangeProvider), first, last), this,
        [this](const std::optional<StatDateRange>& range) {
            // No range means the dialog brought no choice, and the period stays as it was.
            // Clearing it is the job of clearRange_.
            if (range)
                container_.notifier(statDateRangeProvider).set(range);
        },
        [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, u"Fehler: "_s + error); });
}

// Picks a file, finds out group and date, from the file name or by asking, and hands all of it to
// the matching import service.
void StatisticsScreen::backfillFromFile()
{
    // Refreshes even after an error, so that the chart shows whatever the database now holds. The
    // refresh needs no widget and therefore stands before the isMounted check.
    const auto report = [this](const QString& error) {
        container_.refresh(statSeriesProvider);
        container_.refresh(statBucketsProvider);
        if (import_screen::isMounted(this))
            SnackBarUtils::showErrorSnackBar(this, u"Nachtrag fehlgeschlagen: "_s + error);
    };
    whenDone(
        import_screen::pickFile({ u"csv"_s, u"xlsx"_s, u"xls"_s }), this,
        [this, report](const std::optional<PickedFile>& picked) {
            if (!picked || !picked->bytes)
                return;
            // Mode and file are copied now, because run may be called only after the prompt. The
            // import then goes to the mode in which the file was picked, even if the view has
            // changed since.
            const QString mode = container_.read(activeViewProvider);
            const PickedFile file = *picked;
            // Runs the statistics-only import once group and date are known.
            auto run = [this, report, mode, file](const QString& ogName, const QDateTime& date) {
                // Both services report failure in their result as well; done handles that case,
                // while report handles errors of the future itself.
                const auto done = [this, ogName, date](bool ok, qint64 count, const std::optional<QString>& error) {
                    container_.refresh(statSeriesProvider);
                    container_.refresh(statBucketsProvider);
                    if (!import_screen::isMounted(this))
                        return;
                    if (ok) {
                        SnackBarUtils::showSuccessSnackBar(this, u"Nachgetragen: "_s + QString::number(count)
                                + u" Mitglieder ("_s + ogName + u", "_s + date.toString(u"dd.MM.yyyy"_s) + u')');
                    } else {
                        SnackBarUtils::showErrorSnackBar(this, u"Nachtrag fehlgeschlagen: "_s + error.value_or(QString()));
                    }
                };
                // The ending decides, in any case of letters: "Liste.CSV" goes to the CSV service,
                // everything else to the one for xlsx.
                if (file.name.endsWith(u".csv"_s, Qt::CaseInsensitive)) {
                    whenDone(
                        container_.read(csvImportServiceProvider)->importStammdaten(*file.bytes, file.name, mode, date, ogName),
                        this, [done](const ImportResult& r) { done(r.success, r.recordCount, r.errorMessage); }, report);
                } else {
                    // Group and mode stand in the opposite places compared with the CSV call
                    // above. Both are strings, so a mix-up would compile.
                    whenDone(
                        container_.read(xlsxImportServiceProvider)->importXlsx(*file.bytes, file.name, ogName, date, mode),
                        this, [done](const XlsxImportResult& r) { done(r.success, r.memberCount, r.errorMessage); },
                        report);
                }
            };
            // A name that parseFileName understands already holds group and date, and the prompt
            // is skipped.
            if (const auto meta = CsvImportService::parseFileName(file.name)) {
                run(meta->ogName, meta->date);
                return;
            }
            if (!import_screen::isMounted(this))
                return;
            // Closing the prompt without an answer ends the matter: nothing is imported and no
            // message appears.
            whenDone(
                promptOgAndDate(this), this,
                [run](const std::optional<OgDatePromptResult>& answer) {
                    if (answer)
                        run(answer->ogName, answer->date);
                },
                report);
        },
        report);
}

// Three steps, each started by the callback of the one before: choose a day, confirm, delete.
// Leaving either dialog without agreeing ends the chain before the database is touched.
void StatisticsScreen::deleteOldData()
{
    const QDate today = Clock::today();
    // Opens on today and allows no later day; the earliest is 1 January 2000.
    auto* picker = new DatePickerDialog(today, QDate(2000, 1, 1), today, this);
    picker->setHelpText(u"Snapshots VOR diesem Datum löschen"_s);
    const auto fail = [this](const QString& error) {
        if (import_screen::isMounted(this))
            SnackBarUtils::showErrorSnackBar(this, u"Fehler: "_s + error);
    };
    auto picked = dialogFuture<std::optional<QDate>>(
        picker,
        [picker](int code) -> std::optional<QDate> {
            // Any result code but Accepted becomes an empty optional, which the next step takes as
            // cancelled.
            return code == QDialog::Accepted ? std::optional<QDate>(picker->selectedDate()) : std::nullopt;
        },
        std::nullopt);
    whenDone(
        picked, this,
        [this, fail](const std::optional<QDate>& day) {
            if (!day || !import_screen::isMounted(this))
                return;
            const QString text = u"Alle Kategorie-Snapshots vor dem "_s + day->toString(u"dd.MM.yyyy"_s)
                + u" werden entfernt. Die Gesamt-Historie aus den Importen bleibt erhalten."_s;
            whenDone(
                ConfirmDialog::ask(this, u"Alte Statistikdaten löschen?"_s, text, u"Abbrechen"_s, u"Löschen"_s), this,
                [this, fail, day](bool yes) {
                    if (!yes)
                        return;
                    // The mode is read only after the confirmation, and the deletion gets just
                    // this one mode. The limit is the start of the chosen local day: 01.03.2024
                    // stands for the beginning of 1 March, not its end.
                    const QString mode = container_.read(activeViewProvider);
                    whenDone(
                        container_.read(databaseProvider)->deleteStatSnapshotsBefore(mode, startOfLocalDay(*day)), this,
                        [this](qint64 removed) {
                            // Refreshed before the isMounted check, since the providers have to
                            // follow the database whether or not this screen can still show a
                            // message.
                            container_.refresh(statSeriesProvider);
                            container_.refresh(statBucketsProvider);
                            if (import_screen::isMounted(this))
                                SnackBarUtils::showSuccessSnackBar(
                                    this, QString::number(removed) + u" Statistik-Einträge gelöscht"_s);
                        },
                        fail);
                },
                fail);
        },
        fail);
}

} // namespace velun
