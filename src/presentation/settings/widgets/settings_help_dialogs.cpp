/*
 * Shows short help texts for the settings, mostly about message templates. Each public function
 * supplies its own wording and passes it to showHelpDialog, which creates the dialog, opens it
 * without blocking and lets it delete itself on closing. The dialog stacks description, bold
 * heading, bullets and italic footer in a scroll area and fits its height to the window it opens
 * over. The template texts share one heading and, apart from the signature help, one list of
 * variables.
 */
#include "presentation/settings/widgets/settings_help_dialogs.h"

#include "core/widgets/dialog_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velun {

namespace {

const QString kVariables = QStringLiteral("Verfügbare Variablen:");

// These lines are only displayed; nothing here replaces the variables. A variable added to or
// dropped from the templates has to be changed here by hand, and the one list then serves each of
// the member template dialogs.
const QStringList& memberBullets()
{
    static const QStringList bullets{
        QStringLiteral("{{firstName}} - Vorname des Mitglieds"),
        QStringLiteral("{{lastName}} - Nachname des Mitglieds"),
        QStringLiteral("{{famRs}} - Familienrechtsschutz (Ja/Nein)"),
        QStringLiteral("{{mteSince}} - MTE seit (Datum)"),
        QStringLiteral("{{signature}} - Ihre Signatur"),
    };
    return bullets;
}

// The parts a signature is made of. {{signature}} itself is missing because it stands for the
// finished text, and the member list names it instead.
const QStringList& signatureBullets()
{
    static const QStringList bullets{
        QStringLiteral("{{ogName}} - Name der Ortsgruppe"),
        QStringLiteral("{{position}} - Ihre Position/Amt"),
        QStringLiteral("{{ogMobile}} - OG Handynummer"),
        QStringLiteral("{{ogEmail}} - OG E-Mail-Adresse"),
        QStringLiteral("{{ogWebsite}} - Website"),
    };
    return bullets;
}

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Keeps the braces, quotes and line texts exactly as written, with no guess by QLabel at rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

SettingsHelpDialog::SettingsHelpDialog(const QString& title, const QString& description, const QString& heading,
                                       const QStringList& bullets, const QString& footer, QWidget* parent)
    : QDialog(parent)
{
    setMinimumWidth(360);
    setMaximumWidth(560);
    QVBoxLayout* column = addDialogFrame(this, title);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Text alone: the keyboard stops here to scroll it, and hears what it reads.
    scroll_->setAccessibleName(title);
    auto* content = new QWidget(scroll_);
    auto* texts = new QVBoxLayout(content);
    texts->setContentsMargins(0, 0, 0, 0);
    // Without the layout's own spacing, the gaps are just the 16 and 8 pixels added explicitly,
    // and the bullets follow each other closely as one list.
    texts->setSpacing(0);
    description_ = plainLabel(description, content);
    texts->addWidget(description_);
    texts->addSpacing(16);
    heading_ = plainLabel(heading, content);
    // font() returns a copy, so the change shows only once it is set on the label again.
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    texts->addWidget(heading_);
    texts->addSpacing(8);
    for (const QString& bullet : bullets) {
        bullets_.append(plainLabel(QStringLiteral("• ") + bullet, content));
        texts->addWidget(bullets_.last());
    }
    texts->addSpacing(16);
    footer_ = plainLabel(footer, content);
    QFont italic = footer_->font();
    italic.setItalic(true);
    footer_->setFont(italic);
    texts->addWidget(footer_);
    // Keeps the texts at the top when the scroll area is taller than they are.
    texts->addStretch(1);
    scroll_->setWidget(content);
    column->addWidget(scroll_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    understood_ = new QPushButton(QStringLiteral("Verstanden"), this);
    understood_->setProperty("variant", QStringLiteral("text"));
    // Enter closes the dialog. There is no choice to report, so closing it in another way makes no
    // difference.
    understood_->setDefault(true);
    connect(understood_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(understood_);
    column->addLayout(buttons);

    // As tall as the texts, but never taller than the window it opens over.
    content->adjustSize();
    const int wanted = content->sizeHint().height();
    // With texts 500 high over a window of 600, room is 380 and the rest scrolls; over a window of
    // 250 it would be 30, so the floor of 80 applies. Without a parent the texts get their full
    // height. This sets only a minimum, so the dialog can still be made taller.
    const int room = parent && parent->window() ? parent->window()->height() - 220 : wanted;
    scroll_->setMinimumHeight(qMax(80, qMin(wanted, room)));
}

// Returns at once, while the dialog is still open. The dialog is destroyed when it closes, so a
// caller must not use the pointer after that unless it tracks the object's life, with a QPointer
// for example.
SettingsHelpDialog* showHelpDialog(QWidget* context, const QString& title, const QString& description,
                                   const QString& heading, const QStringList& bullets, const QString& footer)
{
    auto* dialog = new SettingsHelpDialog(title, description, heading, bullets, footer, context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// The one caller of signatureBullets: this help explains what goes into the signature, not what
// goes into a message to a member.
SettingsHelpDialog* showSignatureHelp(QWidget* context)
{
    return showHelpDialog(
        context, QStringLiteral("Signatur verwenden"),
        QStringLiteral("Diese Signatur wird automatisch eingefügt, wenn Sie {{signature}} in Ihren Vorlagen verwenden."),
        kVariables, signatureBullets(),
        QStringLiteral("Die Werte werden aus den Ortsgruppen-Informationen oben übernommen."));
}

SettingsHelpDialog* showWhatsAppHelp(QWidget* context)
{
    return showHelpDialog(
        context, QStringLiteral("WhatsApp Geburtstagsgruß"),
        QStringLiteral("Diese Vorlage wird verwendet, wenn Sie bei einem Geburtstag auf das WhatsApp-Symbol tippen."),
        kVariables, memberBullets(), QStringLiteral("Die Nachricht wird direkt in WhatsApp geöffnet."));
}

// Neighbouring literals inside QStringLiteral are joined when compiling, so the blank at the end
// of a piece is what separates "das" from "E-Mail-Symbol". Keep it when rewrapping the text.
SettingsHelpDialog* showBirthdayEmailHelp(QWidget* context)
{
    return showHelpDialog(context, QStringLiteral("Email Geburtstagsgruß"),
                          QStringLiteral("Diese Vorlage wird verwendet, wenn Sie bei einem Geburtstag auf das "
                                         "E-Mail-Symbol tippen. Ist sie leer, wird ein Standardtext genutzt."),
                          kVariables, memberBullets(),
                          QStringLiteral("Der Entwurf wird in Ihrem E-Mail-Programm geöffnet."));
}

// The 365 days are part of the sentence and are not read from anywhere. If the limit changes, this
// text has to be changed with it.
SettingsHelpDialog* showOutdatedDataHelp(QWidget* context)
{
    return showHelpDialog(context, QStringLiteral("Email für veraltete Daten"),
                          QStringLiteral("Diese Vorlage wird für Mitglieder verwendet, deren Daten länger als 365 "
                                         "Tage nicht aktualisiert wurden."),
                          kVariables, memberBullets(),
                          QStringLiteral("Im Dashboard unter \"Veraltete Daten\" können Sie diese Mitglieder sehen."));
}

// Like the other member templates it takes the shared heading and bullets, so only title,
// description and footer are its own.
SettingsHelpDialog* showDataVerificationHelp(QWidget* context)
{
    return showHelpDialog(
        context, QStringLiteral("Anschreiben Datenabgleich"),
        QStringLiteral("Diese Vorlage wird für allgemeine Datenabgleich-Anfragen an Mitglieder verwendet."), kVariables,
        memberBullets(), QStringLiteral("Ideal für periodische Datenüberprüfungen oder Kontaktaufnahme."));
}

SettingsHelpDialog* showFamilienrechtsschutzHelp(QWidget* context)
{
    return showHelpDialog(
        context, QStringLiteral("Email Familienrechtsschutz"),
        QStringLiteral("Diese Vorlage wird für Mitglieder ohne Familienrechtsschutz verwendet."), kVariables,
        memberBullets(),
        QStringLiteral("Im Dashboard unter \"Familienrechtsschutz\" können Sie diese Mitglieder sehen."));
}

SettingsHelpDialog* showJugendHelp(QWidget* context)
{
    return showHelpDialog(
        context, QStringLiteral("Email Jugend"),
        QStringLiteral("Diese Vorlage wird für die Massen-Email im Bereich \"Jugend\" verwendet."), kVariables,
        memberBullets(),
        QStringLiteral("Im Dashboard unter \"Jugend\" können Sie Mitglieder bis zu einem wählbaren Alter ansprechen."));
}

// The contribution groups are named in the footer by hand; the text does not follow a change in
// how these members are selected.
SettingsHelpDialog* showSeniorenHelp(QWidget* context)
{
    return showHelpDialog(context, QStringLiteral("Email Senioren"),
                          QStringLiteral("Diese Vorlage wird für die Massen-Email im Bereich \"Senioren\" verwendet."),
                          kVariables, memberBullets(),
                          QStringLiteral("Im Dashboard unter \"Senioren\" sehen Sie Mitglieder mit Beitragsgruppe "
                                         "Senior, Pensionär oder Rentner."));
}

SettingsHelpDialog* showBeamteHelp(QWidget* context)
{
    return showHelpDialog(
        context, QStringLiteral("Email Beamte"),
        QStringLiteral("Diese Vorlage wird für die Massen-Email im Bereich \"Beamte\" verwendet."), kVariables,
        memberBullets(),
        QStringLiteral("Im Dashboard unter \"Beamte\" sehen Sie Mitglieder mit Beitragsgruppe Beamte."));
}

SettingsHelpDialog* showFrauenvertretungHelp(QWidget* context)
{
    return showHelpDialog(
        context, QStringLiteral("Email Frauenvertretung"),
        QStringLiteral("Diese Vorlage wird für die Massen-Email im Bereich \"Frauenvertretung\" verwendet."),
        kVariables, memberBullets(),
        QStringLiteral("Im Bereich \"Frauenvertretung\" sehen Sie weibliche Mitglieder; diverse Mitglieder lassen "
                       "sich über einen Schalter zuschalten."));
}

// Uses the same dialog for something other than variables, so it brings its own heading and puts
// the reasons for a change in the bullets. The temporary list lives until the call returns, which
// is enough because the dialog copies each line into a label.
SettingsHelpDialog* showImportConfigInfo(QWidget* context)
{
    return showHelpDialog(
        context, QStringLiteral("Import-Konfiguration"),
        QStringLiteral("Hier können Sie die Spaltennamen und das Dateinamen-Format für den CSV/XLSX-Import anpassen."),
        QStringLiteral("Wann ist das nötig?"),
        {QStringLiteral("Wenn sich Spaltennamen in den Export-Dateien geändert haben"),
         QStringLiteral("Wenn das Dateinamen-Format anders ist als erwartet"),
         QStringLiteral("Bei Verwendung von angepassten Export-Dateien")},
        QStringLiteral("Standard-Dateiformat: yyyymmdd_OGName_all.csv"));
}

} // namespace velun
