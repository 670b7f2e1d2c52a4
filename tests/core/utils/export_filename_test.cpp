/*
 * Pins down how export file names are built from free text. A slug is lower case with German
 * letters spelled out, and a run of other characters becomes one "_", dropped at the ends. The
 * name joins the non-empty slugs with "_" and closes with date and extension.
 */
#include "core/utils/export_filename.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace velun;
using namespace Qt::StringLiterals;

TEST(ExportFilename, Slugs)
{
    struct Case { QString in; QString slug; };
    const Case cases[] = {
        {u"Straße"_s, u"strasse"_s},
        {u"Österreich"_s, u"oesterreich"_s},
        {u"São Paulo"_s, u"s_o_paulo"_s},
        {u"A/B-Test 2"_s, u"a_b_test_2"_s},
        {u"  Frauen & Männer  "_s, u"frauen_maenner"_s},
        {u"ÄÖÜ"_s, u"aeoeue"_s},
        {u"--?!--"_s, u""_s},
        {u"x\U0001F600y"_s, u"x_y"_s}, // a surrogate pair is one "_"
        {u"٣"_s, u""_s},               // digits of other scripts are no digits here
    };
    for (const auto& c : cases)
        EXPECT_EQ(export_filename::slug(c.in), c.slug) << c.in.toStdString();
}

TEST(ExportFilename, Names)
{
    const QDate day(2025, 3, 7);
    EXPECT_EQ(buildExportFilename(u"xlsx"_s, u"jubilare"_s, {u"2025"_s}, std::nullopt, day), u"jubilare_2025_2025-03-07.xlsx"_s);
    // The fourth argument comes second in the name, before the parts of the list.
    EXPECT_EQ(buildExportFilename(u"pdf"_s, u"jugend"_s, {u"unter30"_s}, u"og"_s, day), u"jugend_og_unter30_2025-03-07.pdf"_s);
    // "---" and "?" have empty slugs and leave no doubled "_" behind.
    EXPECT_EQ(buildExportFilename(u"pdf"_s, u"mitglieder"_s, {u"Frauen & Männer"_s, u"---"_s, u"?"_s}, u"wb"_s, day),
              u"mitglieder_wb_frauen_maenner_2025-03-07.pdf"_s);
    EXPECT_EQ(buildExportFilename(u"pdf"_s, u"!!"_s, {}, u"og"_s, day), u"og_2025-03-07.pdf"_s);
    EXPECT_EQ(buildExportFilename(u"pdf"_s, u"vorstand"_s, {}, u""_s, day), u"vorstand_2025-03-07.pdf"_s);
    EXPECT_EQ(buildExportFilename(u"pdf"_s, u"vorstand"_s, {}, u"/"_s, day), u"vorstand_2025-03-07.pdf"_s);
    // The year is padded to four digits: 987 gives 0987.
    EXPECT_EQ(buildExportFilename(u"pdf"_s, u"vorstand"_s, {}, std::nullopt, QDate(987, 1, 2)), u"vorstand_0987-01-02.pdf"_s);
}
