#pragma once

#include <QDate>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QProgressBar;
class QScrollArea;
class QToolButton;

namespace velun {

class AppBar;
class MultiSelectFilterField;
class ProviderContainer;
class StatisticsChart;

// How the membership of the active data mode developed from import to import, as a line
// chart: in total or per bucket of a dimension, over a chosen period, with the numbers at the
// points on request, saved as a one-page PDF; its menu back-fills the history from an older
// member file and deletes old statistics rows.
class StatisticsScreen : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // "statistik_og_2025-03.pdf" ("wb" in the lf mode).
    static QString pdfFileName(bool lf, QDate today);

    AppBar* appBar() const { return bar_; }
    QToolButton* valuesAction() const { return valuesAction_; }
    QToolButton* pdfAction() const { return pdfAction_; }
    QToolButton* menuAction() const { return menuAction_; }
    QToolButton* rangeButton() const { return rangeButton_; }
    QToolButton* clearRangeButton() const { return clearRange_; }
    QComboBox* dimensionField() const { return dimension_; }
    // Shown only for a dimension other than "total".
    QWidget* bucketRow() const { return bucketPages_; }
    MultiSelectFilterField* bucketField() const { return bucketField_; }
    StatisticsChart* chart() const { return chart_; }
    // The chart with its legend on white: what the PDF shows.
    QWidget* chartArea() const { return chartArea_; }
    // The centred text in place of the chart (no data, error); empty while the chart shows.
    QString messageText() const;
    bool isExporting() const { return exporting_; }

    void toggleValues();
    void exportPdf();
    void pickRange();
    void backfillFromFile();
    void deleteOldData();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isLf() const;
    QString effectiveDimension() const;
    void rebuildControls();
    void rebuildBuckets();
    void rebuildChart();
    void updateActions();
    void setExporting(bool on);

    ProviderContainer& container_;
    bool exporting_ = false;
    bool hasPoints_ = false;
    AppBar* bar_;
    QToolButton* valuesAction_;
    QStackedWidget* pdfSlot_;
    QToolButton* pdfAction_;
    QToolButton* menuAction_;
    QToolButton* rangeButton_;
    QToolButton* clearRange_;
    QComboBox* dimension_;
    QStackedWidget* bucketPages_;
    QProgressBar* bucketProgress_;
    QLabel* bucketError_;
    MultiSelectFilterField* bucketField_;
    QString bucketLabel_;
    QStackedWidget* pages_;
    QLabel* message_;
    QScrollArea* scroll_;
    QWidget* chartArea_;
    StatisticsChart* chart_;
};

} // namespace velun
