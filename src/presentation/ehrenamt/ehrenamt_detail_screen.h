#pragma once

#include "data/database/tables/ehrenamt_documents_table.h"
#include "domain/models/ehrenamt_day.h"

#include <QDate>
#include <QFuture>
#include <QWidget>

#include <functional>

#include <map>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace velun {

class AppBar;
class ProviderContainer;
class SwitchTile;

// One month of the volunteer allowance: who applies for which office, the travel-cost date,
// the finished flag, the amounts, one row per calendar day and the signature. Every change
// is stored at once.
class EhrenamtDetailScreen : public QWidget {
    Q_OBJECT
public:
    EhrenamtDetailScreen(ProviderContainer& container, qint64 id, QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    const std::optional<EhrenamtDocumentData>& record() const { return record_; }
    const std::map<int, EhrenamtDay>& days() const { return days_; }
    bool completed() const { return completed_; }
    std::optional<QDate> reisekostenDate() const { return reisekostenDate_; }
    // The own signature when there is one, else the default; none when that text is empty.
    std::optional<QString> effectiveSignature() const;

    QToolButton* saveAction() const { return saveAction_; }
    QToolButton* exportAction() const { return exportAction_; }
    QPushButton* todayButton() const { return fab_; }
    // The shown content (null while loading); parts found by object name.
    QWidget* content() const { return content_; }
    QWidget* dayTile(int day) const;
    SwitchTile* completedSwitch() const { return completedSwitch_; }

    static int daysInMonth(int year, int month);

    void editDay(int day);
    void recordToday();
    void pickReisekostenDate();
    void setCompleted(bool on);
    void changeSignature();
    void useDefaultSignature();
    // The format sheet: how the month leaves the application.
    void chooseFormatAndExport();
    void sendForReview();
    // "Formblatt 13": finishes the month first, then writes the form filled in or fillable.
    void generatePdf(bool editable);
    // Writes the held state; the future ends when the cells were refreshed (or it failed).
    QFuture<void> persist();

private:
    void load();
    void rebuild();
    QWidget* buildHeaderCard(QWidget* parent);
    QWidget* buildTotalsCard(QWidget* parent);
    QWidget* buildDaysCard(QWidget* parent);
    QWidget* buildDayTile(int day, QWidget* parent);
    QWidget* buildSignatureCard(QWidget* parent);
    // Opens "Tage unvollständig" and fails when a day with content is not complete.
    bool validateComplete();
    QList<EhrenamtDay> heldDays() const;
    // Runs `onPass` when a name is held, or once the name dialog gave one (stored in the settings).
    void ensureName(std::function<void()> onPass);
    void close();

    ProviderContainer& container_;
    qint64 id_;
    bool loading_ = true;
    std::optional<EhrenamtDocumentData> record_;
    std::map<int, EhrenamtDay> days_;
    std::optional<QString> ownSignature_;
    std::optional<QDate> reisekostenDate_;
    bool completed_ = false;
    QString firstName_;
    QString lastName_;
    QString groupName_;
    QString office_;
    std::optional<QString> defaultSignature_;

    AppBar* bar_;
    QToolButton* saveAction_;
    QToolButton* exportAction_;
    QStackedWidget* pages_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    SwitchTile* completedSwitch_ = nullptr;
    QPushButton* fab_;
};

} // namespace velun
