#pragma once

#include "core/widgets/bottom_sheet.h"

#include <QDate>

class QPushButton;
class QVBoxLayout;

namespace velun {

class ProviderContainer;

// The period of the birthday overview: three quick ranges, two days, "Anwenden" hands the
// period to the overview; "Abbrechen" leaves it as it was.
class BirthdaySettingsSheet : public BottomSheet {
    Q_OBJECT
public:
    BirthdaySettingsSheet(ProviderContainer& container, QWidget* parent);

    QDate fromDate() const { return from_; }
    QDate toDate() const { return to_; }
    // "Dieser Monat", "Nächste 3 Monate", "Dieses Jahr".
    QPushButton* chip(const QString& label) const;
    QPushButton* fromButton() const { return fromButton_; }
    QPushButton* toButton() const { return toButton_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* cancelButton() const { return cancel_; }

    // A day as the date picker hands it over.
    void pickedDate(bool isFrom, const QDate& date);

private:
    void setMonths(int months);
    void setThisYear();
    void pickDate(bool isFrom);
    void apply();
    void updateFields();

    ProviderContainer& container_;
    QDate from_;
    QDate to_;
    QList<QPushButton*> chips_;
    QPushButton* fromButton_;
    QPushButton* toButton_;
    QPushButton* apply_;
    QPushButton* cancel_;
};

// The date box of the two sheets: a label above a button with a calendar icon and the day.
QPushButton* congratsDateButton(const QString& label, QWidget* parent, QVBoxLayout* into);
// The first and last day the sheets' pickers offer.
inline const QDate congratsFirstDay{2000, 1, 1};
inline const QDate congratsLastDay{2100, 1, 1};

} // namespace velun
