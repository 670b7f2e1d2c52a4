/*
 * Checks the text of the user manual and the screen that shows it, in the modes "og" and "lf". The
 * expected titles, the set of sections with a WB text and the quoted lines are tables at the top,
 * which the tests compare with the parsed sections and with the text read back from the tiles. The
 * first two tests work on the data alone. The others push a UserManualScreen, switch the mode
 * through the active view notifier and then fetch the tiles. Sections are numbered from 1 in the
 * tables, while tiles and titles are indexed from 0.
 */
#include "core/widgets/app_bar.h"
#include "core/widgets/expansion_tile.h"
#include "domain/providers/active_view_provider.h"
#include "presentation/settings/manual_section.h"
#include "presentation/settings/user_manual_screen.h"
#include "screen_harness.h"

#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace velun;
using test::ScreenHarness;

namespace {

// The position carries meaning: entry i is the title of section i + 1. A new section in the middle
// therefore shifts the indices in lfTitles(), the numbers in kLfTextSections and those in kQuoted,
// and changes the expected count of 27.
const QStringList kOgTitles{
    "Modi-Einstellungen", "Erste Schritte", "Dashboard", "Dashboard anpassen", "Geburtstage & Jubilare",
    "Mitgliederverwaltung", "Mitgliederliste exportieren", "Jugend-Bereich", "SBV-Bereich",
    "Mitglieder-Kategorien (Senioren, Beamte, Frauenvertretung)", "Vorstand & Funktionsträger",
    "Ehrenamtspauschale", "Bewegungen (nur CSV-Modus)", "Mitgliederstatistiken", "Änderungen", "Gruppen-Email",
    "Veraltete Daten", "Familienrechtsschutz", "Vorlagen & Variablen", "Eigene Felder (Custom Fields)",
    "Konfiguration sichern", "Import-Konfiguration", "Teilen & Dateien empfangen", "Push-Benachrichtigungen",
    "Telefonliste", "Weitere Einstellungen", "Tipps & Tricks"};

// Starts from the OG titles and replaces just the two that differ, so a changed common title needs
// an edit in one place. Indices 10 and 12 are sections 11 and 13, the same two for which the data
// test expects an lfTitle.
QStringList lfTitles()
{
    QStringList titles = kOgTitles;
    titles[10] = "Fraktionsmitglieder";
    titles[12] = "Austritte";
    return titles;
}

// Sections (numbered from 1) whose text differs in the WB mode.
const std::set<int> kLfTextSections{2, 3, 6, 7, 10, 11, 13, 16, 17, 18, 22};

// One row of expectations for one section. The strings are UTF-8 bytes and go through
// QString::fromUtf8 before they are compared, which keeps umlauts, dashes and German quotation
// marks intact.
struct Quoted {
    // Counted from 1 like the manual; the tile is found at section - 1.
    int section;
    // An empty list means that no line is looked for in that mode, as in section 13, which is
    // quoted only for the WB mode.
    std::vector<const char*> og; // lines of the OG text (also of the WB text where it has no own)
    // Read only for sections in kLfTextSections. For the others it is left empty, because the WB
    // mode shows the OG text there and the og lines are looked up again.
    std::vector<const char*> lf; // lines of the WB text
};

// Lines that the manual must hold word for word.
const Quoted kQuoted[] = {
    {1, {"OG-Modus (Harnwick-Manager):",
      "Für die Verwaltung einer einzelnen Ortsgruppe",
      "CSV-Import für Stammdaten und Bewegungen",
      "Vorstand, Kassenprüfer, Streikleiter verwalten",
      "Neueintritte, OG-Wechsel, Austritte anzeigen",
      "WB-Modus (Tolvar-Manager):",
      "Für die Verwaltung eines Wahlbetriebs mit mehreren Ortsgruppen",
      "XLSX-Import mit Listenführer-Format",
      "Fraktionsmitglieder verwalten",
      "Nur Austritte anzeigen (keine Neueintritte/Wechsel)",
      "Im Dashboard über OG/WB Button in der Kopfzeile",
      "Im Menü unter \"Modi-Auswahl\" konfigurieren",
      "Beide Datensätze existieren parallel und unabhängig",
      "Wichtig: Beide Modi nutzen separate Datensätze - ein Wechsel löscht keine Daten!"},
     {}},
    {2, {"Öffnen Sie das Menü (☰) und wählen Sie \"Daten importieren\".",
      "CSV Import: Für Stammdaten und Bewegungen (zwei separate Dateien)",
      "XLSX Import: Für Excel-Dateien (ohne Bewegungsdaten)",
      "Unter \"Vorlagen & Signatur\" können Sie Ihre Email- und WhatsApp-Vorlagen erstellen.",
      "Unter \"Geburtstags-Benachrichtigungen\" können Sie tägliche Erinnerungen aktivieren."},
     {"Öffnen Sie das Menü (☰) und wählen Sie \"WB Daten importieren\".", "Wählen Sie Ihre Listenführer-XLSX Datei aus.", "Wahlbetrieb-Bezeichnung (z.B. R.9.3)"}},
    {3, {"Tippen Sie auf eine Karte, um Details zu sehen oder Aktionen auszuführen."},
     {"Das WB Dashboard zeigt auf einen Blick:", "OG/WB Umschalter in der Kopfzeile"}},
    {4, {"Das Dashboard lässt sich individuell anordnen — getrennt für OG- und WB-Modus.",
      "Über das Anpassen-Symbol in der Kopfzeile aktivieren",
      "Sektionen und Kacheln per Drag & Drop (Griff-Symbol) neu anordnen",
      "Im Bearbeiten-Modus einzelne Kacheln/Karten per Auge-Symbol ausblenden",
      "Im Normal-Modus verschwinden sie (eine Sektion entfällt, wenn alle ihre Kacheln aus sind)",
      "Reihenfolge UND ausgeblendete Karten werden pro Modus (OG/WB) gespeichert",
      "„Standard wiederherstellen\" setzt Reihenfolge und Sichtbarkeit des aktuellen Modus zurück",
      "Der jeweils andere Modus bleibt unverändert"},
     {}},
    {5, {"Schaltet die Anzeige um zwischen Alle Mitglieder / Jugend / SBV / Senioren / Beamte / Frauenvertretung (Senioren und Beamte nur im OG-Modus)",
      "Jugend: nur Mitglieder unter der Jugend-Altersgrenze (Standard: unter 30 OG / unter 25 WB)",
      "SBV: nur Mitglieder mit gesetztem SBV-Kennzeichen",
      "Geburtstage und Jubilare haben jeweils einen eigenen Umschalter (getrennt einstellbar)",
      "Die zuletzt gewählte Gruppe bleibt erhalten",
      "Standard-Jubiläen: 25, 40, 50 Jahre, dann alle 5 Jahre ab 60 (60, 65, 70, 75, 80, ...)",
      "\"Alle ab Jahr X\" zeigt jeden Jahrestag ab diesem Jahr",
      "Formblatt 21 — Offizieller Velun-Antrag auf Ehrennadeln/Urkunden/Plaketten",
      "Eintrittsdatum zweizeilig (Tag.Monat / Jahr)"},
     {}},
    {6, {"Durchsuchbar nach Name oder Mitgliedsnummer",
      "Sortierbar nach Name oder Ort",
      "Anzeige: Nachname, Vorname",
      "Anzahl der Mitglieder: Tippen Sie auf das Personen-Symbol oben rechts",
      "\"Ins Telefonbuch speichern\" — Mitglied direkt als Kontakt speichern",
      "Langes Drücken auf ein Feld kopiert den Wert in die Zwischenablage",
      "Eigene Felder werden am Ende der Karte angezeigt",
      "Standardfelder per OG- und WB-Modus getrennt ein-/ausblenden"},
     {"Sortierbar nach Name, Ort oder Ortsgruppe", "OG-Zugehörigkeit und Wahlbetrieb"}},
    {7, {"Öffnen: Im Mitgliederverzeichnis auf das Export-Symbol (⬇) tippen.",
      "Excel — Re-importierbar (Spaltennamen entsprechen dem Import-Format)",
      "PDF — Druckformat (Querformat A4 mit deutschen Spaltenbezeichnungen)",
      "Leer lassen exportiert ohne Schutz",
      "Gruppiert in: Persönliche Daten, Kontakt, Betrieb & Beruf, Mitgliedschaft",
      "Nachname und Vorname sind Pflichtfelder und können nicht abgewählt werden",
      "Beitragsgruppe, Unternehmen, Betrieb, Ort, Geschlecht",
      "Alle Filter zeigen nur vorhandene Werte an",
      "Vorschau zeigt \"X von Y Mitgliedern werden exportiert\"",
      "\"Alle\" / \"Keine\" Buttons für Schnellauswahl"},
     {"Geschlecht, Berufsgruppe (Mehrfachauswahl)", "Ortsgruppe, Wahlbetrieb (nur im WB-Modus)"}},
    {8, {"Zeigt Mitglieder unter einer Altersgrenze (Standard: unter 30 OG / unter 25 WB)",
      "Ein Mitglied mit genau diesem Alter zählt nicht mehr zur Jugend",
      "Die Altersgrenze lässt sich im Bereich anpassen",
      "Stichtag wählbar — das Alter wird zu diesem Datum berechnet",
      "Massen-Email an alle Jugend-Mitglieder (BCC)"},
     {}},
    {9, {"Mitglieder werden manuell als SBV gekennzeichnet (Feld „SBV\")"},
     {}},
    {10, {"Senioren & Pensionäre — Beitragsgruppe enthält „senior\", „pension\" oder „rentner\"",
      "Beamte — Beitragsgruppe enthält „beamt\"",
      "Frauenvertretung — Mitglieder mit Geschlecht „weiblich\"; optional „divers\" zuschaltbar",
      "Massen-Email (BCC) mit eigener Vorlage je Kategorie (in den Einstellungen anpassbar)",
      "Hinweis: Senioren und Beamte sind nur im OG-Modus verfügbar."},
     {"Senioren und Beamte gibt es nur im OG-Modus."}},
    {11, {"Bearbeiten-Modus: Stift-Symbol in der Kopfzeile aktiviert Sortierung, Bearbeitung und Löschung",
      "Export als Excel, PDF oder Formblatt 20 (über das Download-Symbol); dabei optional „Ämter-Historie einbeziehen\"",
      "„Im Amt seit\" zeigt den frühesten durchgehenden Amtsbeginn aus der Historie",
      "Neues Amt übernehmen: Beim Bearbeiten den Schalter „Neues Amt übernehmen\" aktivieren (Amt + Datum, Standard heute) – das bisherige Amt wandert automatisch in die Historie, „Im Amt seit\" bleibt am frühesten Datum",
      "Das aktuelle Amt steht oben in der Ämter-Historie und lässt sich dort löschen: das vorherige Amt wird dann wieder aktuell (bzw. das Mitglied verlässt den Vorstand, wenn es kein früheres Amt gibt)",
      "Zählt 10 und 20 Jahre (plus frei konfigurierte Zusatzjahre) Vorstandszugehörigkeit",
      "Einstellungen (Ein/Aus, Vorlaufzeit, Zusatzjahre) über das Jubiläums-Symbol in der Kopfzeile"},
     {}},
    {12, {"Erfassen Sie den Velun-Antrag „Ehrenamtspauschale\" (Formblatt 13) monatlich. Nur im OG-Modus verfügbar.",
      "„Heute erfassen\" — schnelles Erfassen des heutigen Tages (legt den Monat bei Bedarf an)",
      "„Meine Monate\" — Übersicht aller Monate; ein Warn-Symbol erscheint bei einem offenen Eintrag oder nicht abgeschlossenem Vormonat",
      "Dauer wählen: bis 4 Stunden (5 €) oder über 4 Stunden (10 €)",
      "„Später ergänzen\" markiert den Tag als Erinnerung (sonst nur mit Dauer und Grund speicherbar)",
      "Summen-Karte mit Tagen und Euro-Betrag (höchstens 80 € pro Monat)",
      "Tag antippen zum Erfassen/Ändern; jede Änderung wird sofort gespeichert",
      "„Als fertig markiert\" und der Export sind erst möglich, wenn alle erfassten Tage vollständig sind",
      "„Zur Prüfung senden (App-Datei)\" — sendet den Antrag als Datei an die OG-Vorsitzenden",
      "„Anträge prüfen\" (Kachel, Menü oder Datenverwaltung) — empfangene App-Dateien importieren",
      "Anträge sind pro Person gruppiert; „Prüfen & gegenzeichnen\" setzt Ihre Unterschrift, „Weiterleiten\" erzeugt das gegengezeichnete PDF oder eine App-Datei"},
     {}},
    {13, {},
     {"Im WB-Modus werden Austritte automatisch aus dem Austritts-Datum\nin der XLSX-Datei erkannt und angezeigt."}},
    {14, {"Wird beim Stammdaten-Import automatisch fortgeschrieben",
      "„Gesamt\" nutzt die vollständige Import-Historie",
      "Kategorie-Linien (Berufsgruppe, Unternehmen bzw. Ortsgruppe im WB-Modus, Beitragsgruppe) ab Einführung der Statistik",
      "Auswertung über das Dropdown „Auswertung\" wählen (Gesamt / Berufsgruppe / …)",
      "„Alte Liste nachtragen\" — eine ältere Export-Datei einlesen, um die Historie zu ergänzen (ohne die aktuellen Mitgliederdaten zu ändern)",
      "„Alte Statistikdaten löschen\"",
      "Erreichbar über das Menü und die Dashboard-Sektion „Mitgliederstatistiken\"."},
     {}},
    {15, {"Beim Stammdaten-Import erkennt die App automatisch, was sich gegenüber der letzten Liste geändert hat.",
      "Geänderte Daten (Name, Adresse, Kontakt, Unternehmen, Berufs-/Beitragsgruppe, Ortsgruppe)",
      "Markierung auf der Mitgliederkarte (alt → neu) mit „Quittieren\"",
      "Symbol in der Mitgliederliste und Filter „Nur geänderte Daten\"",
      "Überblick „Änderungen\" (Menü, mit Zähler-Badge) — sortier- und filterbar (Neu / Geändert / Entfernt)",
      "Einzeln oder gesammelt („Alle quittieren\")",
      "Quittierte Änderungen verschwinden aus der Übersicht"},
     {}},
    {16, {"Schließen Sie einzelne Mitglieder aus (roter Button)",
      "Tippen Sie auf \"Email senden\"",
      "Nur veraltete Daten anzeigen",
      "Die Empfänger werden als BCC hinzugefügt (nicht sichtbar füreinander)."},
     {"Ortsgruppe, Wahlbetrieb"}},
    {17, {"Zeigt Mitglieder deren Daten älter als 365 Tage sind (MTE-Datum).",
      "Senioren/Pensionäre",
      "Verwitwete",
      "Elternzeit",
      "Mindestbeitrag",
      "Diese können über Checkboxen einbezogen werden.",
      "Kontaktieren Sie die Mitglieder per Email, um Daten zu aktualisieren."},
     {"Sortierbar nach Name, Ort oder Ortsgruppe"}},
    {18, {"Zeigt Mitglieder ohne Familienrechtsschutz (FamRs = 0 oder leer).",
      "Email-Vorlage kann in den Einstellungen unter \"Vorlagen & Signatur\" angepasst werden."},
     {"Zeigt Mitglieder ohne Familienrechtsschutz (FamRs = false oder leer)."}},
    {19, {"{{firstName}} - Vorname",
      "{{lastName}} - Nachname",
      "{{company}} - Unternehmen",
      "{{location}} - Betrieb",
      "{{street}}, {{postalCode}}, {{city}} - Adresse",
      "{{email}}, {{mobile}}, {{phone}} - Kontakt",
      "{{famRs}} - Familienrechtsschutz (Ja/Nein)",
      "{{mteSince}} - MTE seit (Datum)",
      "{{anrede}} - Geschlechtsabhängige Anrede (männlich/weiblich/divers)",
      "{{salutation}} - Importierte Briefanrede (roh)",
      "{{signature}} - Fügt Ihre Signatur ein",
      "{{myName}} - Ihr Name",
      "{{ogName}} - Ortsgruppen-Name",
      "{{position}} - Ihr Amt",
      "{{ogMobile}}, {{ogEmail}} - OG-Kontakt",
      "{{ogWebsite}} - Website",
      "Einstellungen → Vorlagen & Signatur → „Anrede nach Geschlecht\"",
      "Drei Anreden hinterlegbar (männlich/weiblich/divers), {{anrede}} zieht automatisch die passende",
      "Fallback bei unbekanntem/leerem Geschlecht und bei Neueintritten: die Divers-Anrede",
      "Zu jeder per E-Mail versendbaren Nachricht lässt sich ein eigener Betreff hinterlegen (mit Platzhaltern; leer = Standardbetreff)",
      "Vorlagen-Blöcke und Betreffzeilen sind einzeln einklappbar (standardmäßig eingeklappt)"},
     {}},
    {20, {"Einstellungen → Mitgliederkarte anpassen → Eigene Felder",
      "Feldname, Typ und Modus (OG/WB/Beide) wählen",
      "Text — beliebiger Text",
      "Zahl — numerischer Wert",
      "Datum — Datumsauswahl",
      "Ja/Nein — Checkbox",
      "Beim nächsten CSV/XLSX-Import werden Werte automatisch übernommen",
      "Über \"Werte aus vorhandenen Daten übernehmen\" sofort aus der letzten Import-Datei laden",
      "Werte werden lokal gespeichert und bleiben beim nächsten Import erhalten",
      "Felddefinitionen werden in der Konfigurationssicherung mitgespeichert",
      "Feldwerte werden NICHT gesichert (mitgliederbezogene Daten)"},
     {}},
    {21, {"Einstellungen → Konfiguration Sicherung → Exportieren",
      "Wählen Sie die gewünschten Bereiche (alle standardmäßig deaktiviert)",
      "Einstellungen → Konfiguration Sicherung → Importieren",
      "Nur Bereiche, die in der Datei vorhanden sind, können gewählt werden",
      "Beim Import werden Vorstand, Kassenprüfer und Streikleiter verglichen",
      "\"Zusammenführen\" — beide Versionen behalten",
      "\"Datei verwenden\" — lokale Daten ersetzen",
      "\"Lokal behalten\" — Import ignorieren",
      "Enthält NICHT: Mitgliederdaten (diese werden über CSV/XLSX importiert)"},
     {}},
    {22, {"Gehen Sie zu Einstellungen → Import-Konfiguration",
      "Wählen Sie den entsprechenden Bereich (Stammdaten, Bewegungen, XLSX)",
      "Erwartetes Muster: yyyymmdd_OGName_all — Ortsgruppe und Datum werden automatisch erkannt",
      "Passt der Name nicht, fragt die App Ortsgruppe und Datum ab"},
     {"Wählen Sie \"WB XLSX Spaltenzuordnung\"", "Adressen_ID → Mitglieds-ID", "Vorname, Nachname → Name", "Og Name → Ortsgruppen-Zuordnung", "Wahlbetrieb → Betriebszuordnung", "Austritt → Austrittsdatum (falls vorhanden)", "Die Spaltenzuordnung wird beim Import automatisch angewendet."}},
    {23, {"Sie können Import-Dateien direkt aus anderen Apps an Velun Manager übergeben (Android & iOS).",
      "Excel (.xlsx/.xls) und CSV — Stammdaten oder Bewegungen",
      "JSON — Konfigurationssicherung oder Ehrenamts-Prüfdatei (wird automatisch erkannt)",
      "Hinweis: Auf dem Desktop (Windows/macOS/Linux) erfolgt der Import wie gewohnt über das Menü."},
     {}},
    {24, {"Gehen Sie zu Einstellungen → Geburtstags-Benachrichtigungen",
      "Wählen Sie je Schalter die Uhrzeit (Standard: 08:00 Uhr)",
      "OG und WB lassen sich unabhängig aktivieren – nur OG, nur WB oder beide",
      "Jeder Modus hat seine eigene Uhrzeit",
      "Es werden jeweils die Geburtstage des passenden Modus gemeldet",
      "Tägliche Push-Benachrichtigung zur eingestellten Uhrzeit",
      "Test-Benachrichtigung zum Testen der Funktion",
      "Beim ersten Aktivieren wird nach der Berechtigung gefragt",
      "Bei iOS: Unter Einstellungen → Mitteilungen → Velun Manager prüfen"},
     {}},
    {25, {"Status-Anzeige: Erreicht (grün), Nicht erreicht (orange), Offen (grau)",
      "Bereich: Ortsgruppe (WB-Modus) bzw. Unternehmen (OG-Modus) – Mehrfachauswahl",
      "Status: Erreicht / Nicht erreicht / Unterlagen / Keine Unterlagen / Nicht zugewiesen",
      "„Filter zurücksetzen\" leert alle Filter",
      "Menü (⋮) → \"Delegation\" um Delegierte zu verwalten",
      "Delegierte anlegen (Name, Farbe, Notizen)",
      "Menü (⋮) → \"Delegation exportieren\"",
      "JSON — für den Re-Import in einer anderen App-Instanz",
      "PDF — Druckliste für den Delegierten",
      "Excel — vollständige Tabelle für den Import in Velun Manager",
      "Pro Delegiertem wird eine separate Datei erstellt",
      "Menü (⋮) → \"Delegation importieren\"",
      "Datei erneut öffnen: vorhandene Markierungen werden übernommen"},
     {}},
    {26, {"Standard-Messenger wählen (WhatsApp, Telegram, Signal, SMS)",
      "Es werden nur installierte Apps zur Auswahl angeboten",
      "E-Mail-Trennzeichen für Sammel-Mails: Automatisch, Komma oder Semikolon",
      "Achtung: nicht umkehrbar — vorher ggf. Konfiguration exportieren"},
     {}},
    {27, {"Filterreset: \"Filter zurücksetzen\" löscht alle aktiven Filter",
      "Mitgliederanzahl: Auf das Personen-Symbol oben rechts tippen",
      "Konfiguration teilen: Export der Einstellungen als JSON-Datei für andere Geräte"},
     {}},
};

// Reads the text as the tile shows it. The label holds rich text, so it is parsed as HTML and
// turned back into plain text, which makes the comparison independent of tags and entities.
QString bodyText(ExpansionTile* tile)
{
    // The label is found by its object name, so renaming it in the screen makes this return an
    // empty string, and the quoted lines are then reported as not found.
    auto* label = tile->body()->findChild<QLabel*>(QStringLiteral("manualText"));
    if (!label)
        return {};
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

// The shown lines without indentation, bullets and step numbers, between line breaks, so
// that a quoted line is found only as whole lines.
QString normalisedLines(const QString& text)
{
    // Stands at the start of a line only and is removed once, after the indentation is trimmed: "
    // • Text" becomes "Text" and "2. Text" becomes "Text". A step number of two digits doesn't
    // match and would stay in the line.
    static const QRegularExpression prefix(QStringLiteral("^(• |- |\\d\\. )"));
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n')))
        lines.append(line.trimmed().remove(prefix));
    // The added breaks at both ends give the first and the last line the same surroundings as the
    // ones between, so a search for break, line, break finds them too.
    return QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Takes the first label in the header that has a pixmap, which passes over the title label. A
// header without a symbol yields a null image.
QImage symbolImage(ExpansionTile* tile)
{
    for (auto* label : tile->header()->findChildren<QLabel*>()) {
        if (!label->pixmap().isNull())
            return label->pixmap().toImage();
    }
    return {};
}

// The colour of the most opaque pixel of a symbol.
QColor symbolColour(const QImage& img)
{
    // Starts fully transparent, so that any pixel with some opacity replaces it. The edges of a
    // smoothed symbol are partly transparent and their colour may be rounded, so they are a poor
    // witness of the colour it was painted in.
    QColor best(0, 0, 0, 0);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Strictly greater, so among equally opaque pixels the first one, row by row from the
            // top, is kept.
            if (c.alpha() > best.alpha())
                best = c;
        }
    }
    // Without a single fully opaque pixel the result is an invalid colour. That equals none of the
    // expected ones, so an empty or faint symbol fails the test; a null image ends here as well,
    // since its loops never run.
    return best.alpha() == 255 ? best : QColor();
}

// Keeps just the opacity of each pixel. Two symbols of the same shape and size compare equal here
// even if they are painted in different colours.
QImage alphaMask(const QImage& img)
{
    return img.convertToFormat(QImage::Format_Alpha8);
}

// Brings the screen into a mode by way of the provider, as opposed to calling the screen itself.
// Tiles should be fetched after this call, because a new mode shows the page afresh.
void switchMode(ScreenHarness& h, const char* mode)
{
    auto& notifier = h.container().notifier(activeViewProvider);
    // The stored state is awaited first, so that the mode is set on a notifier that has finished
    // loading.
    test::await(notifier.loaded());
    test::await(notifier.setActiveView(mode));
    // Lets pending events run, so that the layout and anything queued by the change are done
    // before the caller looks at the screen.
    QApplication::processEvents();
}

} // namespace

// Ties the shipped data to the tables above, so that a section added, moved or given a WB variant
// without an update of the tables is noticed here, apart from any widget.
TEST(ManualSection, ShippedTextHasTwentySevenSectionsWithTheirWbVariants)
{
    const QList<ManualSection>& sections = manualSections();
    // Stops the test on a wrong count, because the loop uses the same index for kOgTitles.
    ASSERT_EQ(sections.size(), 27);
    std::set<QString> symbols;
    for (int i = 0; i < sections.size(); ++i) {
        const ManualSection& s = sections[i];
        const int number = i + 1;
        EXPECT_EQ(s.title, kOgTitles[i]);
        // A filled variant field must occur in exactly the listed sections: a missing one fails
        // just like one too many. Two sections have a WB title, and only section 13 has a WB
        // symbol as well.
        EXPECT_EQ(!s.lfTitle.isEmpty(), number == 11 || number == 13) << number;
        EXPECT_EQ(!s.lfIcon.isEmpty(), number == 13) << number;
        EXPECT_EQ(!s.lfText.isEmpty(), kLfTextSections.count(number) == 1) << number;
        // Catches a WB text that merely repeats the OG text. For a section without a WB text it
        // also requires that the OG text isn't empty, since two empty strings would be equal.
        EXPECT_NE(s.lfText, s.text) << number;
        symbols.insert(s.icon);
        if (!s.lfIcon.isEmpty())
            symbols.insert(s.lfIcon);
    }
    // The set drops duplicates: 27 symbols plus the one WB symbol of section 13 give 28 only if no
    // two are the same.
    EXPECT_EQ(symbols.size(), 28u) << "every section has a symbol of its own";
}

// The parser must throw an AppException for each kind of damage and not return a shortened or
// empty list, which would show up only as missing sections on the screen.
TEST(ManualSection, MalformedTextIsRefusedWithAMessage)
{
    // The cases go from the outside in: no JSON at all, a wrong root, "sections" that is no array,
    // an entry that is no object, and then entries with a missing or wrongly typed field, down to
    // a null among the text lines.
    const char* cases[] = {
        "",
        "[]",
        "{\"sections\": {}}",
        "{\"sections\": [1]}",
        "{\"sections\": [{\"icon\": \"x\", \"title\": \"T\"}]}",
        "{\"sections\": [{\"icon\": \"x\", \"title\": \"T\", \"text\": \"one line\"}]}",
        "{\"sections\": [{\"icon\": \"x\", \"title\": 5, \"text\": []}]}",
        "{\"sections\": [{\"icon\": \"x\", \"title\": \"T\", \"text\": [\"a\", null]}]}",
    };
    for (const char* c : cases)
        EXPECT_THROW(parseManualSections(QByteArray(c)), AppException) << c;

    // The smallest accepted input: a section with an OG and a WB text but no WB title, so that
    // both the choice of a variant and the fallback can be seen.
    const auto parsed = parseManualSections(
        R"({"sections": [{"icon": "x", "title": "T", "text": ["a", "", "• b"], "lfText": ["c"]}]})");
    ASSERT_EQ(parsed.size(), 1);
    // The lines of the array are joined with line breaks and an empty string becomes an empty
    // line, so the three entries give "a", a blank line and "• b".
    EXPECT_EQ(parsed[0].textFor(false), "a\n\n• b");
    EXPECT_EQ(parsed[0].textFor(true), "c");
    // No lfTitle was given, so the WB mode falls back to the common title.
    EXPECT_EQ(parsed[0].titleFor(true), "T");
}

// Looks at the page as a whole: the title of the bar, the order of the tiles, their closed state
// and the place of the version line.
TEST(UserManualScreen, ShowsEachModesSectionsInOrderCollapsedWithTheVersionLast)
{
    ScreenHarness h("manual-order");
    auto* screen = h.push(new UserManualScreen(h.container()));
    // The third entry goes back to "og" after "lf", so that the way back is covered too and
    // nothing of the WB page may remain in the titles or the bar.
    const struct {
        const char* mode;
        const char* barTitle;
        QStringList titles;
    } modes[] = {{"og", "Benutzerhandbuch", kOgTitles}, {"lf", "WB Benutzerhandbuch", lfTitles()},
                 {"og", "Benutzerhandbuch", kOgTitles}};
    for (const auto& m : modes) {
        switchMode(h, m.mode);
        EXPECT_EQ(screen->appBar()->title(), m.barTitle);
        QStringList shown;
        int bottomOfLast = 0;
        // The tiles are asked for again in each mode, since those of the previous mode may no
        // longer belong to the page.
        for (ExpansionTile* tile : screen->sectionTiles()) {
            shown.append(tile->titleLabel()->text());
            EXPECT_FALSE(tile->isExpanded()) << tile->titleLabel()->text().toStdString();
            // The bottom edge is mapped into the coordinates of the scrolled content, so it
            // doesn't depend on the scroll position or on how deep the tile is nested. Each round
            // overwrites it, which leaves the value of the last tile.
            bottomOfLast = tile->mapTo(screen->scrollArea()->widget(), QPoint(0, tile->height())).y();
        }
        EXPECT_EQ(shown, m.titles) << m.mode;
        auto* version = screen->scrollArea()->widget()->findChild<QLabel*>(QStringLiteral("version"));
        // Must stop the test here, because the next lines use the pointer.
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->text(), "Version 2.7.1");
        EXPECT_GT(version->y(), bottomOfLast) << m.mode;
    }
}

// Compares the quoted lines with what the tiles hold in each mode, so it covers the path from the
// data through the choice of the variant to the label.
TEST(UserManualScreen, EveryQuotedLineAppearsWordForWord)
{
    ScreenHarness h("manual-lines");
    auto* screen = h.push(new UserManualScreen(h.container()));
    for (const char* mode : {"og", "lf"}) {
        const bool lf = QLatin1String(mode) == QLatin1String("lf");
        switchMode(h, mode);
        const auto tiles = screen->sectionTiles();
        // A shorter list would make the index below run past its end, as the sections go up to 27.
        ASSERT_EQ(tiles.size(), 27);
        for (const Quoted& q : kQuoted) {
            const QString text = bodyText(tiles[q.section - 1]);
            // The body must not begin or end with blank space or empty lines, whatever the quoted
            // lines say.
            EXPECT_EQ(text, text.trimmed()) << "section " << q.section << " " << mode;
            const QString lines = normalisedLines(text);
            const bool ownLf = kLfTextSections.count(q.section) == 1;
            // Only a section with a WB text of its own is checked against the WB lines, and only
            // in "lf". Section 4 is checked with its OG lines in both modes, section 2 with a
            // different list in each.
            const auto& expected = lf && ownLf ? q.lf : q.og;
            // The breaks on both sides demand a whole line: "Elternzeit" isn't found if the manual
            // says more on that line. An entry may itself contain a break, as in section 13, and
            // then has to match two lines in a row.
            for (const char* line : expected)
                EXPECT_TRUE(lines.contains(QLatin1Char('\n') + QString::fromUtf8(line) + QLatin1Char('\n')))
                    << "section " << q.section << " " << mode << ": " << line;
        }
    }
    // The WB directory has no member count.
    EXPECT_FALSE(bodyText(screen->sectionTiles()[5]).contains("Anzahl der Mitglieder"));
}

// Covers what changes while the page is in use: tiles opened by a click, and the symbols after a
// change of mode.
TEST(UserManualScreen, TilesOpenOnTheirOwnAndSymbolsTakeTheModesColour)
{
    // The window has a fixed size, so that two open tiles make the page higher than the view and
    // the scroll bar gets a range.
    ScreenHarness h("manual-tiles", {900, 600});
    auto* screen = h.push(new UserManualScreen(h.container()));
    switchMode(h, "og");
    auto tiles = screen->sectionTiles();
    // Two tiles are opened one after the other. The first must stay open when the second opens,
    // and a tile between them must stay closed.
    QTest::mouseClick(tiles[0]->header(), Qt::LeftButton);
    QTest::mouseClick(tiles[4]->header(), Qt::LeftButton);
    EXPECT_TRUE(tiles[0]->isExpanded());
    EXPECT_TRUE(tiles[4]->isExpanded());
    EXPECT_FALSE(tiles[1]->isExpanded());
    // The range of the scroll bar is updated by the layout, so the events must run before it is
    // read.
    QApplication::processEvents();
    EXPECT_GT(screen->scrollArea()->verticalScrollBar()->maximum(), 0);

    // Kept as images before the switch, so that they can be compared later without touching the
    // tiles of the OG page again.
    const QImage ogFirst = symbolImage(tiles[0]), ogMovements = symbolImage(tiles[12]);
    EXPECT_EQ(symbolColour(ogFirst), QColor(0x01, 0x81, 0x33));

    switchMode(h, "lf");
    // Fetched anew for the WB page; the first tile was open in "og" and must now be closed.
    tiles = screen->sectionTiles();
    EXPECT_FALSE(tiles[0]->isExpanded()) << "a new mode shows the page afresh";
    const QImage lfFirst = symbolImage(tiles[0]), lfExits = symbolImage(tiles[12]);
    EXPECT_EQ(symbolColour(lfFirst), QColor(0x00, 0x79, 0x6B));
    // Section 1 has no WB symbol, so the shape must be the same in both modes while the colour
    // changes. A difference here would mean that more than the colour was altered.
    EXPECT_EQ(alphaMask(lfFirst), alphaMask(ogFirst));
    // Section 13 is the one with a WB symbol. Comparing the masks proves a different shape, as the
    // colours differ between the modes anyway.
    EXPECT_NE(alphaMask(lfExits), alphaMask(ogMovements));
}
