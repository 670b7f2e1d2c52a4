/*
 * Runs the screens for received review files against a harness store and checks what the user sees
 * as well as what is stored. Review bytes come from the service's own export. They reach the store
 * either through the screen's import, by way of the registered file picker, or directly through
 * parseReviewJson and upsertReceived. The tests then compare messages, tabs and labels with the
 * rows read back and with the files written on forwarding. The picker is looked up in a shared
 * registry, so it has to be set, with its answer ready, before the action that asks for a file.
 */
#include "core/platform/plugin_registry.h"
#include "core/widgets/confirm_dialog.h"
#include "domain/providers/ehrenamt_providers.h"
#include "domain/services/ehrenamt_review_service.h"
#include "presentation/ehrenamt/ehrenamt_received_screen.h"
#include "presentation/ehrenamt/widgets/choice_sheet.h"
#include "presentation/ehrenamt/widgets/clickable_frame.h"
#include "presentation/ehrenamt/widgets/signature_preview.h"
#include "fake_platform.h"
#include "plugins/dialog_file_picker.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace velun;
using test::ScreenHarness;

namespace {

// Resolves the service from the container that the screens are also built with, so a row written
// here shows up in them, and their changes can be read back here.
std::shared_ptr<EhrenamtReviewService> review(ScreenHarness& h)
{
    return h.container().read(ehrenamtReviewServiceProvider);
}

// Builds an application for 2025 with one day in each category. Without `checked` the file is
// still open and imports as "eingegangen"; with it, it counts as counter-signed and imports as
// "geprueft".
QByteArray reviewFile(ScreenHarness& h, const QString& first, const QString& last, int month,
                      const std::optional<QString>& checked = std::nullopt)
{
    EhrenamtDocumentData d;
    d.year = 2025;
    d.month = month;
    // The second reason is three blanks on purpose: CounterSignAndForward expects it to come out
    // untrimmed.
    d.daysJson = QStringLiteral(R"([{"day":2,"category":"le4","reason":"Sitzung","marker":false},)"
                                R"({"day":5,"category":"gt4","reason":"   ","marker":true}])");
    // Signature and time of the check go together: either both are set or both are absent.
    return review(h)->buildReviewJsonBytes(d, QStringLiteral("Kassierer"), QStringLiteral("OG Nord"), first, last,
        QStringLiteral("OG Nord"), QStringLiteral("c2ln"), checked, checked ? std::optional(QDateTime::currentDateTime()) : std::nullopt);
}

QString text(QWidget* root, const QString& name)
{
    auto* l = root ? root->findChild<QLabel*>(name) : nullptr;
    return l ? l->text() : QStringLiteral("<none>");
}

} // namespace

// One screen goes through its whole life: empty, two rejected files, two persons, a replacement
// first refused and then accepted, and a deletion. Each step builds on the rows left by the one
// before.
TEST(EhrenamtReceivedScreen, ImportReplaceDelete)
{
    ScreenHarness h("received-import");
    auto picker = std::make_shared<test::FakeFilePicker>();
    PluginRegistry::instance().set<FilePicker>(picker);
    auto* screen = h.push(new EhrenamtReceivedScreen(h.container()));
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->stateName() == "empty"; }));

    // Well-formed JSON that has a version but none of the application's data, so the refusal comes
    // from the content and not from the syntax.
    picker->pickAnswers = {PickedFile {"x.json", "", QByteArray("{\"version\":\"1\"}")}};
    screen->importFile();
    EXPECT_TRUE(h.waitForMessage("Keine gültige „Zur Prüfung\"-Datei."));

    // The bytes 0xFF and 0xFE cannot occur in UTF-8. The explicit length of 4 counts them and the
    // two braces.
    picker->pickAnswers = {PickedFile {"x.json", "", QByteArray("\xFF\xFE{}", 4)}}; // not UTF-8: silent
    screen->importFile();
    ScreenHarness::settle();

    picker->pickAnswers = {PickedFile {"a.ehrenamt.json", "", reviewFile(h, "Vada", "Radozo", 3)}};
    screen->importFile();
    EXPECT_TRUE(h.waitForMessage("Antrag importiert: Radozo, Vada"));
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->stateName() == "tabs"; }));
    // With an empty first name the title keeps its separator: "Ärger" + ", " + "" gives "Ärger, ",
    // trailing blank included.
    picker->pickAnswers = {PickedFile {"b.ehrenamt.json", "", reviewFile(h, "", "Ärger", 4)}};
    screen->importFile();
    EXPECT_TRUE(h.waitForMessage("Antrag importiert: Ärger, "));
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->tabs()->count() == 2; }));
    // Radozo stands before Ärger, which fits both the order of import and plain code point order
    // (R is U+0052, Ä is U+00C4). A German collation would put Ärger first and shift the indexes
    // used below.
    EXPECT_EQ(screen->tabs()->tabText(0), "Radozo, Vada");
    EXPECT_EQ(screen->tabs()->tabText(1), "Ärger, ");
    EXPECT_FALSE(screen->tabs()->tabIcon(0).isNull()); // not yet counter-signed
    // Importing a second person leaves the selected tab as it was.
    EXPECT_EQ(screen->tabs()->currentIndex(), 0);

    // Again for the same person and month: asked first; "Abbrechen" keeps the row.
    picker->pickAnswers = {PickedFile {"c.ehrenamt.json", "", reviewFile(h, "Vada", "Radozo", 3, QStringLiteral("Y2hr"))}};
    screen->importFile();
    auto* ask = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->findChild<QLabel*>("text")->text(),
              "Radozo, Vada – März 2025 ist bereits vorhanden. Durch den Import ersetzen?");
    QTest::mouseClick(ask->noButton(), Qt::LeftButton);
    ScreenHarness::settle();
    // The offered file carries a check signature and the stored row does not, so the status tells
    // which of the two is in the store: still "eingegangen" after the refusal, "geprueft" once the
    // replacement is accepted.
    EXPECT_EQ(test::await(review(h)->findReceived("Radozo", "Vada", 2025, 3))->status, "eingegangen");
    picker->pickAnswers = {PickedFile {"c.ehrenamt.json", "", reviewFile(h, "Vada", "Radozo", 3, QStringLiteral("Y2hr"))}};
    screen->importFile();
    QTest::mouseClick(ScreenHarness::waitForDialog<ConfirmDialog>()->yesButton(), Qt::LeftButton);
    EXPECT_TRUE(h.waitForMessage("Antrag importiert: Radozo, Vada"));
    EXPECT_EQ(test::await(review(h)->findReceived("Radozo", "Vada", 2025, 3))->status, "geprueft");
    // The icon marks a person with an application still open. March was Radozo's only one, so its
    // replacement by a signed file clears the icon.
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->tabs()->tabIcon(0).isNull(); }));

    // The card's object name contains the row id, so the row is looked up first.
    const auto other = test::await(review(h)->findReceived("Ärger", "", 2025, 4));
    ASSERT_TRUE(other);
    screen->tabs()->setCurrentIndex(1);
    QWidget* card = screen->tabs()->currentWidget()->findChild<QWidget*>(QStringLiteral("received-%1").arg(other->id));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card, "subtitle"), "2 Tage · noch nicht geprüft");
    QTest::mouseClick(card->findChild<QToolButton*>("delete"), Qt::LeftButton);
    auto* confirm = ScreenHarness::waitForDialog<ConfirmDialog>();
    // Two blanks before the dash are correct: one ends the title "Ärger, " with its empty first
    // name, the other belongs to " – ".
    EXPECT_EQ(confirm->findChild<QLabel*>("text")->text(), "„Ärger,  – April 2025\" wirklich löschen?");
    QTest::mouseClick(confirm->yesButton(), Qt::LeftButton);
    EXPECT_TRUE(h.waitForMessage("Antrag gelöscht"));
    // April was the only row of this person, so the tab goes with it.
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->tabs()->count() == 1; }));
    // The registry is not part of the harness, so the fake picker is removed by hand.
    PluginRegistry::instance().clear();
}

// Follows one application from open to counter-signed and on to the forwarded files. The row goes
// straight into the store, since the import itself is not the subject here.
TEST(EhrenamtReceivedScreen, CounterSignAndForward)
{
    ScreenHarness h("received-sign");
    auto picker = std::make_shared<test::FakeFilePicker>();
    PluginRegistry::instance().set<FilePicker>(picker);
    SettingsCompanion settings;
    // Counter-signing takes the signature from the settings, so it must be stored before "sign" is
    // pressed. The same value is expected in the row and in the forwarded file.
    settings.signatureImage = QStringLiteral("ZGVm");
    test::await(h.database()->updateSettings(settings));
    const auto parsed = EhrenamtReviewService::parseReviewJson(QString::fromUtf8(reviewFile(h, "Vada", "Radozo", 3)));
    test::await(review(h)->upsertReceived(*parsed, std::nullopt));
    // A copy from before the signing; its days are compared with those of the forwarded file at
    // the end.
    const auto row = *test::await(review(h)->findReceived("Radozo", "Vada", 2025, 3));

    auto* detail = h.push(new ReceivedDetailScreen(h.container(), row.id));
    EXPECT_TRUE(test::processEventsUntil([&] { return !detail->isLoading(); }));
    EXPECT_EQ(text(detail->content(), "status"), "offen");
    // Day 2 is "le4" and day 5 is "gt4", so 1 + 1 = 2. The marker on day 5 does not take it out of
    // the count.
    EXPECT_EQ(text(detail->content(), "totals"), "Gesamt: 2 Tage (≤4 Std: 1 · >4 Std: 1)");
    QStringList titles;
    for (QLabel* l : detail->content()->findChildren<QLabel*>("dayTitle"))
        titles << l->text();
    EXPECT_EQ(titles, (QStringList {"Sitzung", "   "})); // a reason of blanks is shown as it is

    // The "&" of "Prüfen & gegenzeichnen" shows; it is no shortcut letter.
    EXPECT_TRUE(QKeySequence::mnemonic(detail->content()->findChild<QPushButton*>("sign")->text()).isEmpty());
    QTest::mouseClick(detail->content()->findChild<QPushButton*>("sign"), Qt::LeftButton);
    auto* ask = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(ask, nullptr);
    ask->reject(); // closing the question signs nothing
    ScreenHarness::settle();
    EXPECT_EQ(test::await(review(h)->getById(row.id))->status, "eingegangen");
    QTest::mouseClick(detail->content()->findChild<QPushButton*>("sign"), Qt::LeftButton);
    QTest::mouseClick(ScreenHarness::waitForDialog<ConfirmDialog>()->yesButton(), Qt::LeftButton);
    EXPECT_TRUE(h.waitForMessage("Gegengezeichnet"));
    // The label is looked up through content() on every poll, so the check also holds if the
    // screen rebuilds its content after signing.
    EXPECT_TRUE(test::processEventsUntil([&] { return text(detail->content(), "status") == "geprüft"; }));
    const auto signedRow = *test::await(review(h)->getById(row.id));
    EXPECT_EQ(signedRow.checkedSignature, QStringLiteral("ZGVm"));
    EXPECT_EQ(text(detail->content(), "checkedHeading"),
              "Gegengezeichnet (OG-Vorsitzender) · " + QDate::currentDate().toString("dd.MM.yyyy"));
    EXPECT_NE(detail->content()->findChild<QPushButton*>("forwardButton"), nullptr);
    EXPECT_EQ(test::await(review(h)->unverifiedCount()), 0);

    // A fresh directory makes the file's existence proof that this forward wrote it.
    const QString target = test::freshDir("received-forward") + "/out.ehrenamt.json";
    picker->saveAnswers = {target};
    QTest::mouseClick(detail->forwardAction(), Qt::LeftButton);
    auto* sheet = ScreenHarness::waitForDialog<ChoiceSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->row(2), nullptr);
    // Row 2 writes the review file alone; row 3, used further down, writes both files.
    static_cast<ClickableFrame*>(sheet->row(2))->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return QFile::exists(target); }));
    ASSERT_EQ(picker->saveRequests.size(), 1);
    // The umlaut is spelled out for the file name: "März" becomes "Maerz".
    EXPECT_EQ(picker->saveRequests.first().fileName, "Radozo_Vada_Maerz_2025.ehrenamt.json");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto forwarded = EhrenamtReviewService::parseReviewJson(QString::fromUtf8(file.readAll()));
    ASSERT_TRUE(forwarded);
    EXPECT_EQ(forwarded->checkedSignature, QStringLiteral("ZGVm"));
    EXPECT_EQ(forwarded->applicantSignature, QStringLiteral("c2ln"));
    EXPECT_EQ(forwarded->exportedBy, QStringLiteral("OG Nord"));
    EXPECT_EQ(forwarded->daysJson, row.daysJson);

    // "Beides": the counter-signed form first, then the review file.
    const QString pdfTarget = test::freshDir("received-forward-both") + "/out.pdf";
    const QString jsonTarget = test::freshDir("received-forward-both-json") + "/out.ehrenamt.json";
    // The answers are in the order of the save requests, form first.
    picker->saveAnswers = {pdfTarget, jsonTarget};
    QTest::mouseClick(detail->forwardAction(), Qt::LeftButton);
    sheet = ScreenHarness::waitForDialog<ChoiceSheet>();
    ASSERT_NE(sheet, nullptr);
    static_cast<ClickableFrame*>(sheet->row(3))->click();
    // Waiting for the review file is enough, because it is written last; the form must exist by
    // then.
    EXPECT_TRUE(test::processEventsUntil([&] { return QFile::exists(jsonTarget); }, 30000));
    // One request from the first forward plus two from this one. Index 1 is therefore the form.
    ASSERT_EQ(picker->saveRequests.size(), 3);
    EXPECT_EQ(picker->saveRequests[1].fileName, "Radozo_Vada_Maerz_2025.pdf");
    QFile pdf(pdfTarget);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    PluginRegistry::instance().clear();
}

namespace {

// Chooses `path` in the next file dialog that opens, as the user would: types the whole path
// into its file name field and presses Return, until the dialog has taken it.
void chooseInFileDialog(const QString& path)
{
    // Only arranges the answer, so it has to be called before the click that opens the dialog.
    test::keepAnswering([] { return test::shownTopLevel<QFileDialog>(); },
        [path](QWidget* dialog) {
            // This is the object name inside Qt's own file dialog; a native dialog has no such
            // child.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // A failed assertion leaves only this lambda, not the test that called the helper.
            ASSERT_NE(name, nullptr);
            name->setFocus();
            // Selects what is already there, so that a repeated attempt replaces the path instead
            // of appending to it.
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, path);
            QTest::keyClick(name, Qt::Key_Return);
        },
        QStringLiteral("Datei wählen: ") + path);
}

} // namespace

// Uses the picker with a real dialog, so that the refusal of a file passes through the same path
// as a user's choice and its message reaches the screen.
TEST(EhrenamtReceivedScreen, UnreadableChoicesKeepTheirGermanReason)
{
    ScreenHarness h("received-unreadable");
    PluginRegistry::instance().set<FilePicker>(std::make_shared<DialogFilePicker>());
    auto* screen = h.push(new EhrenamtReceivedScreen(h.container()));
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->stateName() == "empty"; }));

    const QString dir = test::freshDir(QStringLiteral("received-unreadable-files"));
    const QString large = dir + QStringLiteral("/gross.ehrenamt.json");
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 314,572,800 bytes, above the 268,435,456 that make up the 256 MB named in the message.
        ASSERT_TRUE(f.resize(qint64(300) * 1024 * 1024)); // sparse: takes no room on disk
    }
    const QString fifo = dir + QStringLiteral("/rohr.ehrenamt.json");
    // Opening a pipe for reading normally blocks until a writer appears, so it has to be refused
    // before any read. Mode 0600 lets the owner read it, so permissions are not the reason for the
    // refusal.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const std::pair<QString, const char*> cases[] = {
        {large, "Fehler: Die Datei ist zu groß (mehr als 256 MB)."},
        {fifo, "Fehler: Die gewählte Datei ist keine gewöhnliche Datei und kann nicht gelesen werden."},
    };
    for (const auto& [path, message] : cases) {
        chooseInFileDialog(path);
        QTest::mouseClick(screen->importAction(), Qt::LeftButton);
        EXPECT_TRUE(h.waitForMessage(QString::fromUtf8(message))) << message;
    }
    // Neither refusal may leave a row behind.
    EXPECT_TRUE(test::await(review(h)->groupedByPerson()).isEmpty());
    EXPECT_EQ(screen->stateName(), "empty");
}

// Fifteen days with very long reasons, each of which would widen the page far beyond 900 pixels if
// its label asked for the full text width.
TEST(EhrenamtReceivedScreen, LongReasonsStayWithinANarrowWindow)
{
    ScreenHarness h("received-long-reasons", QSize(900, 600));
    QString reason;
    while (reason.size() < 230)
        reason += QStringLiteral("Vorbereitung der Betriebsversammlung mit Rücksprache beim Betriebsrat, ");
    // The phrase has 71 characters, so the loop stops at 284 and this cuts to exactly 230. The cut
    // falls after "der ", so the reason ends in a blank that the tool tip must keep.
    reason.truncate(230);
    QStringList days;
    for (int day = 1; day <= 15; ++day)
        days << QStringLiteral(R"({"day":%1,"category":"le4","reason":"%2","marker":false})").arg(day).arg(reason);
    EhrenamtDocumentData d;
    d.year = 2025;
    d.month = 3;
    d.daysJson = u'[' + days.join(u',') + u']';
    const QByteArray file = review(h)->buildReviewJsonBytes(d, QStringLiteral("Kassierer"), QStringLiteral("OG Nord"),
        QStringLiteral("Vada"), QStringLiteral("Radozo"), QStringLiteral("OG Nord"), QStringLiteral("c2ln"),
        std::nullopt, std::nullopt);
    test::await(review(h)->upsertReceived(*EhrenamtReviewService::parseReviewJson(QString::fromUtf8(file)), std::nullopt));
    const auto row = *test::await(review(h)->findReceived("Radozo", "Vada", 2025, 3));

    auto* detail = h.push(new ReceivedDetailScreen(h.container(), row.id));
    ASSERT_TRUE(test::processEventsUntil([&] { return !detail->isLoading(); }));
    ScreenHarness::settle();
    auto* scroll = detail->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    // A bar switched off by policy would be hidden as well, so the width is compared too.
    EXPECT_LE(detail->content()->width(), scroll->viewport()->width());

    auto* sign = detail->content()->findChild<QPushButton*>("sign");
    ASSERT_NE(sign, nullptr);
    const QRect onWindow(sign->mapTo(h.window(), QPoint(0, 0)), sign->size());
    EXPECT_GE(onWindow.left(), 0);
    // right() is the last column inside the rectangle, so in a window 900 wide it may be 899 at
    // most.
    EXPECT_LE(onWindow.right(), h.window()->width() - 1);
    // The whole label fits beside its icon and the button's padding.
    EXPECT_LE(sign->fontMetrics().horizontalAdvance(sign->text()) + sign->iconSize().width() + 40, sign->width());

    // Each reason is cut to one line, and its whole text stays at hand.
    const auto titles = detail->content()->findChildren<QLabel*>("dayTitle");
    ASSERT_EQ(titles.size(), 15);
    for (QLabel* title : titles) {
        EXPECT_TRUE(title->text().endsWith(u'…')) << qPrintable(title->text());
        // The shortened text, ellipsis included, must itself fit, or the label would clip it
        // again.
        EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width());
        EXPECT_EQ(title->toolTip(), reason);
        EXPECT_EQ(title->accessibleDescription(), reason);
    }
}
