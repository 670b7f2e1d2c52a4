/*
 * Tests ZipWriter by reading its containers back, once with Python's zipfile and once with
 * ZipArchive. Entries come either from bytes in memory or from a source that the writer pulls from
 * piece by piece; the source class here produces its data on the fly and can fail on purpose. The
 * tests also fix where errors surface: a failing source in finish(), an unknown encryption method
 * already in addFile().
 */
#include "formats/zip/zip_archive.h"
#include "formats/zip/zip_writer.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <stdexcept>

using namespace velun;

namespace {

// `total` bytes of 'q', handed on at most `piece` at a time; fails after `failAfter` bytes.
class CountingSource : public ZipWriter::Source {
public:
    // The default of -1 switches the failure off, since read() only looks at limits from 0
    // upwards.
    CountingSource(qint64 total, qint64 piece, qint64 failAfter = -1) : total_(total), piece_(piece), failAfter_(failAfter) {}
    // Resetting the count lets the source deliver the same bytes again if it is opened more than
    // once.
    void open() override { done_ = 0; }
    qint64 read(char* data, qint64 size) override
    {
        // Checked before any data is handed out: with pieces of 1000 and a limit of 5000, five
        // full reads succeed and the sixth throws.
        if (failAfter_ >= 0 && done_ >= failAfter_)
            throw std::runtime_error("source failed");
        // Once everything is delivered, total_ - done_ is 0, and the returned 0 marks the end.
        // With 3,000,000 bytes in pieces of 4099, 731 full pieces leave a last one of 3631.
        const qint64 n = std::min({size, piece_, total_ - done_});
        std::fill(data, data + n, 'q');
        done_ += n;
        return n;
    }
    void close() override {}

private:
    qint64 total_;
    qint64 piece_;
    qint64 failAfter_;
    qint64 done_ = 0;
};

} // namespace

// Python's zipfile reads the container independently: names, compression (libzip stores
// what deflating would not shrink), the ZipCrypto entry with its password, and the replaced
// entry only once.
TEST(ZipWriter, ContainerReadsBackInPythonsZipfile)
{
    ZipWriter writer;
    writer.addDirectory("docs/");
    writer.addFile("docs/stored.txt", QByteArray(2000, 's'), ZipWriter::Compression::Store);
    writer.addFile("packed.txt", QByteArray(2000, 'p'));
    writer.addFile("twice.txt", "erste");
    // Same name again: the second content wins, and the expected listing shows it between
    // packed.txt and secret.txt.
    writer.addFile("twice.txt", "zweite");
    writer.addFile("secret.txt", "geheim", ZipWriter::Compression::Default, ZIP_EM_TRAD_PKWARE, "pw");
    // Its size is known only once its bytes have passed.
    writer.addFile("pulled.txt", std::make_unique<CountingSource>(3'000'000, 4099), ZipWriter::Compression::Fast);
    const QByteArray bytes = writer.finish();
    ASSERT_FALSE(bytes.isEmpty());

    const QString path = test::freshDir(QStringLiteral("zip_writer")) + QStringLiteral("/out.zip");
    test::writeFile(path, bytes);
    // Prints the name, the method (0 stored, 8 deflated), the encryption bit, the unpacked length
    // and the first six bytes. The password is passed for each file, although only one is
    // encrypted.
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "for i in z.infolist():\n"
        "    data = b'' if i.is_dir() else z.read(i, pwd=b'pw')\n"
        "    print(i.filename, i.compress_type, i.flag_bits & 1, len(data), data[:6].decode())\n");
    const test::PythonRun run = test::runPython({QStringLiteral("-c"), script, path});
    // An exit code of -1 stands for a missing interpreter and skips the test; any other non-zero
    // code is a real failure.
    if (run.exitCode == -1)
        GTEST_SKIP() << "no /usr/bin/python3";
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(QString::fromUtf8(run.out), QStringLiteral("docs/ 0 0 0 \n"
                                                         "docs/stored.txt 0 0 2000 ssssss\n"
                                                         "packed.txt 8 0 2000 pppppp\n"
                                                         "twice.txt 0 0 6 zweite\n"
                                                         "secret.txt 0 1 6 geheim\n"
                                                         "pulled.txt 8 0 3000000 qqqqqq\n"));
}

TEST(ZipWriter, APulledEntrysFailureIsWhatFinishThrows)
{
    ZipWriter writer;
    writer.addFile("a.txt", "a");
    // Adding the source must not throw yet, as this call stands outside the try block. The
    // exception then has to come through finish() with its own type and text, not wrapped in a ZIP
    // error.
    writer.addFile("b.txt", std::make_unique<CountingSource>(100'000, 1000, 5000));
    try {
        writer.finish();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "source failed");
    }
}

TEST(ZipWriter, AesEntriesNeedTheirPasswordAndFailuresThrow)
{
    ZipWriter writer;
    writer.addFile("a.xml", "<a/>", ZipWriter::Compression::Default, ZIP_EM_AES_256, "Geheim-42");
    const QByteArray bytes = writer.finish();
    ZipArchive archive(bytes);
    ASSERT_EQ(archive.entryCount(), 1);
    EXPECT_TRUE(archive.isEncrypted(0));
    EXPECT_EQ(archive.read(0, 100, "Geheim-42"), QByteArray("<a/>"));
    // Without the password the read must throw, not hand back encrypted bytes.
    EXPECT_THROW(archive.read(0, 100), ZipArchiveError);

    // A second writer, as the first is already finished. The method is refused when the entry is
    // added, so no finish() is needed.
    ZipWriter unknown;
    EXPECT_THROW(unknown.addFile("b.xml", "<b/>", ZipWriter::Compression::Default, ZIP_EM_UNKNOWN, "pw"),
                 ZipArchiveError);
}
