/*
 * Tests saving bytes through a save dialog, with the Downloads folder as the way out, and opening
 * a path with an outside command. The fixture points HOME at a fresh folder, scripts the dialog's
 * answers through a fake platform and records the notices meant for the user. A save ends in one
 * of three ways: true when the bytes were written, false when the user cancelled, or an
 * ExportException with the reason. Falling back to Downloads counts as success and adds a notice,
 * provided the screen that asked still exists.
 */
#include "core/utils/file_share_utils.h"

#include "fake_platform.h"
#include "small_disk.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

#include "core/errors/app_exception.h"
#include <gtest/gtest.h>

using namespace velun;

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One call of the downloads notice: the name really written, its folder, and the clause saying why
// the file went there.
struct Notice {
    QString fileName;
    QString folder;
    QString why;
};

// A temporary HOME with a Downloads folder; the notice of the widget layer is recorded.
struct FileShareTest : ::testing::Test {
    test::FakePlatform platform;
    QString home;
    QString downloads;
    // Read when the fixture is constructed, before SetUp() replaces HOME, so TearDown() can put
    // the old value back.
    QByteArray savedHome = qgetenv("HOME");
    QList<Notice> notices;
    // Stands for the screen that asks for the save; notices depend on it still being alive.
    QObject screen;

    void SetUp() override
    {
        home = test::freshDir(QStringLiteral("share-home"));
        downloads = home + "/Downloads";
        QDir().mkpath(downloads);
        qputenv("HOME", home.toUtf8());
        // USERPROFILE is a second source for the home folder and would let a save reach a real
        // Downloads folder when HOME is empty.
        qunsetenv("USERPROFILE");
        // The callback captures this fixture, so TearDown() has to remove it before the fixture is
        // destroyed.
        FileShareUtils::setDownloadsNotice([this](QObject*, const QString& name, const QString& folder, const QString& why) {
            notices.append({name, folder, why});
        });
    }
    void TearDown() override
    {
        qputenv("HOME", savedHome);
        qunsetenv("USERPROFILE");
        FileShareUtils::setDownloadsNotice({});
    }
    bool save(const QByteArray& bytes, const QString& name, QObject* context)
    {
        // saveOrShare() answers with a future; waiting here lets the tests treat a save as a plain
        // call.
        return test::await(FileShareUtils::saveOrShare(context, bytes, name));
    }
    bool save(const QByteArray& bytes, const QString& name) { return save(bytes, name, &screen); }
    // The reason a save failed; empty when it did not fail.
    QString failure(const QByteArray& bytes, const QString& name)
    {
        try {
            // The bool is dropped, so a cancelled save gives an empty reason as well; other
            // exception types pass through and fail the test.
            save(bytes, name);
        } catch (const ExportException& e) {
            return e.message();
        }
        return {};
    }
};

} // namespace

TEST_F(FileShareTest, DialogPathGetsTheExtensionUnlessItEndsWithItExactly)
{
    const QString dir = test::freshDir("chosen");
    struct Case { QString proposed; QString typed; QString written; };
    // The extension comes from the proposed name, not from the typed one: "liste.xlsx" and a typed
    // "liste" give "liste.xlsx", while "ohne_endung" has none to add.
    const Case cases[] = {
        {"liste.xlsx", dir + "/liste", dir + "/liste.xlsx"},
        {"liste.xlsx", dir + "/LISTE.XLSX", dir + "/LISTE.XLSX.xlsx"}, // exact comparison
        {"liste.xlsx", dir + "/bericht.xlsx", dir + "/bericht.xlsx"},
        {"daten.ehrenamt.json", dir + "/mai", dir + "/mai.json"},      // after the last "."
        {"ohne_endung", dir + "/frei", dir + "/frei"},
    };
    for (const auto& c : cases) {
        platform.filePicker->saveAnswers = {c.typed};
        EXPECT_TRUE(save("PDF-1", c.proposed)) << c.typed.toStdString();
        EXPECT_EQ(readAll(c.written), "PDF-1") << c.written.toStdString();
    }
    ASSERT_EQ(platform.filePicker->saveRequests.size(), 5);
    const auto& first = platform.filePicker->saveRequests.first();
    EXPECT_EQ(first.fileName, "liste.xlsx");
    EXPECT_EQ(first.dialogTitle, "");
    EXPECT_EQ(first.allowedExtensions, QStringList{"xlsx"});
    // The last proposal has no ".", so the dialog gets no filter at all.
    EXPECT_TRUE(platform.filePicker->saveRequests.last().allowedExtensions.isEmpty());
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(FileShareTest, ReplacesAnExistingFileChosenInTheDialog)
{
    const QString path = test::freshDir("replace") + "/liste.pdf";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Longer than the new bytes on purpose: writing over it without truncating would leave "new
    // and longer content".
    f.write("old and longer content");
    f.close();
    platform.filePicker->saveAnswers = {path};
    EXPECT_TRUE(save("new", "liste.pdf"));
    EXPECT_EQ(readAll(path), "new");
}

TEST_F(FileShareTest, CancelAnswersFalseWithoutFallback)
{
    // An empty answer means the user cancelled. That is a decision and not an error, so nothing
    // may land in Downloads.
    platform.filePicker->saveAnswers = {std::nullopt};
    EXPECT_FALSE(save("x", "liste.pdf"));
    EXPECT_TRUE(QDir(downloads).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(FileShareTest, FailingDialogFallsBackToDownloadsUnderAFreeName)
{
    platform.filePicker->failSave = true;
    // With both names taken the counter has to go past 1, and the save ends at "liste_2.pdf".
    for (const char* existing : {"liste.pdf", "liste_1.pdf"}) {
        QFile f(downloads + "/" + existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(save("neu", "liste.pdf"));
    EXPECT_EQ(readAll(downloads + "/liste_2.pdf"), "neu");
    EXPECT_EQ(readAll(downloads + "/liste.pdf"), ""); // untouched
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].fileName, "liste_2.pdf");    // the name actually written
    EXPECT_EQ(notices[0].folder, downloads);
    EXPECT_EQ(notices[0].why, "sich der Speichern-Dialog nicht öffnen ließ.");

    EXPECT_TRUE(save("a", "bericht"));                // no extension: counter at the end
    EXPECT_TRUE(save("b", "bericht"));
    EXPECT_EQ(readAll(downloads + "/bericht"), "a");
    EXPECT_EQ(readAll(downloads + "/bericht_1"), "b");
    // The counter goes before the last "." only: the second save gives "v1.2_liste.tar_1.gz",
    // whatever other dots the name holds.
    EXPECT_TRUE(save("c", "v1.2_liste.tar.gz"));
    EXPECT_TRUE(save("d", "v1.2_liste.tar.gz"));
    EXPECT_EQ(readAll(downloads + "/v1.2_liste.tar_1.gz"), "d");
}

TEST_F(FileShareTest, UnwritableChosenPathFallsBackToo)
{
    // The folders "missing/folder" do not exist and are not created for the user; the write fails
    // and its cause ends up in the notice.
    platform.filePicker->saveAnswers = {test::freshDir("gone") + "/missing/folder/liste.pdf"};
    EXPECT_TRUE(save("x", "liste.pdf"));
    EXPECT_EQ(readAll(downloads + "/liste.pdf"), "x");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].why, "am gewählten Ort nicht gespeichert werden konnte: Der Ordner ist nicht (mehr) vorhanden.");
}

TEST_F(FileShareTest, FallbackUsesOnlyTheBaseNameOfTheProposal)
{
    platform.filePicker->failSave = true;
    // Joined to the folder as it stands, this name would climb out of Downloads; the fallback
    // keeps just "outside.pdf".
    EXPECT_TRUE(save("x", "../../outside.pdf"));
    EXPECT_TRUE(save("y", "/etc/passwd"));
    // Backslashes count as separators too, although Linux allows them inside a file name.
    EXPECT_TRUE(save("z", "a\\..\\win.pdf"));
    EXPECT_EQ(readAll(downloads + "/outside.pdf"), "x");
    EXPECT_EQ(readAll(downloads + "/passwd"), "y");
    EXPECT_EQ(readAll(downloads + "/win.pdf"), "z");
    EXPECT_FALSE(QFileInfo::exists(home + "/outside.pdf"));
    // ".." and "dir/" leave no usable base name, so the save is refused with a reason and no name
    // is made up.
    EXPECT_EQ(failure("w", ".."), "Der vorgeschlagene Dateiname ist ungültig.");
    EXPECT_EQ(failure("w", "dir/"), "Der vorgeschlagene Dateiname ist ungültig.");
    // The dialog is offered the reduced name as well, not the proposal with its path.
    EXPECT_EQ(platform.filePicker->saveRequests.at(0).fileName, "outside.pdf");
}

TEST_F(FileShareTest, FallbackNeedsAHomeAndAnExistingDownloadsFolder)
{
    platform.filePicker->failSave = true;
    // Nothing was saved and nobody cancelled: a failure with its reason, not a false.
    const QString noDownloads
        = "Der Speichern-Dialog ließ sich nicht öffnen, und es gibt keinen Ordner „Downloads“.";

    qunsetenv("HOME");
    EXPECT_EQ(failure("x", "liste.pdf"), noDownloads);
    // An empty HOME is treated like one that is not set.
    qputenv("HOME", "");
    EXPECT_EQ(failure("x", "liste.pdf"), noDownloads);

    const QString profile = test::freshDir("profile");
    QDir().mkpath(profile + "/Downloads");
    // HOME is still empty here, so the home folder comes from USERPROFILE.
    qputenv("USERPROFILE", profile.toUtf8());
    EXPECT_TRUE(save("p", "liste.pdf"));
    EXPECT_EQ(readAll(profile + "/Downloads/liste.pdf"), "p");

    // USERPROFILE still points to a folder with Downloads, yet the save fails: a HOME that is set
    // wins, and a missing Downloads folder is not created.
    qputenv("HOME", test::freshDir("no-downloads").toUtf8());
    EXPECT_EQ(failure("x", "liste.pdf"), noDownloads);
    EXPECT_FALSE(QFileInfo::exists(qEnvironmentVariable("HOME") + "/Downloads"));
    // The one notice belongs to the save under the profile; failed saves report by exception and
    // add none.
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(FileShareTest, AFailedWriteSaysWhyAndLeavesNoFile)
{
    test::SmallDisk disk;
    // Mounting needs rights that not every machine grants, so the test is skipped there and does
    // not fail.
    if (!disk.ready())
        GTEST_SKIP() << "no right to mount a small file system here";
    const QByteArray bytes(64 * 1024, 'p');

    // The chosen folder is full and there is no Downloads folder to fall back on.
    QDir(downloads).removeRecursively();
    platform.filePicker->saveAnswers = {disk.path() + "/liste.pdf"};
    EXPECT_EQ(failure(bytes, "liste.pdf"), "Auf dem Datenträger ist kein Platz mehr frei.");
    // A half-written file would look like a finished export, so a failed write has to clear up
    // after itself.
    EXPECT_TRUE(disk.entries().isEmpty()) << disk.entries().join(' ').toStdString(); // not even a piece

    // With a Downloads folder the file lands there, and the user is told so.
    QDir().mkpath(downloads);
    platform.filePicker->saveAnswers = {disk.path() + "/liste.pdf"};
    EXPECT_TRUE(save(bytes, "liste.pdf"));
    EXPECT_EQ(readAll(downloads + "/liste.pdf"), bytes);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].why, "am gewählten Ort nicht gespeichert werden konnte: Auf dem Datenträger ist kein Platz mehr frei.");
    EXPECT_TRUE(disk.entries().isEmpty());

    // The Downloads folder itself on the full disk.
    const QString full = disk.path() + "/home";
    // Works because the failed saves left nothing behind: there is still room for two folders, but
    // not for the 64 KiB.
    ASSERT_TRUE(QDir().mkpath(full + "/Downloads"));
    qputenv("HOME", full.toUtf8());
    platform.filePicker->failSave = true;
    EXPECT_EQ(failure(bytes, "liste.pdf"), "Auf dem Datenträger ist kein Platz mehr frei.");
    EXPECT_TRUE(QDir(full + "/Downloads").isEmpty());
    // Still the notice of the save before: this one failed in both places, so there is no new file
    // to tell about.
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(FileShareTest, CausesOfOtherWriteFailures)
{
    // Without Downloads there is no way out, so the cause of the failed write reaches the caller
    // as the exception's message.
    QDir(downloads).removeRecursively();
    const QString dir = test::freshDir("causes");
    const QByteArray bytes(64 * 1024, 'p');

    platform.filePicker->saveAnswers = {dir + "/fehlt/liste.pdf"};
    EXPECT_EQ(failure(bytes, "liste.pdf"), "Der Ordner ist nicht (mehr) vorhanden.");

    // A folder takes the very name of the file to be written.
    ASSERT_TRUE(QDir().mkpath(dir + "/liste.pdf"));
    platform.filePicker->saveAnswers = {dir + "/liste.pdf"};
    EXPECT_EQ(failure(bytes, "liste.pdf"), "Unter diesem Namen gibt es bereits einen Ordner.");

    // A file larger than the process may write: the system refuses the write itself.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ ends the process by default; ignored, it lets the oversized write fail with an error
    // the code can report.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit drops, to 4096 bytes against 65536 to write; the hard limit stays, so
    // the old value can be set again.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    platform.filePicker->saveAnswers = {dir + "/gross.pdf"};
    // The result is kept and checked after limit and signal are restored, so the test's own output
    // is not written under the small limit.
    const QString tooLarge = failure(bytes, "gross.pdf");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(tooLarge, "Die Datei ist größer, als der Datenträger erlaubt.");
    // Hidden files are listed too, so a leftover temporary file would show up.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(notices.isEmpty());
}

namespace {
// A save dialog that answers when the test says so.
struct PendingPicker : FilePicker {
    QPromise<std::optional<QString>> answer;
    QFuture<std::optional<PickedFile>> pickFile(const PickFileOptions&) override { return {}; }
    QFuture<std::optional<QString>> saveFile(const SaveFileOptions&) override
    {
        // The future handed out stays open until the test finishes the promise, like a dialog
        // still on the screen.
        answer.start();
        return answer.future();
    }
};
} // namespace

TEST_F(FileShareTest, MissingPickerFallsBackAndAGoneScreenGetsNoMessage)
{
    // With the registry empty there is no picker to ask, which is handled like a dialog that fails
    // to open.
    PluginRegistry::instance().clear();
    EXPECT_TRUE(save("x", "liste.pdf"));
    EXPECT_EQ(readAll(downloads + "/liste.pdf"), "x");
    EXPECT_EQ(notices.size(), 1);

    auto picker = std::make_shared<PendingPicker>();
    PluginRegistry::instance().set<FilePicker>(picker);
    auto* gone = new QObject;
    auto future = FileShareUtils::saveOrShare(gone, "y", "liste.pdf");
    delete gone; // the screen closes while the dialog is open
    // The exception has to be stored before finish(), which completes the future and lets the
    // waiting save go on to its fallback.
    picker->answer.setException(std::make_exception_ptr(AppException("Dialog nicht verfügbar")));
    picker->answer.finish();
    EXPECT_TRUE(test::await(future)); // the bytes are still saved
    // "liste.pdf" was taken by the first save of this test, hence the "_1".
    EXPECT_EQ(readAll(downloads + "/liste_1.pdf"), "y");
    EXPECT_EQ(notices.size(), 1);     // but nobody is told
}

TEST(FileShareOpen, OpenerGetsThePathAsOneArgument)
{
    const QString dir = test::freshDir("opener");
    const QString out = dir + "/args.txt";
    const QString script = dir + "/opener.sh";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes the argument count and the first argument to a temporary file and then
        // renames it, so the result appears under its final name only when complete.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(out).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    FileShareUtils::setOpenCommand(script);
    // A shell would split this path at the blank and the semicolon and run what is in the
    // brackets; passed as one argument it arrives unchanged, with a count of 1.
    const QString tricky = dir + "/Down loads; touch pwned $(id)";
    EXPECT_TRUE(FileShareUtils::openInSystem(tricky));
    // The opener is a process of its own, so the test waits up to ten seconds for its result file.
    EXPECT_TRUE(test::processEventsUntil([&] { return QFileInfo::exists(out); }, 10000));
    EXPECT_EQ(readAll(out), ("1\n" + tricky + "\n").toUtf8());
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/pwned"));
    // The command is kept beyond the test, so it is reset to keep later ones from starting this
    // script.
    FileShareUtils::setOpenCommand({});
}
