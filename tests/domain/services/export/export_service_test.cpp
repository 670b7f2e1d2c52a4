/*
 * Drives ExportService::saveExcelFile from the password prompt to the file on disk, with a
 * scripted prompt and a fake file picker in place of the dialogs. A test queues its answers first,
 * then awaits the returned future and looks at the saved bytes or the recorded save requests. The
 * save dialog comes after the prompt and the encryption, so a cancelled, abandoned or failed
 * export must leave no save request behind. A separate command-line tool opens the encrypted
 * output, so that check does not rest on the program's own reading of the format.
 */
#include "core/errors/app_exception.h"
#include "domain/services/export/export_service.h"
#include "fake_platform.h"
#include "formats/xlsx/xlsx_writer.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QFile>
#include <QPromise>

#include <gtest/gtest.h>

using namespace velun;
using namespace Qt::StringLiterals;

namespace {

QByteArray workbook()
{
    XlsxWriter w;
    w.addSheet(u"Mitglieder"_s);
    w.appendRow({u"Nachname"_s, u"Vorname"_s}, true);
    w.appendRow({u"Müller"_s, u"Jürgen"_s});
    return w.toBytes();
}

// msoffcrypto-tool, the command line of Debian's python3-msoffcrypto-tool. Without a password
// on the command line it prompts; `typed` is what it reads then.
test::PythonRun msoffcryptoTool(const QStringList& args, const QByteArray& typed = {})
{
    return test::runTool(u"/usr/bin/msoffcrypto-tool"_s, args, typed);
}

struct ExportServiceTest : ::testing::Test {
    test::FakePlatform platform;
    QString dir = test::freshDir(u"export_service"_s);
    // No value stands for a cancelled prompt, an empty string for saving without a password, and
    // text for the password to encrypt with.
    QList<std::optional<QString>> answers; // of the password prompt, front first
    int prompts = 0;
    QObject screen;

    void SetUp() override
    {
        // The prompt belongs to the class, not to one service object, and the lambda holds this
        // fixture's address, so TearDown must clear it. With nothing queued it reports a cancelled
        // prompt, since takeFirst needs a non-empty list.
        ExportService::setPasswordPrompt([this](QObject*) {
            ++prompts;
            return QtFuture::makeReadyFuture(answers.isEmpty() ? std::optional<QString>() : answers.takeFirst());
        });
    }
    void TearDown() override { ExportService::setPasswordPrompt({}); }
    // Queues the path as an answer of the save dialog, so it has to be called before the export
    // starts.
    QString target(const QString& name)
    {
        const QString path = dir + u'/' + name;
        platform.filePicker->saveAnswers.append(path);
        return path;
    }
};

} // namespace

TEST_F(ExportServiceTest, CancelledPasswordDialogSavesNothing)
{
    EXPECT_FALSE(test::await(ExportService().saveExcelFile(&screen, workbook(), u"liste.xlsx"_s)));
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(platform.filePicker->saveRequests.isEmpty()); // the save dialog is not shown
}

TEST_F(ExportServiceTest, WithoutPasswordTheWorkbookIsSavedAsItIs)
{
    const QByteArray bytes = workbook();
    answers = {QString()};
    const QString path = target(u"liste.xlsx"_s);
    EXPECT_TRUE(test::await(ExportService().saveExcelFile(&screen, bytes, u"liste.xlsx"_s)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

// The must-show check: the saved workbook opens with msoffcrypto-tool and the password, and
// without it (or with a wrong one) it does not.
TEST_F(ExportServiceTest, PasswordProtectedWorkbookOpensOnlyWithItsPassword)
{
    if (!QFile::exists(u"/usr/bin/msoffcrypto-tool"_s))
        GTEST_SKIP() << "msoffcrypto-tool missing";
    const QByteArray bytes = workbook();
    // The euro sign lies outside Latin-1, so the password opens the file only if both sides encode
    // it alike.
    const QString password = u"Geheim € 1"_s;
    answers = {password};
    const QString path = target(u"geschuetzt.xlsx"_s);
    EXPECT_TRUE(test::await(ExportService().saveExcelFile(&screen, bytes, u"geschuetzt.xlsx"_s), 120000));

    EXPECT_EQ(msoffcryptoTool({u"--test"_s, path}).exitCode, 0) << "encrypted";
    const QString plain = dir + u"/plain.xlsx"_s;
    const test::PythonRun opened = msoffcryptoTool({u"-p"_s, password, path, plain});
    ASSERT_EQ(opened.exitCode, 0) << opened.err.toStdString();
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);

    const test::PythonRun wrong = msoffcryptoTool({u"-p"_s, u"falsch"_s, path, dir + u"/wrong.xlsx"_s});
    EXPECT_EQ(wrong.exitCode, 1);
    // Exit code 1 could also come from some other failure; the message ties it to the password.
    EXPECT_TRUE(wrong.err.contains("InvalidKeyError: The file could not be decrypted with this password"))
        << wrong.err.toStdString();
    // An empty -p makes the tool ask; an empty answer is refused as no key at all.
    const test::PythonRun empty = msoffcryptoTool({u"-p"_s, u""_s, path, dir + u"/empty.xlsx"_s}, "\n");
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(empty.err.contains("DecryptionError: No key specified")) << empty.err.toStdString();
}

TEST_F(ExportServiceTest, ClosingTheScreenWhileEncryptingSavesNothing)
{
    auto closing = std::make_unique<QObject>();
    answers = {u"pw"_s};
    target(u"x.xlsx"_s);
    QFuture<bool> saved = ExportService().saveExcelFile(closing.get(), workbook(), u"x.xlsx"_s);
    // Destroying the context object before awaiting plays the closed screen. The future must still
    // finish, with false.
    closing.reset();
    EXPECT_FALSE(test::await(saved, 120000));
    EXPECT_TRUE(platform.filePicker->saveRequests.isEmpty());
}

TEST_F(ExportServiceTest, WorkbookTooLargeForTheProtectionFailsWithItsMessage)
{
    QByteArray big(8 << 20, '\0');
    // Scatters the index over the byte values: i = 1 gives 2654435761 >> 13 = 324027, whose low
    // byte is 187. A buffer left at zeros would compress to almost nothing and could slip under
    // the size limit.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 2654435761u) >> 13); // does not shrink
    answers = {u"pw"_s};
    QFuture<bool> saved = ExportService().saveExcelFile(&screen, big, u"gross.xlsx"_s);
    try {
        test::await(saved, 120000);
        // Reached only if await does not throw; FAIL also leaves the test at once.
        FAIL() << "no error";
    } catch (const ExportException& e) {
        EXPECT_EQ(e.message(), u"Die Excel-Datei ist zu groß für den Passwortschutz (max. ca. 6 MB). Bitte ohne Passwort exportieren."_s);
    }
    EXPECT_TRUE(platform.filePicker->saveRequests.isEmpty());
}
