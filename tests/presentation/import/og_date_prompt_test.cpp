/*
 * Checks the dialog that asks for group name and data date when a file name does not give them.
 * promptOgAndDate returns a future at once and the dialog answers it later: with a value on
 * accept, with nothing on cancel. The tests type and click in the dialog, then await the future
 * and compare its result. An untouched date carries the time at which the dialog opened, a picked
 * one midnight.
 */
#include "core/widgets/date_form_field.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/text_form_field.h"
#include "presentation/import/og_date_prompt.h"
#include "presentation/import/og_date_prompt_dialog.h"
#include "screen_harness.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace velun;
using test::ScreenHarness;

namespace {

// Opens the prompt over a visible screen and keeps the future next to the dialog that will answer
// it. The screen is declared first, so it is destroyed last and outlives the future. The dialog
// stays null if none appears; ASSERT_NE cannot stand in a constructor, so that check belongs in
// the test.
struct Prompt {
    QWidget screen;
    QDateTime before;
    QFuture<std::optional<OgDatePromptResult>> answer;
    OgDatePromptDialog* dialog = nullptr;
    Prompt()
    {
        screen.resize(900, 700);
        screen.show();
        // Taken before the call, so the moment of opening cannot lie earlier.
        before = QDateTime::currentDateTime();
        answer = promptOgAndDate(&screen);
        dialog = ScreenHarness::waitForDialog<OgDatePromptDialog>();
    }
};

} // namespace

TEST(OgDatePrompt, ShowsItsTextsAndReturnsTheTrimmedNameWithTheMomentItOpened)
{
    Prompt p;
    ASSERT_NE(p.dialog, nullptr);
    // The dialog is already open here, which makes this the upper bound for its date.
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_EQ(p.dialog->windowTitle(), "OG-Name & Datum");
    EXPECT_EQ(p.dialog->findChild<QLabel*>("explanation")->text(),
              "Der Dateiname passt nicht zum erwarteten Muster – bitte OG-Name und Datenstand angeben.");
    EXPECT_EQ(p.dialog->ogNameField()->label()->text(), "OG-Name *");
    EXPECT_EQ(p.dialog->ogNameField()->lineEdit()->placeholderText(), "z.B. Düsseldorf");
    EXPECT_TRUE(p.dialog->ogNameField()->lineEdit()->text().isEmpty());
    EXPECT_EQ(p.dialog->dateField()->label()->text(), "Datenstand *");
    EXPECT_EQ(p.dialog->dateField()->displayText(), QDate::currentDate().toString("dd.MM.yyyy"));
    EXPECT_EQ(p.dialog->cancelButton()->text(), "Abbrechen");
    EXPECT_EQ(p.dialog->acceptButton()->text(), "Übernehmen");
    // The focus arrives with later events, so it is waited for, up to 2000 ms.
    EXPECT_TRUE(test::processEventsUntil([&] { return p.dialog->ogNameField()->lineEdit()->hasFocus(); }, 2000));

    // Blanks alone are no name; the form is checked only on "Übernehmen".
    QTest::keyClicks(p.dialog->ogNameField()->lineEdit(), "   ");
    EXPECT_TRUE(p.dialog->ogNameField()->errorText().isEmpty());
    QTest::mouseClick(p.dialog->acceptButton(), Qt::LeftButton);
    // The error appears only now, although the blanks were there before. The dialog stays open and
    // the future unanswered, so the user can correct the name.
    EXPECT_EQ(p.dialog->ogNameField()->errorText(), "Bitte OG-Namen eingeben");
    EXPECT_TRUE(p.dialog->isVisible());
    EXPECT_FALSE(p.answer.isFinished());

    // Inserted behind the three blanks, the field now holds "   OG Köln  ", so both ends have to
    // be trimmed.
    p.dialog->ogNameField()->lineEdit()->insert("OG Köln  ");
    QTest::mouseClick(p.dialog->acceptButton(), Qt::LeftButton);
    const auto result = test::await(p.answer);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->ogName, "OG Köln");
    // The moment the dialog opened, with its time of day.
    EXPECT_GE(result->date, p.before.addMSecs(-1));
    EXPECT_LE(result->date, after);
}

// A name already typed must not slip through: cancel answers the future, but without a value.
TEST(OgDatePrompt, CancelGivesNothing)
{
    Prompt p;
    QTest::keyClicks(p.dialog->ogNameField()->lineEdit(), "Bonn");
    QTest::mouseClick(p.dialog->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(test::await(p.answer).has_value());
}

// Covers the range of the calendar, a picker that is closed without a choice, and a date picked in
// full.
TEST(OgDatePrompt, PickerKeepsToItsLimitsAndGivesMidnight)
{
    Prompt p;
    QTest::mouseClick(p.dialog->dateField()->button(), Qt::LeftButton);
    auto* picker = ScreenHarness::waitForDialog<DatePickerDialog>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate::currentDate());
    EXPECT_EQ(picker->calendar()->selectedDate(), QDate::currentDate());
    // Days outside the limits cannot be chosen: the calendar holds to its ends.
    picker->calendar()->setSelectedDate(QDate(1999, 12, 31));
    // One day before the lower limit ends up on the limit itself, and tomorrow ends up on today.
    EXPECT_EQ(picker->selectedDate(), QDate(2000, 1, 1));
    picker->calendar()->setSelectedDate(QDate::currentDate().addDays(1));
    EXPECT_EQ(picker->selectedDate(), QDate::currentDate());

    // Closing the picker keeps the date.
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    ScreenHarness::settle();
    // The time of opening is still there, so closing the picker did not write a date back.
    EXPECT_NE(p.dialog->dateField()->dateTime().time(), QTime(0, 0)); // (fails only at midnight exactly)

    QTest::mouseClick(p.dialog->dateField()->button(), Qt::LeftButton);
    // A new dialog each time; the pointer to the first picker is not used after it was closed.
    picker = ScreenHarness::waitForDialog<DatePickerDialog>();
    picker->calendar()->setSelectedDate(QDate(2024, 1, 15));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    // The date reaches the field after the picker has closed, so accepting without this wait could
    // still send the old one.
    ASSERT_TRUE(test::processEventsUntil([&] { return p.dialog->dateField()->displayText() == "15.01.2024"; }));

    QTest::keyClicks(p.dialog->ogNameField()->lineEdit(), "Nord");
    QTest::mouseClick(p.dialog->acceptButton(), Qt::LeftButton);
    const auto result = test::await(p.answer);
    ASSERT_TRUE(result.has_value());
    // The calendar knows only days, so the time of opening is replaced by 00:00.
    EXPECT_EQ(result->date, QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
}
