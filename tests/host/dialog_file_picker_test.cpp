#include "plugins/dialog_file_picker.h"
#include "screen_harness.h"
#include "test_support.h"

#include <QDialog>
#include <QFileDialog>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace velun;
using namespace velun::test;

// A file dialog opens only once the caller is back in the event loop: a button's accessible
// action that asks for a file answers its assistive tool at once, not when the dialog closes.
TEST(DialogFilePicker, OpensItsDialogsFromTheEventLoop)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenster"));
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    DialogFilePicker picker;
    const std::vector<std::pair<const char*, std::function<QFuture<bool>()>>> dialogs = {
        { "Öffnen", [&] { return picker.pickFile({}).then([](const std::optional<PickedFile>& f) { return f.has_value(); }); } },
        { "Speichern", [&] {
             SaveFileOptions options;
             options.fileName = QStringLiteral("liste.pdf");
             return picker.saveFile(options).then([](const std::optional<QString>& f) { return f.has_value(); });
         } },
    };
    for (const auto& [what, open] : dialogs) {
        bool calling = true;
        bool answeredInCall = false;
        keepAnswering([] { return shownTopLevel<QFileDialog>(); },
            [&](QWidget* dialog) {
                answeredInCall = answeredInCall || calling;
                static_cast<QFileDialog*>(dialog)->reject();
            },
            QString::fromUtf8(what));
        QFuture<bool> chosen = open();
        calling = false;
        EXPECT_FALSE(answeredInCall) << what;
        ASSERT_TRUE(processEventsUntil([&] { return chosen.isFinished(); })) << what;
        EXPECT_FALSE(chosen.result()) << what;
        processEventsUntil([] { return shownTopLevel<QFileDialog>() == nullptr; });
    }
}

// The dialog that asks for a file may close while the save dialog is open (its screen closed
// it, or the user did): the save dialog belongs to the main window, is answered and goes, and
// nothing is destroyed twice.
TEST(DialogFilePicker, TheAskingDialogClosesWhileTheSaveDialogIsOpen)
{
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    DialogFilePicker picker;
    for (int round = 0; round < 25; ++round) {
        auto* asking = new QDialog(&window);
        asking->setWindowTitle(QStringLiteral("Export-Optionen"));
        asking->setAttribute(Qt::WA_DeleteOnClose);
        asking->open();
        asking->activateWindow();
        processEventsUntil([&] { return QApplication::activeWindow() == asking; }, 2000);
        QPointer<QDialog> open = asking;
        QWidget* parent = nullptr;
        keepAnswering([] { return shownTopLevel<QFileDialog>(); },
            [&](QWidget* dialog) {
                if (open) {
                    parent = dialog->parentWidget();
                    open->close();
                } else {
                    QTest::keyClick(dialog, Qt::Key_Escape);
                }
            },
            QStringLiteral("Speichern"));
        SaveFileOptions options;
        options.fileName = QStringLiteral("liste.pdf");
        QFuture<std::optional<QString>> chosen = picker.saveFile(options);
        ASSERT_TRUE(processEventsUntil([&] { return chosen.isFinished(); })) << round;
        EXPECT_FALSE(chosen.result().has_value()) << round;
        EXPECT_EQ(parent, &window) << round;
        EXPECT_TRUE(open.isNull()) << round;
        processEventsUntil([] { return shownTopLevel<QFileDialog>() == nullptr; });
    }
}

// The picture dialog offers what the installed readers decode, WebP among them.
TEST(DialogFilePicker, OffersThePicturesTheReadersDecode)
{
    DialogFilePicker picker;
    QStringList filters;
    keepAnswering([] { return shownTopLevel<QFileDialog>(); },
        [&](QWidget* dialog) {
            filters = static_cast<QFileDialog*>(dialog)->nameFilters();
            static_cast<QFileDialog*>(dialog)->reject();
        },
        QStringLiteral("Bild"));
    PickFileOptions options;
    options.type = PickFileType::Image;
    QFuture<std::optional<PickedFile>> chosen = picker.pickFile(options);
    ASSERT_TRUE(processEventsUntil([&] { return chosen.isFinished(); }));
    processEventsUntil([] { return shownTopLevel<QFileDialog>() == nullptr; });
    EXPECT_EQ(filters, QStringList {QStringLiteral("Bilder (*.png *.jpg *.jpeg *.gif *.bmp *.webp)")});
}
