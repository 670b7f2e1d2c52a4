// After an action on the volunteer month the keyboard is back on the row or button that started
// it, not on the back arrow, whose next Return would leave the screen.

#include "core/platform/plugin_registry.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/date_picker_dialog.h"
#include "domain/providers/ehrenamt_providers.h"
#include "domain/services/ehrenamt_service.h"
#include "fake_platform.h"
#include "presentation/ehrenamt/ehrenamt_detail_screen.h"
#include "presentation/ehrenamt/widgets/quick_entry_sheet.h"
#include "presentation/ehrenamt/widgets/signature_capture_screen.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

using namespace velun;
using test::ScreenHarness;

namespace {

// Where a key goes: the control with the keyboard in the open dialog, else in the window (the
// window manager gives the keyboard to a new dialog and back to the window beneath it).
QWidget* keyTarget(QWidget* window)
{
    QWidget* top = QApplication::activeModalWidget();
    return (top ? top : window)->focusWidget();
}

void pressToFocus(QWidget* window, Qt::Key key)
{
    QWidget* focused = keyTarget(window);
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key);
}

// The name of the control that has the keyboard of the screen's window (its focus once the
// window is active), and whether it is on the screen's content.
QString focusedName(EhrenamtDetailScreen* screen)
{
    QWidget* focused = screen->window()->focusWidget();
    if (!focused)
        return QStringLiteral("(nothing)");
    const QString name = focused->objectName().isEmpty() ? focused->accessibleName() : focused->objectName();
    return screen->content() && screen->content()->isAncestorOf(focused) ? name : QStringLiteral("outside: ") + name;
}

struct Month {
    ScreenHarness h { "focus-after-action" };
    std::shared_ptr<EhrenamtService> service = h.container().read(ehrenamtServiceProvider);
    qint64 id = test::await(service->getOrCreateForMonth(2025, 3)).id;
    EhrenamtDetailScreen* screen = nullptr;

    Month()
    {
        screen = h.push(new EhrenamtDetailScreen(h.container(), id));
        EXPECT_TRUE(test::processEventsUntil([&] { return !screen->isLoading(); }));
    }
    // Puts the keyboard on `name` and presses Return, as after Tab to it.
    void returnOn(const QString& name)
    {
        QWidget* w = screen->content()->findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        w->setFocus(Qt::TabFocusReason);
        pressToFocus(screen->window(), Qt::Key_Return);
    }
    bool focusReturnsTo(const QString& name)
    {
        return test::processEventsUntil([&] { return focusedName(screen) == name; });
    }
};

} // namespace

TEST(FocusAfterAction, SavingADayLeavesTheKeyboardOnItsRow)
{
    Month m;
    m.returnOn("day-5");
    auto* sheet = ScreenHarness::waitForDialog<QuickEntrySheet>();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->bisVierButton(), Qt::LeftButton);
    QTest::keyClicks(sheet->reasonEdit(), "Sitzung");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([] { return ScreenHarness::noDialog<QuickEntrySheet>(); }));
    ASSERT_TRUE(test::processEventsUntil([&] {
        return EhrenamtDay::decodeList(test::await(m.service->getDocumentById(m.id))->daysJson).size() == 1;
    }));
    EXPECT_TRUE(m.focusReturnsTo("day-5")) << focusedName(m.screen).toStdString();
    // The next Return opens the same day again.
    pressToFocus(m.screen->window(), Qt::Key_Return);
    auto* again = ScreenHarness::waitForDialog<QuickEntrySheet>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->reasonEdit()->toPlainText(), "Sitzung");
    again->reject();
}

TEST(FocusAfterAction, APickedTravelCostDateLeavesTheKeyboardOnItsRow)
{
    Month m;
    m.returnOn("reisekostenRow");
    auto* picker = ScreenHarness::waitForDialog<DatePickerDialog>();
    ASSERT_NE(picker, nullptr);
    const QDate shown = picker->calendar()->selectedDate();
    picker->calendar()->findChild<QTableView*>("qt_calendar_calendarview")->setFocus();
    pressToFocus(m.h.window(), Qt::Key_Right);
    pressToFocus(m.h.window(), Qt::Key_Return);

    ASSERT_TRUE(test::processEventsUntil([] { return ScreenHarness::noDialog<DatePickerDialog>(); }));
    ASSERT_TRUE(test::processEventsUntil([&] {
        const auto record = test::await(m.service->getDocumentById(m.id));
        return record->reisekostenDate && record->reisekostenDate->date() == shown.addDays(1);
    }));
    EXPECT_TRUE(m.focusReturnsTo("reisekostenRow")) << focusedName(m.screen).toStdString();
}

TEST(FocusAfterAction, AChosenSignaturePictureLeavesTheKeyboardOnChange)
{
    auto picker = std::make_shared<test::FakeFilePicker>();
    PluginRegistry::instance().set<FilePicker>(picker);
    {
        Month m;
        const QByteArray png = QByteArray::fromBase64(test::pngBase64({ 30, 12 }).toLatin1());
        picker->pickAnswers = { PickedFile { "u.png", "", png } };
        m.returnOn("changeSignature");
        SignatureCaptureScreen* capture = nullptr;
        ASSERT_TRUE(test::processEventsUntil([&] {
            capture = qobject_cast<SignatureCaptureScreen*>(m.h.navigator()->top());
            return capture != nullptr;
        }));
        capture->tabs()->setCurrentIndex(1);
        capture->pickButton()->setFocus(Qt::TabFocusReason);
        pressToFocus(m.h.window(), Qt::Key_Return);
        ASSERT_TRUE(test::processEventsUntil([&] {
            return test::await(m.service->getDocumentById(m.id))->signatureImage == QString::fromLatin1(png.toBase64());
        }));
        EXPECT_TRUE(m.focusReturnsTo("changeSignature")) << focusedName(m.screen).toStdString();

        // "Standard" is gone once pressed: the keyboard goes on to "Ändern".
        m.returnOn("useDefaultSignature");
        auto* ask = ScreenHarness::waitForDialog<ConfirmDialog>();
        ASSERT_NE(ask, nullptr);
        ask->yesButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ask->yesButton(), Qt::Key_Space);
        ASSERT_TRUE(test::processEventsUntil([] { return ScreenHarness::noDialog<ConfirmDialog>(); }));
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return !test::await(m.service->getDocumentById(m.id))->signatureImage; }));
        EXPECT_TRUE(m.focusReturnsTo("changeSignature")) << focusedName(m.screen).toStdString();
    }
    PluginRegistry::instance().clear();
}
