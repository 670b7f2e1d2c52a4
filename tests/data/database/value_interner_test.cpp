#include "data/database/value_interner.h"

#include <QList>
#include <gtest/gtest.h>

using namespace velun;

TEST(ValueInterner, RepeatedTextsAreSharedAndEqualToAPlainRead)
{
    ValueInterner texts;
    const QByteArray values[] = { "Deutsche Bahn AG", "", "Müller", "Deutsche Bahn AG", "Müller", "\xf0\x9f\x8f\xb3" };
    QList<QString> read;
    for (const QByteArray& v : values) {
        read << texts.text(3, v);
        EXPECT_EQ(read.last(), QString::fromUtf8(v));
        EXPECT_EQ(read.last().isNull(), QString::fromUtf8(v).isNull()) << v.constData();
    }
    EXPECT_EQ(read.at(0).constData(), read.at(3).constData()); // one string for both rows
    EXPECT_EQ(read.at(2).constData(), read.at(4).constData());
    // Columns are kept apart.
    EXPECT_EQ(texts.text(4, "Müller"), QStringLiteral("Müller"));
}

TEST(ValueInterner, ADistinctColumnIsReadPlainlyAndStaysRight)
{
    ValueInterner texts;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray v = "person" + QByteArray::number(i) + "@example.org";
        ASSERT_EQ(texts.text(0, v), QString::fromUtf8(v));
        ASSERT_EQ(texts.text(1, "Berlin"), QStringLiteral("Berlin"));
    }
    // Repeats of the distinct column still read right after it stopped sharing.
    EXPECT_EQ(texts.text(0, "person7@example.org"), QStringLiteral("person7@example.org"));
}

TEST(ValueInterner, ATimeStampRepeatedInItsColumnIsMadeOnce)
{
    ValueInterner shared;
    int made = 0;
    auto read = [&](qint64 seconds) {
        return [&made, seconds] {
            ++made;
            return QDateTime::fromMSecsSinceEpoch(seconds * 1000);
        };
    };
    const qint64 stamps[] = { 1700000000, 1700000000, 1700000000, 0, 0, 1700000000 };
    for (qint64 s : stamps)
        EXPECT_EQ(shared.dateTime(2, s, read(s)), QDateTime::fromMSecsSinceEpoch(s * 1000)) << s;
    EXPECT_EQ(made, 3); // only a change of value makes a new one
    EXPECT_EQ(shared.dateTime(5, 0, read(0)), QDateTime::fromMSecsSinceEpoch(0)); // columns kept apart
    EXPECT_EQ(made, 4);
}

TEST(ValueInterner, ManyRepeatedValuesStayShared)
{
    // A hundred companies, met again and again in turn: the column keeps sharing while its
    // table grows, and every text stays right.
    ValueInterner shared;
    QList<QString> first;
    for (int round = 0; round < 30; ++round) {
        for (int i = 0; i < 100; ++i) {
            const QByteArray v = "Betrieb " + QByteArray::number(i) + (i % 7 ? "" : " Köln");
            const QString t = shared.text(0, v);
            ASSERT_EQ(t, QString::fromUtf8(v));
            if (round == 0)
                first << t;
            else
                ASSERT_EQ(t.constData(), first.at(i).constData()) << i;
        }
    }
    EXPECT_EQ(shared.text(0, ""), QString()); // the empty text among them
    EXPECT_EQ(shared.text(0, "").constData(), shared.text(0, "").constData());
}
