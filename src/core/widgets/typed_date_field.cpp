/*
 * Keeps a line edit and a calendar on the same day in both directions. A new selection in the
 * calendar is written into the field; typed text goes through read(), which touches no widget, and
 * take() then selects the result in the calendar. The calendar's selected date is the only stored
 * day, so the field finds out whether something is waiting to be taken by comparing its text with
 * that date. The calendar must not be null and has to stay alive while the field uses it.
 */
#include "core/widgets/typed_date_field.h"

#include "core/widgets/snack_bar_utils.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTableView>

#include <cstdlib>

namespace velun {

namespace {

// Both the writing of the day and the comparison in showsCalendarDay() use this format; if they
// differed, the field would never count as showing the calendar's day.
const QString kDayFormat = QStringLiteral("dd.MM.yyyy");

// The year of a two-digit year: the century that puts it within the limits, nearest to the
// reference; this century when none does.
int fullYear(int twoDigits, int reference, int firstYear, int lastYear)
{
    int best = 2000 + twoDigits;
    bool found = false;
    // With 85, limits 1900 to 2020 and reference 2020, only 1985 fits, as 2085 is too late.
    // Invalid limit dates give year 0, so nothing fits and the result stays 2085.
    for (int century = 1900; century <= 2100; century += 100) {
        const int year = century + twoDigits;
        if (year < firstYear || year > lastYear)
            continue;
        // The first fit must replace the starting value, which may lie outside the limits. On a
        // tie the earlier century stays: 26 with reference 1976 gives 1926, not 2026, if both are
        // allowed.
        if (!found || std::abs(year - reference) < std::abs(best - reference))
            best = year;
        found = true;
    }
    return best;
}

} // namespace

TypedDateField::TypedDateField(QCalendarWidget* calendar, QWidget* parent)
    : QLineEdit(parent)
    , calendar_(calendar)
{
    setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    setMaxLength(24);
    // The toolkit's box reads the typed day in US order, whatever the calendar shows.
    calendar_->setDateEditEnabled(false);
    // The grid is found by the object name the toolkit gives it. If it is not found, only typing
    // on the grid is lost; the field itself still works.
    if (auto* days = calendar_->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")))
        days->installEventFilter(this);
    connect(calendar_, &QCalendarWidget::selectionChanged, this, &TypedDateField::showCalendarDay);
    // Leaving the field with a readable day takes it; what is not readable waits for the
    // confirmation, which says what is wrong.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (!showsCalendarDay() && read(text(), calendar_->selectedDate(), calendar_->minimumDate(),
                                        calendar_->maximumDate()).date.isValid())
            take();
    });
    showCalendarDay();
}

TypedDateField::Reading TypedDateField::read(const QString& text, const QDate& reference, const QDate& first,
                                             const QDate& last)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return { {}, QStringLiteral("Bitte ein Datum als TT.MM.JJJJ eingeben.") };
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{1,2})[./\\- ]+(\\d{1,2})(?:[./\\- ]+(\\d{4}|\\d{2}))?[./\\- ]*$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4}|\\d{2})?$"));
    // Day and month stay 0 when no pattern matches, which makes the date below invalid, so
    // unreadable text and a day like 31.02. end in the same message.
    int day = 0, month = 0, year = reference.year();
    QString yearText;
    // The patterns exclude each other by their start: "2026-11-03" has four digits before its
    // first separator and falls through to the ISO form, and "031126" has no separator and is
    // split into 03, 11 and 26.
    if (const auto german = separated.match(typed); german.hasMatch()) {
        day = german.captured(1).toInt();
        month = german.captured(2).toInt();
        yearText = german.captured(3);
    } else if (const auto isoDate = iso.match(typed); isoDate.hasMatch()) {
        yearText = isoDate.captured(1);
        month = isoDate.captured(2).toInt();
        day = isoDate.captured(3).toInt();
    } else if (const auto numbers = digits.match(typed); numbers.hasMatch()) {
        day = numbers.captured(1).toInt();
        month = numbers.captured(2).toInt();
        yearText = numbers.captured(3);
    }
    if (yearText.size() == 4)
        year = yearText.toInt();
    else if (yearText.size() == 2)
        year = fullYear(yearText.toInt(), reference.year(), first.year(), last.year());
    const QDate date(year, month, day);
    if (!date.isValid()) {
        return { {}, QStringLiteral("„%1“ ist kein gültiges Datum. Bitte als TT.MM.JJJJ eingeben.").arg(typed) };
    }
    // Both limits are inclusive, and an invalid limit does not restrict its side.
    if ((first.isValid() && date < first) || (last.isValid() && date > last)) {
        return { {}, QStringLiteral("Der %1 liegt außerhalb des wählbaren Zeitraums (%2 bis %3).")
                         .arg(date.toString(kDayFormat), first.toString(kDayFormat), last.toString(kDayFormat)) };
    }
    return { date, {} };
}

bool TypedDateField::showsCalendarDay() const
{
    // Compares text, not dates: "3.11.2026" does not count as showing 03.11.2026, so take() still
    // reads it and rewrites it in full.
    return text() == calendar_->selectedDate().toString(kDayFormat);
}

bool TypedDateField::take()
{
    if (showsCalendarDay())
        return true;
    const Reading reading
        = read(text(), calendar_->selectedDate(), calendar_->minimumDate(), calendar_->maximumDate());
    if (!reading.date.isValid()) {
        SnackBarUtils::showWarningSnackBar(this, reading.problem);
        // The calendar keeps its day; the rejected text is selected so that the next key replaces
        // it.
        setFocus(Qt::OtherFocusReason);
        selectAll();
        return false;
    }
    calendar_->setSelectedDate(reading.date);
    // Selecting the day that is already selected emits no signal, so without this call "3.11.26"
    // would stay as typed.
    showCalendarDay();
    return true;
}

void TypedDateField::showCalendarDay()
{
    setText(calendar_->selectedDate().toString(kDayFormat));
}

bool TypedDateField::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Digits from the number pad carry the keypad modifier, and some keyboard layouts need
        // Shift for digits. Other modifiers leave the key to the grid.
        const auto mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (mods == Qt::NoModifier && key->text().size() == 1 && key->text().front().isDigit()) {
            setFocus(Qt::OtherFocusReason);
            // The digit replaces the whole shown day and becomes the first character of a new one.
            // Returning true keeps the key from the grid.
            setText(key->text());
            return true;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

} // namespace velun
