#pragma once

#include <QDateTime>
#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace velun {

class DateFormField;
class SwitchTile;

// "Eintrag hinzufügen": an earlier office for the history, or with "Als aktuelles Amt
// übernehmen" a new current office. It only collects the entry; its opener writes it and
// closes it once that succeeded.
class PositionHistoryEntryDialog : public QDialog {
    Q_OBJECT
public:
    struct Entry {
        bool takeOver = false;
        QString position;
        QDateTime start;
        std::optional<QDateTime> end;
        QString notes;
    };

    explicit PositionHistoryEntryDialog(QWidget* parent);

    Entry entry() const;
    SwitchTile* takeOverSwitch() const { return switch_; }
    QLineEdit* positionField() const { return position_; }
    DateFormField* startField() const { return start_; }
    QPushButton* endButton() const { return endButton_; }
    QToolButton* clearEndButton() const { return clearEnd_; }
    QPlainTextEdit* notesField() const { return notes_; }
    QPushButton* submitButton() const { return submit_; }
    void setEndDate(const std::optional<QDateTime>& end);

Q_SIGNALS:
    void submitted();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateMode();
    void submit();

    SwitchTile* switch_;
    QLineEdit* position_;
    DateFormField* start_;
    QWidget* endRow_;
    QPushButton* endButton_;
    QToolButton* clearEnd_;
    QLabel* notesLabel_;
    QPlainTextEdit* notes_;
    QPushButton* submit_;
    QLabel* heading_;
    std::optional<QDateTime> end_;
};

} // namespace velun
