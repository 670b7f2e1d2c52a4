/*
 * Opens the help dialogs of the settings one after another and compares their texts, fonts and
 * closing behaviour with a table, then checks the layout of an overlong one. Each dialog is shown
 * over an empty host widget and is read through its own label accessors. The shared bullet list
 * serves both as expected text and, by its address, as the mark for rows that need the full
 * comparison.
 */
#include "presentation/settings/widgets/settings_help_dialogs.h"
#include "screen_harness.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace velun;
using test::ScreenHarness;

namespace {

// The five placeholders shared by the templates addressed to a member. Table rows refer to element
// 0 of this array itself, and the loop in the test relies on that address.
const char* const kMemberBullets[] = {
    "• {{firstName}} - Vorname des Mitglieds", "• {{lastName}} - Nachname des Mitglieds",
    "• {{famRs}} - Familienrechtsschutz (Ja/Nein)", "• {{mteSince}} - MTE seit (Datum)",
    "• {{signature}} - Ihre Signatur"};

// Collects the bullet texts in the order the dialog holds its labels, so a comparison by index
// also checks their order.
QStringList bulletTexts(SettingsHelpDialog* d)
{
    QStringList texts;
    for (QLabel* l : d->bulletLabels())
        texts.append(l->text());
    return texts;
}

} // namespace

// Eleven rows, one for each show function. Nine share the member bullets; the signature help and
// the import information have a first bullet of their own, and the latter has three bullets where
// the others have five.
TEST(SettingsHelpDialogs, ElevenDialogsShowTheirFixedTexts)
{
    ScreenHarness h("help-texts");
    auto* screen = h.push(new QWidget);
    // The function pointer lets one loop open all the dialogs. A new dialog needs a row here, with
    // the bullet count kept in step with its list.
    const struct {
        SettingsHelpDialog* (*show)(QWidget*);
        const char* title;
        const char* description;
        const char* heading;
        const char* firstBullet;
        int bullets;
        const char* footer;
    } cases[] = {
        {&showSignatureHelp, "Signatur verwenden",
         "Diese Signatur wird automatisch eingefügt, wenn Sie {{signature}} in Ihren Vorlagen verwenden.",
         "Verfügbare Variablen:", "• {{ogName}} - Name der Ortsgruppe", 5,
         "Die Werte werden aus den Ortsgruppen-Informationen oben übernommen."},
        {&showWhatsAppHelp, "WhatsApp Geburtstagsgruß",
         "Diese Vorlage wird verwendet, wenn Sie bei einem Geburtstag auf das WhatsApp-Symbol tippen.",
         "Verfügbare Variablen:", kMemberBullets[0], 5, "Die Nachricht wird direkt in WhatsApp geöffnet."},
        {&showBirthdayEmailHelp, "Email Geburtstagsgruß",
         "Diese Vorlage wird verwendet, wenn Sie bei einem Geburtstag auf das E-Mail-Symbol tippen. Ist sie leer, "
         "wird ein Standardtext genutzt.",
         "Verfügbare Variablen:", kMemberBullets[0], 5, "Der Entwurf wird in Ihrem E-Mail-Programm geöffnet."},
        {&showOutdatedDataHelp, "Email für veraltete Daten",
         "Diese Vorlage wird für Mitglieder verwendet, deren Daten länger als 365 Tage nicht aktualisiert wurden.",
         "Verfügbare Variablen:", kMemberBullets[0], 5,
         "Im Dashboard unter \"Veraltete Daten\" können Sie diese Mitglieder sehen."},
        {&showDataVerificationHelp, "Anschreiben Datenabgleich",
         "Diese Vorlage wird für allgemeine Datenabgleich-Anfragen an Mitglieder verwendet.", "Verfügbare Variablen:",
         kMemberBullets[0], 5, "Ideal für periodische Datenüberprüfungen oder Kontaktaufnahme."},
        {&showFamilienrechtsschutzHelp, "Email Familienrechtsschutz",
         "Diese Vorlage wird für Mitglieder ohne Familienrechtsschutz verwendet.", "Verfügbare Variablen:",
         kMemberBullets[0], 5, "Im Dashboard unter \"Familienrechtsschutz\" können Sie diese Mitglieder sehen."},
        {&showJugendHelp, "Email Jugend", "Diese Vorlage wird für die Massen-Email im Bereich \"Jugend\" verwendet.",
         "Verfügbare Variablen:", kMemberBullets[0], 5,
         "Im Dashboard unter \"Jugend\" können Sie Mitglieder bis zu einem wählbaren Alter ansprechen."},
        {&showSeniorenHelp, "Email Senioren",
         "Diese Vorlage wird für die Massen-Email im Bereich \"Senioren\" verwendet.", "Verfügbare Variablen:",
         kMemberBullets[0], 5,
         "Im Dashboard unter \"Senioren\" sehen Sie Mitglieder mit Beitragsgruppe Senior, Pensionär oder Rentner."},
        {&showBeamteHelp, "Email Beamte", "Diese Vorlage wird für die Massen-Email im Bereich \"Beamte\" verwendet.",
         "Verfügbare Variablen:", kMemberBullets[0], 5,
         "Im Dashboard unter \"Beamte\" sehen Sie Mitglieder mit Beitragsgruppe Beamte."},
        {&showFrauenvertretungHelp, "Email Frauenvertretung",
         "Diese Vorlage wird für die Massen-Email im Bereich \"Frauenvertretung\" verwendet.",
         "Verfügbare Variablen:", kMemberBullets[0], 5,
         "Im Bereich \"Frauenvertretung\" sehen Sie weibliche Mitglieder; diverse Mitglieder lassen sich über einen "
         "Schalter zuschalten."},
        {&showImportConfigInfo, "Import-Konfiguration",
         "Hier können Sie die Spaltennamen und das Dateinamen-Format für den CSV/XLSX-Import anpassen.",
         "Wann ist das nötig?", "• Wenn sich Spaltennamen in den Export-Dateien geändert haben", 3,
         "Standard-Dateiformat: yyyymmdd_OGName_all.csv"},
    };
    for (const auto& c : cases) {
        SettingsHelpDialog* d = c.show(screen);
        // The title is printed on failure, as the loop runs the same lines for all rows and the
        // line alone would not tell which dialog failed.
        ASSERT_TRUE(d->isVisible()) << c.title;
        EXPECT_EQ(d->windowTitle(), c.title);
        EXPECT_EQ(d->descriptionLabel()->text(), c.description);
        EXPECT_EQ(d->headingLabel()->text(), c.heading);
        EXPECT_TRUE(d->headingLabel()->font().bold());
        const QStringList bullets = bulletTexts(d);
        // Has to stop the test on a mismatch: first() and the index loop below rely on the count
        // being right.
        ASSERT_EQ(bullets.size(), c.bullets) << c.title;
        EXPECT_EQ(bullets.first(), c.firstBullet);
        // Compares addresses, not text. Rows built with kMemberBullets[0] match and get all five
        // bullets checked; a row with the same words in its own literal would be checked on the
        // first bullet only.
        if (c.firstBullet == kMemberBullets[0]) {
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(bullets[i], kMemberBullets[i]) << c.title;
        }
        EXPECT_EQ(d->footerLabel()->text(), c.footer);
        EXPECT_TRUE(d->footerLabel()->font().italic());
        EXPECT_EQ(d->understoodButton()->text(), "Verstanden");
        // QPointer turns null when its object is destroyed, so it tells a deleted dialog from a
        // merely hidden one. The short settling gives a deferred deletion time to run; d must not
        // be used after the click.
        QPointer<SettingsHelpDialog> guard(d);
        d->understoodButton()->click();
        ScreenHarness::settle(20);
        EXPECT_TRUE(guard.isNull()) << c.title << ": closed and gone";
    }
}

// Forty long bullets cannot fit a window of 420 by 300, so the text has to scroll while the button
// stays outside the scrolled part.
TEST(SettingsHelpDialogs, LongTextScrollsWhileTheButtonStaysInView)
{
    ScreenHarness h("help-scroll", {420, 300});
    auto* screen = h.push(new QWidget);
    QStringList bullets;
    for (int i = 0; i < 40; ++i)
        bullets.append(QStringLiteral("{{variable%1}} - eine lange Erklärung").arg(i));
    auto* d = showHelpDialog(screen, "Titel", "Beschreibung", "Überschrift", bullets, "Fußzeile");
    // Lets the layout finish first; the scroll range and the button's position are not settled
    // before that.
    QApplication::processEvents();
    EXPECT_GT(d->scrollArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(d->understoodButton()->isVisible());
    // Maps the button's lower edge into the dialog's coordinates. At a height of 300 it may be at
    // most 300, so the button is not cut off at the bottom.
    EXPECT_LE(d->understoodButton()->mapTo(d, QPoint(0, d->understoodButton()->height())).y(), d->height());
    d->close();
}
