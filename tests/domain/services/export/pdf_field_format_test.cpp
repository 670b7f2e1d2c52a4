/*
 * Checks the helpers that turn raw values into the text of PDF fields: stacked names and
 * addresses, phone numbers, e-mail addresses, dates and dashes. Each expectation compares the
 * whole string, so one wrong blank or line break fails it. In the phone cases U+00A0 marks a blank
 * where a line must not wrap, and a plain blank marks a place where it may.
 */
#include "domain/services/export/pdf_field_format.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace velun;
using namespace velun::pdf_field_format;
using namespace Qt::StringLiterals;

TEST(PdfFieldFormat, StackedNameAndAddress)
{
    EXPECT_EQ(pdfStackedName(u" Anna "_s, u" Muster"_s), u"Anna\nMuster"_s);
    // A part that is blank after trimming takes its line break with it, so no empty line is left
    // above or below the other part.
    EXPECT_EQ(pdfStackedName(u"  Anna "_s, u""_s), u"Anna"_s);
    EXPECT_EQ(pdfStackedName(u" "_s, u"Muster"_s), u"Muster"_s);
    EXPECT_EQ(pdfStackedName(u""_s, u""_s), u""_s);

    EXPECT_EQ(pdfAddress(u" Weg 1 "_s, u"12345"_s, u"Köln "_s), u"Weg 1\n12345 Köln"_s);
    EXPECT_EQ(pdfAddress(u"Weg 1"_s, std::nullopt, std::nullopt), u"Weg 1"_s);
    EXPECT_EQ(pdfAddress(std::nullopt, u"12345"_s, u"Köln"_s), u"12345 Köln"_s);
    // An empty street counts like an absent one, and a town without a postcode gets no leading
    // blank.
    EXPECT_EQ(pdfAddress(u""_s, std::nullopt, u"Köln"_s), u"Köln"_s);
    EXPECT_EQ(pdfAddress(std::nullopt, std::nullopt, std::nullopt), u""_s);
}

TEST(PdfFieldFormat, PhoneEmailDateDashes)
{
    EXPECT_EQ(pdfPhone(u" 0171 123 4567 "_s), u"0171\u00a0123\u00a04567"_s);
    EXPECT_EQ(pdfPhone(u"   "_s), u""_s);
    EXPECT_EQ(pdfPhone(std::nullopt), u""_s);
    // A tab inside the number is left as it is; the blanks in the cases above become U+00A0.
    EXPECT_EQ(pdfPhone(u"0171\t123"_s), u"0171\t123"_s);
    // Two numbers break between them only; a number with a slash in it stays whole.
    EXPECT_EQ(pdfPhone(u"0231 1234567 / 0171 9876543"_s), u"0231\u00a01234567\u00a0/ 0171\u00a09876543"_s);
    EXPECT_EQ(pdfPhone(u"0231 1234567, +49 171 98"_s), u"0231\u00a01234567, +49\u00a0171\u00a098"_s);
    EXPECT_EQ(pdfPhone(u"+49 (0) 171 / 123 456 789"_s), u"+49\u00a0(0)\u00a0171\u00a0/\u00a0123\u00a0456\u00a0789"_s);
    EXPECT_EQ(pdfPhone(u"0160 / 0123456"_s), u"0160\u00a0/\u00a00123456"_s); // a prefix, not a number
    // Around a word: between two numbers, before a note.
    EXPECT_EQ(pdfPhone(u"0341 9112106 oder 0170 0299922"_s), u"0341\u00a09112106 oder 0170\u00a00299922"_s);
    EXPECT_EQ(pdfPhone(u"0231-9726603 (abends)"_s), u"0231-9726603 (abends)"_s);
    EXPECT_EQ(pdfPhone(u"(0341) 48 00 279 bzw. 0170 1234567"_s),
              u"(0341)\u00a048\u00a000\u00a0279 bzw. 0170\u00a01234567"_s);
    EXPECT_EQ(pdfPhone(u"0209 123456  0209 654321"_s), u"0209\u00a0123456  0209\u00a0654321"_s); // a wide gap
    // In running text, the blanks inside numbers only.
    EXPECT_EQ(pdfNumbersWhole(u"02.03.2025: Rückruf unter 0171 2345678 oder 0160 / 1234567, ab 18 Uhr"_s),
              u"02.03.2025: Rückruf unter 0171\u00a02345678 oder 0160\u00a0/\u00a01234567, ab 18 Uhr"_s);
    EXPECT_EQ(pdfNumbersWhole(u"(0341) 48 00 279"_s), u"(0341)\u00a048\u00a000\u00a0279"_s);

    EXPECT_EQ(pdfEmail(u"  anna@example.org "_s), u"anna@example.org"_s);
    // Incomplete addresses pass through: the value is trimmed, not validated.
    EXPECT_EQ(pdfEmail(u" @example.org"_s), u"@example.org"_s);
    EXPECT_EQ(pdfEmail(u"keine-adresse"_s), u"keine-adresse"_s);
    EXPECT_EQ(pdfEmail(std::nullopt), u""_s);

    EXPECT_EQ(pdfDateYearStacked(QDate(2024, 3, 5)), u"05.03.\n2024"_s);
    // The year is not padded to four digits, so 987 stays three digits long.
    EXPECT_EQ(pdfDateYearStacked(QDate(987, 12, 31)), u"31.12.\n987"_s);

    EXPECT_EQ(normalizeDashes(u"Köln – Bonn"_s), u"Köln - Bonn"_s);
    // U+2010 to U+2015 and the minus sign U+2212 give seven hyphens; U+2016, a double vertical
    // line, must survive.
    EXPECT_EQ(normalizeDashes(u"\u2010\u2011\u2012\u2013\u2014\u2015\u2212\u2016"_s), u"-------\u2016"_s);
    EXPECT_EQ(normalizeDashes(u"ohne"_s), u"ohne"_s);
}
