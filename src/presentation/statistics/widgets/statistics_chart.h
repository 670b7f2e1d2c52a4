#pragma once

#include "domain/models/stat_series.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QWidget>

#include <optional>

namespace velun {

// The statistics line chart with its legend below, painted on white: one line per series
// over the distinct dates (spread evenly), the left and bottom labels, dashed grid lines,
// the numbers at the points or the tooltip of the date chosen by a tap. The widget is as
// large as its content, so a picture of it is the picture the PDF prints. The keyboard stops
// on it, and assistive tools read it as a chart whose description tells each line's first and
// last count and the change between them.
class StatisticsChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int chartHeight = 340;
    static constexpr int legendGap = 8;
    static constexpr int dotLimit = 25; // dots only below this many dates

    explicit StatisticsChart(QWidget* parent = nullptr);

    // The colour of the series at `index`, from the eight-colour palette.
    static QColor seriesColor(int index);
    // The axes' steps: the y interval for the largest count, the axis top (one interval more
    // while the numbers are shown) and every how many dates a label stands.
    static qint64 yInterval(qint64 maxCount);
    static qint64 yTop(qint64 maxCount, bool showValues);
    static int labelStep(int dateCount);

    void setSeries(const QList<StatSeries>& series);
    const QList<StatSeries>& series() const { return series_; }
    // The distinct dates of all points, ascending.
    const QList<QDateTime>& dates() const { return dates_; }

    // The width the chart may take: it is that less 48, but at least 48 per date plus 48.
    void setAvailableWidth(int width);

    bool showValues() const { return showValues_; }
    void setShowValues(bool on);
    std::optional<int> selectedIndex() const { return selected_; }
    void clearSelection();

    // What a tap at `pos` selects: the date of the nearest point within reach, else nothing.
    std::optional<int> indexAt(const QPointF& pos) const;
    // The point of date index `x` at `count`, in widget coordinates.
    QPointF pointPosition(int x, qint64 count) const;

    // The numbers shown at the points, with the colour of their line and where they stand: above
    // the point, or where that would cover another number (lines close together), the nearest
    // free place below, beside or further off; never over the axis labels.
    struct ValueLabel {
        QString text;
        QColor color;
        QRectF rect;
    };
    QList<ValueLabel> valueLabels() const;

    QSize sizeHint() const override;

    // The lines in words: the dates covered, then per line its first and last count and the
    // change ("Gesamt: von 400 am 15.01.2024 auf 412 am 15.03.2025, plus 12").
    QString spokenDescription() const;
    // While a picture is taken for a document, the keyboard's ring is left out.
    void setPictureMode(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF plotRect() const;
    int leftLabelWidth() const;
    int legendWidth() const;
    int legendHeight(int width) const;
    void updateSize();
    void paintTooltip(QPainter& p, int index) const;
    void paintLegend(QPainter& p) const;
    void paintFocus(QPainter& p) const;

    QList<StatSeries> series_;
    QList<QDateTime> dates_;
    qint64 maxCount_ = 0;
    int availableWidth_ = 600;
    bool showValues_ = false;
    std::optional<int> selected_;
    bool pictureMode_ = false;
};

} // namespace velun
