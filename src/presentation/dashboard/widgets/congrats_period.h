#pragma once

#include <QDate>
#include <QObject>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace velun {

// The date box of the birthday and jubilee sheets: a label above a button with a calendar icon
// and the day.
QPushButton* congratsDateButton(const QString& label, QWidget* parent, QVBoxLayout* into);
// The first and last day the sheets' pickers offer.
inline const QDate congratsFirstDay{2000, 1, 1};
inline const QDate congratsLastDay{2100, 1, 1};
// The quick-range chips of a sheet are a set of options: assistive tools read the one whose
// period the sheet shows as chosen (`chosen` may be none, for a period of one's own).
void makeChoiceChip(QPushButton* chip);
void markChosenChip(const QList<QPushButton*>& chips, QPushButton* chosen);
// Gives the keyboard to the checked chip of `chips`, as a set of radio buttons is entered at its
// chosen one; called before the sheet shows.
void focusChosenChip(const QList<QPushButton*>& chips);
// A quick-range chip of the sheets, unmarked.
inline const QString congratsChipStyle =
    QStringLiteral("QPushButton { background-color: transparent; color: palette(button-text); border: 1px solid #BDBDBD;"
                   " border-radius: 14px; padding: 4px 12px; }"
                   "QPushButton:hover { background-color: palette(midlight); }");

// The period of a sheet: "Von" and "Bis" side by side, each opening the date picker. A day
// after "Bis" (or before "Von") takes the other day along, so the period never turns round.
class CongratsPeriod : public QObject {
    Q_OBJECT
public:
    // Lays the two boxes out in `into`, in the sheet `sheet`.
    CongratsPeriod(const QDate& from, const QDate& to, QWidget* sheet, QVBoxLayout* into);

    QDate from() const { return from_; }
    QDate to() const { return to_; }
    void set(const QDate& from, const QDate& to);
    // A day as the date picker hands it over.
    void pickedDate(bool isFrom, const QDate& date);
    QPushButton* fromButton() const { return fromButton_; }
    QPushButton* toButton() const { return toButton_; }

Q_SIGNALS:
    void changed();

private:
    void pickDate(bool isFrom);
    void update();

    QWidget* sheet_;
    QDate from_;
    QDate to_;
    QPushButton* fromButton_;
    QPushButton* toButton_;
};

} // namespace velun
