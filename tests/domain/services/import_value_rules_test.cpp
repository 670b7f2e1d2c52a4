/*
 * Pins how imported cell texts become values: cleaned strings, dates from CSV files and workbooks,
 * the yes/no field and the test for blank rows. Most checks are tables of input and expected
 * result, run through ImportValueRules without any file. The two day helpers reduce a parsed date
 * to its local calendar day, so the tables can compare plain dates, with nullopt for a refused
 * text.
 */
#include "domain/services/import/import_value_rules.h"

#include <gtest/gtest.h>

using namespace velun;

namespace {

std::optional<QDate> csvDay(const char* text)
{
    const auto dt = ImportValueRules::csvDate(QString::fromUtf8(text));
    if (!dt)
        return std::nullopt;
    // Parsed dates stand for local midnight, so the day must be taken in local time; in UTC it
    // could be the day before.
    return dt->toLocalTime().date();
}

std::optional<QDate> workbookDay(const char* text)
{
    const auto dt = ImportValueRules::workbookDate(QString::fromUtf8(text));
    if (!dt)
        return std::nullopt;
    return dt->toLocalTime().date();
}

} // namespace

// NUL characters are dropped wherever they stand, and a NUL in front of a blank does not keep that
// blank from being trimmed. A cell with nothing left gives no value rather than an empty string.
TEST(ImportValueRules, CellValuesAreCleanedAndTrimmed)
{
    using R = ImportValueRules;
    EXPECT_EQ(R::cellValue(u"  Müller \t"), u"Müller");
    EXPECT_EQ(R::cellValue(QString(QChar(0xA0)) + "x" + QChar(0xFEFF) + QChar(0x3000)), u"x");
    EXPECT_EQ(R::cellValue(u"a\r"), u"a");
    EXPECT_FALSE(R::cellValue(u"   "));
    EXPECT_FALSE(R::cellValue(QString(3, QChar(0))));
    EXPECT_EQ(R::cellValue(QString("a") + QChar(0) + "b"), u"ab");
    EXPECT_EQ(R::cellValue(QString(QChar(0)) + " a"), u"a");
    // SUB counts only in workbooks.
    EXPECT_EQ(R::cellValue(QString("a") + QChar(26), ImportFileKind::Workbook), u"a");
    EXPECT_EQ(R::cellValue(QString("a") + QChar(26), ImportFileKind::Csv), QString("a") + QChar(26));
}

TEST(ImportValueRules, CsvDatesTable)
{
    struct Case {
        const char* text;
        std::optional<QDate> day;
    };
    // Out-of-range days and months carry over: 31.02.1985 is 31 days counted from 1 February, and
    // with 28 days in that month it lands on 3 March. Month 13 becomes January of the next year,
    // and day 0 the last day of the month before.
    const Case cases[] = {
        { "1985-02-01", QDate(1985, 2, 1) },
        { "1985-02-01 10:00:00", QDate(1985, 2, 1) },
        { "1985-02-01T23:30:00", QDate(1985, 2, 1) },
        { "01021985", QDate(1985, 2, 1) },
        { "01.02.1985", QDate(1985, 2, 1) },
        { "1.2.1985", QDate(1985, 2, 1) },
        { "001.0002.1985", QDate(1985, 2, 1) },
        { "01.02.1985 12:00", QDate(1985, 2, 1) }, // the rest after the year is ignored
        { "01.02.85", QDate(85, 2, 1) }, // the year as written
        { "31.02.1985", QDate(1985, 3, 3) }, // rolls over
        { "31021985", QDate(1985, 3, 3) },
        { "01.13.1985", QDate(1986, 1, 1) },
        { "00.03.1985", QDate(1985, 2, 28) },
        { "1985-02-31", QDate(1985, 3, 3) },
        { "01-02-1985", std::nullopt }, // has "-" but is no ISO date
        { "1985", std::nullopt },
        { "Januar", std::nullopt },
        { "abcdefgh", std::nullopt },
        { "1/2/1985", std::nullopt },
        { "01.02.", std::nullopt },
        { ".02.1985", std::nullopt },
        { "01.02.9999999999", std::nullopt }, // beyond any storable date
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(csvDay(c.text), c.day) << c.text;
    EXPECT_FALSE(ImportValueRules::csvDate(std::nullopt));
}

TEST(ImportValueRules, DatesAreLocalMidnight)
{
    const auto dt = ImportValueRules::csvDate(QStringLiteral("15.01.2024"));
    ASSERT_TRUE(dt);
    EXPECT_EQ(*dt, QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
    EXPECT_EQ(dt->toLocalTime().time(), QTime(0, 0));
    // A zone mark gives that moment.
    const auto utc = ImportValueRules::csvDate(QStringLiteral("2024-01-15T12:00:00Z"));
    ASSERT_TRUE(utc);
    // Compared as a moment, since the local day and hour of 12:00 UTC depend on the machine's time
    // zone.
    EXPECT_EQ(utc->toMSecsSinceEpoch(), QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
}

TEST(ImportValueRules, WorkbookDatesTable)
{
    struct Case {
        const char* text;
        std::optional<QDate> day;
    };
    // Taking only the first ten characters keeps the day as written: read as a moment, midnight
    // UTC would be 31 January in a zone west of Greenwich. Unlike the CSV rule, a dotted date with
    // a time or a fourth part behind it is refused.
    const Case cases[] = {
        { "1985-02-01T00:00:00.000Z", QDate(1985, 2, 1) }, // a date cell: the first ten characters
        { "1985-02-01", QDate(1985, 2, 1) },
        { "01021985", QDate(1985, 2, 1) },
        { "1.2.1985", QDate(1985, 2, 1) },
        { "01.02.85", QDate(85, 2, 1) },
        { "31.02.1985", QDate(1985, 3, 3) },
        { "1-2-1985", std::nullopt },
        { "01.02.1985.5", std::nullopt },
        { "01.02.1985 12:00", std::nullopt },
        { "x", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(workbookDay(c.text), c.day) << c.text;
}

// Known words are matched without regard to case or outer blanks and become "1" or "0". An unknown
// text is kept, only trimmed, and an absent value stays absent.
TEST(ImportValueRules, FamilyLegalProtection)
{
    struct Case {
        std::optional<QString> in;
        std::optional<QString> out;
    };
    const Case cases[] = {
        { "JA", "1" },
        { " yes ", "1" },
        { "1", "1" },
        { "True", "1" },
        { "Nein", "0" },
        { "no", "0" },
        { "0", "0" },
        { "FALSE", "0" },
        { "x", "x" },
        { " Vielleicht ", "Vielleicht" },
        { std::nullopt, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportValueRules::famRs(c.in), c.out) << c.in.value_or("<none>").toStdString();
}

TEST(ImportValueRules, BlankRows)
{
    // A row without cells is blank too, as is one whose cells hold only white space; a single
    // filled cell is enough to make it count.
    const QList<QStringView> none, blanks { u"", u" ", u"\r" }, one { u"", u"x" };
    EXPECT_TRUE(ImportValueRules::isBlankRow(none));
    EXPECT_TRUE(ImportValueRules::isBlankRow(blanks));
    EXPECT_FALSE(ImportValueRules::isBlankRow(one));
}
