#pragma once

#include "core/widgets/bottom_sheet.h"
#include "presentation/dashboard/widgets/congrats_period.h"

class QPushButton;

namespace velun {

class ProviderContainer;

// The period of the birthday overview: three quick ranges, two days, "Anwenden" hands the
// period to the overview; "Abbrechen" leaves it as it was.
class BirthdaySettingsSheet : public BottomSheet {
    Q_OBJECT
public:
    BirthdaySettingsSheet(ProviderContainer& container, QWidget* parent);

    QDate fromDate() const { return period_->from(); }
    QDate toDate() const { return period_->to(); }
    // "Dieser Monat", "Nächste 3 Monate", "Dieses Jahr".
    QPushButton* chip(const QString& label) const;
    QPushButton* fromButton() const { return period_->fromButton(); }
    QPushButton* toButton() const { return period_->toButton(); }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* cancelButton() const { return cancel_; }

    // A day as the date picker hands it over.
    void pickedDate(bool isFrom, const QDate& date) { period_->pickedDate(isFrom, date); }

private:
    void setMonths(int months);
    void setThisYear();
    // The chip whose period the sheet shows reads as chosen.
    void markChips();
    void apply();

    ProviderContainer& container_;
    QList<QPushButton*> chips_;
    CongratsPeriod* period_;
    QPushButton* apply_;
    QPushButton* cancel_;
};

} // namespace velun
