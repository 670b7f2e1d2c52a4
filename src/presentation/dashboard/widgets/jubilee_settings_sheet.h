#pragma once

#include "core/widgets/bottom_sheet.h"
#include "presentation/dashboard/widgets/congrats_period.h"

#include <QColor>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velun {

class ProviderContainer;

// "Jubilare Einstellungen": the period of the jubilee list and the two stored jubilee options
// (one additional year, every year from a given one). The period lasts for the run; the two
// years are written to the settings and count everywhere jubilees are computed.
class JubileeSettingsSheet : public BottomSheet {
    Q_OBJECT
public:
    JubileeSettingsSheet(ProviderContainer& container, const QColor& color, QWidget* parent);

    QDate fromDate() const { return period_->from(); }
    QDate toDate() const { return period_->to(); }
    std::optional<int> customYear() const { return customYear_; }
    std::optional<int> showAllFromYear() const { return showAllFromYear_; }
    bool yearsLoaded() const { return loaded_; }

    // The chips of the previous, the current and the next year.
    QList<QPushButton*> yearChips() const { return chips_; }
    // The chip whose year the period is exactly; none otherwise.
    QPushButton* highlightedChip() const;
    QPushButton* fromButton() const { return period_->fromButton(); }
    QPushButton* toButton() const { return period_->toButton(); }
    QLineEdit* customYearField() const { return customField_; }
    QLineEdit* showAllField() const { return showAllField_; }
    QLabel* customYearNote() const { return customNote_; }
    QLabel* showAllNote() const { return showAllNote_; }
    QPushButton* applyButton() const { return apply_; }

    void pickedDate(bool isFrom, const QDate& date) { period_->pickedDate(isFrom, date); }

private:
    void setQuickRange(int year);
    void apply();
    void updateFields();

    ProviderContainer& container_;
    QColor color_;
    std::optional<int> customYear_;
    std::optional<int> showAllFromYear_;
    bool loaded_ = false;
    QList<QPushButton*> chips_;
    CongratsPeriod* period_;
    QLineEdit* customField_ = nullptr;
    QLineEdit* showAllField_ = nullptr;
    QLabel* customNote_ = nullptr;
    QLabel* showAllNote_ = nullptr;
    QPushButton* apply_;
};

} // namespace velun
