/*
 * Paints a line chart and its legend from a list of series. setSeries() derives the sorted
 * distinct dates and the largest count, and the axes, sizes and positions are computed from these
 * when needed. Painting, number placement and hit testing all go through pointPosition(), which is
 * why they agree on where a point lies. The widget's fixed size follows from the number of dates,
 * the available width and the legend, so changes to these have to go through the setters that call
 * updateSize(). The numbers at the points and the tooltip of a selected date exclude each other.
 */
#include "presentation/statistics/widgets/statistics_chart.h"

#include "core/theme/app_theme.h"
#include "core/access/accessible_interfaces.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace velun {

namespace {

constexpr int leftReserve = 40;   // the left labels
constexpr int bottomReserve = 28; // the bottom labels
constexpr int topPadding = 16;
constexpr int rightPadding = 24;  // half a date label right of the last date
constexpr double touchReach = 10; // how far beside a point a tap still hits it
constexpr int tooltipMaxWidth = 120;
constexpr int tooltipDistance = 16;

const QColor labelColor(0, 0, 0, 138); // black at 54 %

QFont chartFont(double points, int weight = QFont::Normal)
{
    QFont f;
    f.setPointSizeF(AppTheme::textPoints(points));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QString monthText(const QDateTime& d)
{
    return d.toString(QStringLiteral("MM/yy"));
}

QString dayText(const QDateTime& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

QAccessibleInterface* chartFactory(const QString&, QObject* object)
{
    if (auto* chart = qobject_cast<StatisticsChart*>(object))
        return new QAccessibleWidget(chart, QAccessible::Chart);
    // Null leaves other objects to the other accessible factories.
    return nullptr;
}

} // namespace

StatisticsChart::StatisticsChart(QWidget* parent)
    : QWidget(parent)
{
    installAccessibleFactory(chartFactory);
    setObjectName(QStringLiteral("statisticsChart"));
    setAutoFillBackground(false);
    setFocusPolicy(Qt::TabFocus);
    // The chart rings itself, inside its white area.
    setProperty("velunDrawsOwnFocus", true);
    setAccessibleName(QStringLiteral("Diagramm Mitgliederzahlen"));
    setAccessibleDescription(spokenDescription());
    updateSize();
}

// The first and last points are taken in list order, so each series must come in ascending by date
// for the change to read correctly.
QString StatisticsChart::spokenDescription() const
{
    if (dates_.isEmpty())
        return QStringLiteral("Keine Werte");
    QStringList parts;
    parts << (dates_.size() == 1 ? QStringLiteral("Ein Stichtag, %1").arg(dayText(dates_.first()))
                                 : QStringLiteral("%1 Stichtage vom %2 bis %3")
                                       .arg(dates_.size())
                                       .arg(dayText(dates_.first()), dayText(dates_.last())));
    for (const StatSeries& s : series_) {
        if (s.points.isEmpty()) {
            parts << s.label + QStringLiteral(": keine Werte");
            continue;
        }
        const StatPoint& first = s.points.first();
        const StatPoint& last = s.points.last();
        if (s.points.size() == 1) {
            parts << QStringLiteral("%1: %2 am %3").arg(s.label).arg(first.count).arg(dayText(first.date));
            continue;
        }
        // The sign is spoken as a word: from 400 to 388 the change is -12, which is negated again
        // and read as "minus 12".
        const qint64 change = last.count - first.count;
        const QString changeText = change == 0 ? QStringLiteral("unverändert")
            : change > 0                       ? QStringLiteral("plus %1").arg(change)
                                               : QStringLiteral("minus %1").arg(-change);
        parts << QStringLiteral("%1: von %2 am %3 auf %4 am %5, %6")
                     .arg(s.label)
                     .arg(first.count)
                     .arg(dayText(first.date))
                     .arg(last.count)
                     .arg(dayText(last.date), changeText);
    }
    return parts.join(QStringLiteral(". ")) + u'.';
}

void StatisticsChart::setPictureMode(bool on)
{
    pictureMode_ = on;
    update();
}

// The colours repeat after eight, so index 8 looks like index 0. The index must not be negative,
// as the remainder is used directly as an array position.
QColor StatisticsChart::seriesColor(int index)
{
    static const std::array<QRgb, 8> palette { 0xFF3949AB, 0xFF00897B, 0xFFE53935, 0xFFFB8C00, 0xFF8E24AA, 0xFF43A047,
        0xFF1E88E5, 0xFF6D4C41 };
    return QColor::fromRgba(palette[std::size_t(index % int(palette.size()))]);
}

qint64 StatisticsChart::yInterval(qint64 maxCount)
{
    if (maxCount <= 0)
        return 1;
    // A fifth of the largest count, rounded up: 412 gives (412 + 4) / 5 = 83, and 3 gives 1.
    return std::max<qint64>(1, (maxCount + 4) / 5);
}

qint64 StatisticsChart::yTop(qint64 maxCount, bool showValues)
{
    const qint64 step = yInterval(maxCount);
    // The first multiple of the step strictly above the largest count, so a line never touches the
    // upper edge. For 412 and step 83 that is (4 + 1) * 83 = 415, or 498 with the numbers shown;
    // for 10 and step 2 it is 12, not 10.
    const qint64 top = maxCount <= 0 ? 1 : (maxCount / step + 1) * step;
    return showValues ? top + step : top;
}

int StatisticsChart::labelStep(int dateCount)
{
    if (dateCount <= 0)
        return 1;
    // A sixth of the dates, rounded up, which leaves at most six labels: 13 dates give step 3 and
    // labels at 0, 3, 6, 9 and 12.
    return std::clamp((dateCount + 5) / 6, 1, dateCount);
}

void StatisticsChart::setSeries(const QList<StatSeries>& series)
{
    series_ = series;
    // The set both sorts the dates and drops duplicates. It compares full date-times, so two
    // points share a place on the axis only if their times are equal too.
    std::set<QDateTime> dates;
    maxCount_ = 0;
    for (const auto& s : series_) {
        for (const auto& p : s.points) {
            dates.insert(p.date);
            maxCount_ = std::max(maxCount_, p.count);
        }
    }
    dates_ = QList<QDateTime>(dates.begin(), dates.end());
    // The selection is a position in dates_, not a date, so one beyond the end of a shorter list
    // has to go.
    if (selected_ && *selected_ >= dates_.size())
        selected_.reset();
    setAccessibleDescription(spokenDescription());
    updateSize();
    update();
}

void StatisticsChart::setAvailableWidth(int width)
{
    availableWidth_ = width;
    updateSize();
}

void StatisticsChart::setShowValues(bool on)
{
    showValues_ = on;
    // The numbers replace the tooltip. The switch also changes the axis top, so the points move
    // vertically although the widget keeps its size.
    selected_.reset();
    update();
}

void StatisticsChart::clearSelection()
{
    selected_.reset();
    update();
}

QSize StatisticsChart::sizeHint() const
{
    return size();
}

void StatisticsChart::updateSize()
{
    // Each date needs 48 pixels, otherwise the chart grows beyond the available width: at 600
    // available, 10 dates give max(552, 528) = 552 and 20 dates give 1008.
    const int w = std::max(availableWidth_ - 48, 48 * int(dates_.size()) + 48);
    // The legend's width is worked out from the new `w`, because legendWidth() reads width(),
    // which still holds the old size until setFixedSize() has run.
    setFixedSize(w, chartHeight + legendGap + legendHeight(std::min(w, std::max(availableWidth_ - 48, 48))));
}

int StatisticsChart::leftLabelWidth() const
{
    // Forty points hold four digits; larger groups widen the room so no label is cut.
    const QFontMetrics fm(chartFont(10));
    // Measured for the higher axis top even while the numbers are hidden, so that the plot does
    // not shift sideways when they are switched on.
    return std::max(leftReserve, fm.horizontalAdvance(QString::number(yTop(maxCount_, true))) + 10);
}

QRectF StatisticsChart::plotRect() const
{
    const int left = leftLabelWidth();
    // The bottom labels stand 6 below the axis; a large desktop font needs more than the 28 reserved.
    const int bottom = std::max(bottomReserve, QFontMetrics(chartFont(10)).height() + 10);
    return QRectF(left, topPadding, width() - left - rightPadding, chartHeight - topPadding - bottom);
}

// Dates are spread by position, not by the time between them. A single date divides by 1 instead
// of 0 and lies on the left edge. yTop() is at least 1, so the height can be divided by it too;
// with a top of 12 a count of 6 lies halfway up.
QPointF StatisticsChart::pointPosition(int x, qint64 count) const
{
    const QRectF plot = plotRect();
    const double xMax = std::max<qsizetype>(dates_.size() - 1, 1);
    const double top = double(yTop(maxCount_, showValues_));
    return { plot.left() + plot.width() * x / xMax, plot.bottom() - plot.height() * double(count) / top };
}

// Places the numbers one after another, and a number once placed is not moved again, so the order
// of the wishes decides who gets the better place. The result is computed afresh on each call from
// the current size and series.
QList<StatisticsChart::ValueLabel> StatisticsChart::valueLabels() const
{
    QList<ValueLabel> labels;
    if (!showValues_ || dates_.isEmpty())
        return labels;
    const QFontMetrics vm(chartFont(9, QFont::Bold));
    const double h = vm.height();
    const QRectF plot = plotRect();
    // The points date by date, the highest first, so that of two close lines the upper keeps
    // its number above and the lower takes the place below.
    struct Wish {
        int x;
        QPointF point;
        QString text;
        QColor color;
    };
    std::vector<Wish> wishes;
    for (int i = 0; i < series_.size(); ++i)
        for (const StatPoint& pt : series_[i].points) {
            const int x = int(dates_.indexOf(pt.date));
            wishes.push_back({ x, pointPosition(x, pt.count), QString::number(pt.count), seriesColor(i) });
        }
    // Widget y grows downwards, so the smaller y is the higher count. Equal counts keep the order
    // of their series.
    std::stable_sort(wishes.begin(), wishes.end(), [](const Wish& a, const Wish& b) {
        return a.x != b.x ? a.x < b.x : a.point.y() < b.point.y();
    });
    // A number covers neither another number nor the dot of another line, and stays right of the
    // axis labels: at the first date a number centred on its point would run into them.
    std::vector<QRectF> dots;
    // All dots are collected before the first number is placed, so that a number also avoids
    // points whose own turn comes later. The boxes match the painted radius of 4.
    for (const Wish& w : wishes)
        dots.push_back(QRectF(w.point - QPointF(4, 4), QSizeF(8, 8)));
    const double leftEdge = plot.left() + 1, rightEdge = width();
    const auto free = [&](const QRectF& r) {
        // The small tolerance keeps a place that was clamped exactly to an edge from failing
        // through rounding.
        if (r.top() < 0 || r.bottom() > plot.bottom() || r.left() < leftEdge - 1e-6 || r.right() > rightEdge + 1e-6)
            return false;
        // Each number already placed is widened by a pixel on every side, which leaves a gap
        // between neighbours.
        return std::none_of(labels.cbegin(), labels.cend(),
                   [&](const ValueLabel& l) { return l.rect.adjusted(-1, -1, 1, 1).intersects(r); })
            && std::none_of(dots.cbegin(), dots.cend(), [&](const QRectF& d) { return d.intersects(r); });
    };
    struct Place {
        QRectF rect;
        double distance;
    };
    std::vector<Place> places;
    for (const Wish& w : wishes) {
        const double width = vm.horizontalAdvance(w.text) + 2;
        // Centred over or under the point, moved right of the axis labels where it must be.
        const auto centred = [&](double top) {
            // The upper bound is raised to leftEdge where needed, as std::clamp requires the lower
            // bound not to exceed the upper.
            const double left = std::clamp(w.point.x() - width / 2, leftEdge, std::max(leftEdge, rightEdge - width));
            return QRectF(left, top, width, h);
        };
        const double above = w.point.y() - 4 - h, below = w.point.y() + 4;
        // Above, below, beside, then a line further off each way, as far as the chart reaches:
        // of the free places the nearest to the point, so a number of a crowded date stands
        // beside its point rather than far above or below it.
        places.clear();
        // Enough lines to cross the whole plot from any point: a plot 296 high with numbers 14
        // high gives 21 + 1 = 22 steps each way, or 308 pixels.
        const int reach = int(plot.height() / h) + 1;
        for (int k = 0; k <= reach; ++k) {
            places.push_back({centred(above - k * h), 0});
            places.push_back({centred(below + k * h), 0});
            for (const double top : {w.point.y() - h / 2 - k * h, w.point.y() - h / 2 + k * h}) {
                places.push_back({QRectF(w.point.x() + 6, top, width, h), 0});
                places.push_back({QRectF(w.point.x() - 6 - width, top, width, h), 0});
            }
        }
        for (Place& place : places) {
            const QPointF d = place.rect.center() - w.point;
            // Measured from the centre of the number, so its width counts. A number 20 wide and 14
            // high is 11 away when above or below, but 16 when beside the point.
            place.distance = std::hypot(d.x(), d.y());
        }
        // Above and below are equally far, so the stable sort leaves the choice to the order of
        // insertion: above before below, right before left.
        std::stable_sort(places.begin(), places.end(),
            [](const Place& a, const Place& b) { return a.distance < b.distance - 1e-6; });
        const auto found = std::find_if(places.begin(), places.end(), [&](const Place& p) { return free(p.rect); });
        // If no place is free the number still appears, over its point, and may then overlap
        // something, rather than being left out.
        labels.append({ w.text, w.color, found != places.end() ? found->rect : centred(above) });
    }
    return labels;
}

// Only the horizontal distance counts, so a tap anywhere in the column of a date hits it. With
// points at x 100 and 148, a tap at 107 selects the first, and one at 124 is 24 from both and
// selects nothing. A series without points is passed over.
std::optional<int> StatisticsChart::indexAt(const QPointF& pos) const
{
    // Each line offers its point nearest to the tap; the first line's offer that is within
    // reach decides, as the lines share their dates.
    for (const auto& s : series_) {
        double best = touchReach + 1;
        std::optional<int> bestIndex;
        for (const auto& p : s.points) {
            const int x = int(dates_.indexOf(p.date));
            const double d = std::abs(pointPosition(x, p.count).x() - pos.x());
            if (d < best) {
                best = d;
                bestIndex = x;
            }
        }
        if (bestIndex && best <= touchReach)
            return bestIndex;
    }
    return std::nullopt;
}

void StatisticsChart::mouseReleaseEvent(QMouseEvent* event)
{
    // The end of a tap or of a drag selects; nothing does while the numbers are shown.
    if (event->button() == Qt::LeftButton && !showValues_) {
        // A tap out of reach of all points yields nothing and thereby closes an open tooltip.
        selected_ = indexAt(event->position());
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

int StatisticsChart::legendWidth() const
{
    // A chart wider than the screen scrolls; its legend stays under the part first shown.
    return std::min(width(), std::max(availableWidth_ - 48, 48));
}

// Follows the same wrapping rule as paintLegend(), and the two must change together, since
// updateSize() reserves the height found here. An item is a 12 pixel square, a gap of 6 and its
// label, with 16 between items. At width 552 and items of 100, four fill 448 and the fifth,
// needing 564, starts a new row.
int StatisticsChart::legendHeight(int width) const
{
    if (series_.isEmpty())
        return 0;
    const QFontMetrics fm(chartFont(10));
    const int rowHeight = std::max(fm.height(), 12) + 4;
    int rows = 1;
    int x = 0;
    for (const auto& s : series_) {
        const int w = 12 + 6 + fm.horizontalAdvance(s.label);
        // The check for x > 0 lets an item wider than the row stay in it, instead of leaving an
        // empty row before it.
        if (x > 0 && x + 16 + w > width) {
            ++rows;
            x = 0;
        }
        x += (x > 0 ? 16 : 0) + w;
    }
    return rows * rowHeight;
}

void StatisticsChart::paintLegend(QPainter& p) const
{
    const QFont f = chartFont(10);
    const QFontMetrics fm(f);
    const int rowHeight = std::max(fm.height(), 12) + 4;
    // Items grouped into rows first, so that each row can be centred.
    QList<QList<int>> rows { {} };
    QList<int> rowWidths { 0 };
    for (int i = 0; i < series_.size(); ++i) {
        const int w = 12 + 6 + fm.horizontalAdvance(series_[i].label);
        int& rw = rowWidths.last();
        if (rw > 0 && rw + 16 + w > legendWidth()) {
            rows.append(QList<int> {});
            rowWidths.append(0);
        }
        // last() is asked again because the append above may have added a row, and `rw` would
        // still mean the previous one.
        rowWidths.last() += (rowWidths.last() > 0 ? 16 : 0) + w;
        rows.last().append(i);
    }
    p.setFont(f);
    int y = chartHeight + legendGap;
    for (int r = 0; r < rows.size(); ++r) {
        int x = (legendWidth() - rowWidths[r]) / 2;
        for (int i : rows[r]) {
            const QColor c = seriesColor(i);
            p.fillRect(QRect(x, y + (rowHeight - 12) / 2, 12, 12), c);
            x += 18;
            p.setPen(QColor(0, 0, 0, 222));
            const int w = fm.horizontalAdvance(series_[i].label);
            p.drawText(QRect(x, y, w + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, series_[i].label);
            x += w + 16;
        }
        y += rowHeight;
    }
}

// `index` must be a valid position in dates_. The box lists the month and then one line for each
// point on that date, in the order of the series.
void StatisticsChart::paintTooltip(QPainter& p, int index) const
{
    struct Line {
        QString text;
        QColor color;
        QFont font;
    };
    QList<Line> lines { { monthText(dates_[index]), QColor(0, 0, 0, 222), chartFont(11, QFont::Bold) } };
    // Larger than any coordinate in the chart, so the first point found replaces it.
    double anchorY = 1e9;
    const double anchorX = pointPosition(index, 0).x();
    for (int i = 0; i < series_.size(); ++i) {
        for (const auto& pt : series_[i].points) {
            if (dates_.indexOf(pt.date) != index)
                continue;
            anchorY = std::min(anchorY, pointPosition(index, pt.count).y());
            lines.append({ series_[i].label + QStringLiteral(": ") + QString::number(pt.count), seriesColor(i),
                chartFont(11, QFont::DemiBold) });
        }
    }
    if (lines.size() == 1)
        return;
    // The marked points share one vertical line, from the highest down to the axis.
    p.setPen(QPen(QColor(0, 0, 0, 66), 1));
    p.drawLine(QPointF(anchorX, anchorY), QPointF(anchorX, plotRect().bottom()));

    // Lines longer than the tooltip's width wrap at blanks rather than lose their number.
    const int padX = 10, padY = 6;
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    int textWidth = 0;
    for (const auto& l : lines)
        textWidth = std::max(textWidth, QFontMetrics(l.font).horizontalAdvance(l.text));
    textWidth = std::min(textWidth, tooltipMaxWidth);
    QList<int> heights;
    int textHeight = 0;
    for (const auto& l : lines) {
        // The height of 10000 only gives the wrapped text room to be measured. Width, font and
        // flags must equal those of the drawing below, or the text would break differently from
        // the space kept for it.
        heights.append(QFontMetrics(l.font).boundingRect(QRect(0, 0, textWidth, 10000), flags, l.text).height());
        textHeight += heights.last();
    }
    const int w = textWidth + 2 * padX;
    const int h = textHeight + 2 * padY;
    // Centred over the highest point, kept inside the chart.
    const double x = std::clamp(anchorX - w / 2.0, 0.0, std::max(0.0, double(width() - w)));
    const double y = std::clamp(anchorY - tooltipDistance - h, 0.0, std::max(0.0, double(chartHeight - h)));
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(x, y, w, h), 4, 4);
    double ty = y + padY;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        p.setFont(lines[k].font);
        p.setPen(lines[k].color);
        p.drawText(QRectF(x + padX, ty, textWidth, heights[k]), flags, lines[k].text);
        ty += heights[k];
    }
}

// Paints from back to front: grid, lines with their dots, numbers or tooltip, legend, focus ring.
// Later parts cover earlier ones, so the order matters.
void StatisticsChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    if (dates_.isEmpty()) {
        // An empty chart can still hold the keyboard focus, so it shows the ring as well.
        paintFocus(p);
        return;
    }
    const QRectF plot = plotRect();
    const int n = int(dates_.size());
    const qint64 step = yInterval(maxCount_);
    const qint64 top = yTop(maxCount_, showValues_);
    const int xStep = labelStep(n);

    // Grid and labels.
    QPen grid(QColor(0, 0, 0, 30), 1, Qt::DashLine);
    p.setFont(chartFont(10));
    const QFontMetrics fm(p.font());
    // The top is a multiple of the step, so the last grid line falls exactly on the upper edge of
    // the plot: for 412 the lines stand at 0, 83, 166, 249, 332 and 415.
    for (qint64 v = 0; v <= top; v += step) {
        const double y = pointPosition(0, v).y();
        p.setPen(grid);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(labelColor);
        p.drawText(QRectF(0, y - fm.height() / 2.0, plot.left() - 6, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
            QString::number(v));
    }
    for (int i = 0; i < n; i += xStep) {
        const double x = pointPosition(i, 0).x();
        p.setPen(grid);
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.setPen(labelColor);
        p.drawText(QRectF(x - 30, plot.bottom() + 6, 60, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
            monthText(dates_[i]));
    }

    // Lines, dots, numbers.
    const bool dots = n < dotLimit;
    for (int i = 0; i < series_.size(); ++i) {
        const QColor c = seriesColor(i);
        QList<QPointF> pts;
        for (const auto& pt : series_[i].points)
            pts.append(pointPosition(int(dates_.indexOf(pt.date)), pt.count));
        // The line joins the points in list order. A date that a series lacks is bridged by a
        // straight stretch between its neighbours.
        if (pts.size() > 1) {
            QPainterPath path(pts.first());
            for (qsizetype k = 1; k < pts.size(); ++k)
                path.lineTo(pts[k]);
            p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        if (dots) {
            // The white rim sets a dot off from the lines running through it.
            p.setPen(QPen(Qt::white, 1.5));
            p.setBrush(c);
            for (const QPointF& pt : pts)
                p.drawEllipse(pt, 4, 4);
        }
    }
    if (showValues_) {
        p.setFont(chartFont(9, QFont::Bold));
        // Drawn after all the series, so that no later line runs over a number.
        for (const ValueLabel& label : valueLabels()) {
            p.setPen(label.color);
            p.drawText(label.rect, Qt::AlignHCenter | Qt::AlignBottom, label.text);
        }
    }
    if (!showValues_ && selected_ && *selected_ < n)
        paintTooltip(p, *selected_);
    paintLegend(p);
    paintFocus(p);
}

void StatisticsChart::paintFocus(QPainter& p) const
{
    if (!hasFocus() || pictureMode_)
        return;
    p.setPen(QPen(AppTheme::current().primary, 2));
    p.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on the path, so moving the path in by 1 keeps the whole stroke
    // inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

} // namespace velun
