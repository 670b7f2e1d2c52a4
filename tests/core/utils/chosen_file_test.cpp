#include "core/utils/chosen_file.h"

#include "core/errors/app_exception.h"

#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace velun;

namespace {

QString errorReading(const QString& path, qint64 limit = ChosenFile::maxSize)
{
    try {
        ChosenFile::readNow(path, limit);
    } catch (const std::exception& e) {
        return errorText(e);
    }
    return {};
}

} // namespace

TEST(ChosenFile, ReadsRegularFilesWithinTheBoundOnly)
{
    const QString dir = test::freshDir(QStringLiteral("chosen_file"));
    const QString plain = dir + QStringLiteral("/mitglieder.csv");
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("iD;Nachname\n1;Alt\n");
    }
    EXPECT_EQ(ChosenFile::read(plain).result(), QByteArray("iD;Nachname\n1;Alt\n"));
    EXPECT_EQ(errorReading(plain, 10), u"Die Datei ist zu groß (mehr als 0 MB).");

    // Large files are read into a buffer of their size, empty ones yield nothing.
    QByteArray large;
    for (int i = 0; large.size() < 3 * 1024 * 1024 + 7; ++i)
        large += QByteArray::number(i) + ";Müller\n";
    for (const QByteArray& content : { large, QByteArray() }) {
        const QString path = dir + QStringLiteral("/gross.csv");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        EXPECT_EQ(ChosenFile::readNow(path), content);
        if (!content.isEmpty()) {
            EXPECT_EQ(errorReading(path, content.size() - 1), u"Die Datei ist zu groß (mehr als 3 MB).");
        }
    }

    // A file may hold more than its size said when it was opened (it grew, or the kernel makes
    // it up as it is read): the rest is read in pieces, up to the bound.
    const QByteArray smaps = ChosenFile::readNow(QStringLiteral("/proc/self/smaps"));
    EXPECT_GT(smaps.size(), 64 * 1024);
    EXPECT_TRUE(smaps.endsWith('\n'));
    EXPECT_EQ(
        errorReading(QStringLiteral("/proc/self/smaps"), 64 * 1024 + 10), u"Die Datei ist zu groß (mehr als 0 MB).");

    // A FIFO without a writer would block a plain read for ever.
    const QString fifo = dir + QStringLiteral("/fifo.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(errorReading(fifo), u"Die gewählte Datei ist keine gewöhnliche Datei und kann nicht gelesen werden.");
    EXPECT_EQ(errorReading(QStringLiteral("/dev/zero")),
        u"Die gewählte Datei ist keine gewöhnliche Datei und kann nicht gelesen werden.");
    EXPECT_EQ(errorReading(dir), u"Die gewählte Datei ist keine gewöhnliche Datei und kann nicht gelesen werden.");
    EXPECT_EQ(errorReading(dir + QStringLiteral("/fehlt.csv")),
        u"Datei konnte nicht gelesen werden: Die Datei ist nicht (mehr) vorhanden.");
    EXPECT_EQ(errorReading(dir + QStringLiteral("/gross.csv/darunter.csv")),
        u"Datei konnte nicht gelesen werden: Die Datei ist nicht (mehr) vorhanden.");
}
