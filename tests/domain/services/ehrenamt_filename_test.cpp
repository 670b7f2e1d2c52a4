/*
 * Checks the building of file names from a person's name, month and year, for the PDF and for the
 * review file, by comparing whole names.
 */
#include "domain/services/export/ehrenamt_filename.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace velun;

TEST(EhrenamtFilename, SafeNamesMonthWordsAndYear)
{
    struct Case {
        const char* first;
        const char* last;
        int month;
        int year;
        const char* name;
    };
    // Umlauts are spelled out, so "Öß Äx" becomes Oess-Aex; other É-like letters drop out. Spaces
    // and apostrophes turn into inner hyphens, an empty result into x, and months outside 1 to 12
    // stay numbers.
    const Case cases[] = {
        {"Hans Peter", "Radozo-Lüdenscheidt", 3, 2025, "Radozo-Luedenscheidt_Hans-Peter_Maerz_2025.pdf"},
        {"  Jürgen ", "Öß Äx", 12, 2024, "Oess-Aex_Juergen_Dezember_2024.pdf"},
        {"!!!", "Muster", 1, 2025, "Muster_x_Januar_2025.pdf"},
        {"", "", 13, 2025, "x_x_13_2025.pdf"},
        {"Anna", "--O'Neil--", 0, 2025, "O-Neil_Anna_0_2025.pdf"},
        {"Élodie", "Bäcker", 5, 2026, "Baecker_lodie_Mai_2026.pdf"},
        {"mIxEd", "case", 7, 2026, "case_mIxEd_Juli_2026.pdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildEhrenamtFilename(QString::fromUtf8(c.first), QString::fromUtf8(c.last), c.month, c.year),
                  QString::fromUtf8(c.name)) << c.name;
    EXPECT_EQ(buildEhrenamtReviewFilename("Jürgen", "Rerad-Uvurodi", 3, 2025),
              "Rerad-Uvurodi_Juergen_Maerz_2025.ehrenamt.json");
}
