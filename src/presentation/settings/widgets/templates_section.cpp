/*
 * Builds the settings section for editing salutations, message templates and mail subjects. The
 * tables at the top drive the constructor, which creates a TemplateEditor for each entry and files
 * it in a map under its column or key. An edit leaves as salutationChanged, templateChanged or
 * subjectChanged with that key and the whole text. New values come in through setValues, which
 * walks the same maps and relies on updateText to leave unchanged fields alone.
 */
#include "presentation/settings/widgets/templates_section.h"

#include "core/theme/app_theme.h"
#include "core/widgets/expansion_tile.h"
#include "core/widgets/symbol_icon.h"
#include "domain/models/email_subjects.h"
#include "presentation/settings/widgets/settings_help_dialogs.h"
#include "presentation/settings/widgets/settings_section.h"
#include "presentation/settings/widgets/template_editor.h"
#include "presentation/settings/widgets/template_variable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

const QColor kGrey(0x75, 0x75, 0x75);

// Describes one template block. The column chosen for the mode is at once the key in the maps, the
// key sent with templateChanged and the block's object name, so it must differ from row to row.
struct BlockOptions {
    const char* title;
    const char* lfTitle; // nullptr: the same in both modes
    const char* helpTooltip;
    // Called with the section itself as the context widget when the info button is clicked.
    SettingsHelpDialog* (*help)(QWidget*);
    const char* description;
    const char* column;
    const char* lfColumn; // nullptr: the same in both modes
    const char* subjectKey; // nullptr: no subject field
    // Chooses the menu: true offers the placeholders of signatureTemplateVariables, false those of
    // memberTemplateVariables.
    bool signature;
};

// The order of the rows is the order on the page and in blockColumns. A subject key must not occur
// in kGroupSubjects as well, because the editors of both tables share the map subjectEditors_.
// Only the WhatsApp birthday row has a title and column of its own for `lf`.
const BlockOptions kBlocks[] = {
    {"Signatur", nullptr, "Signatur-Hilfe", &showSignatureHelp,
     "Wird automatisch eingefügt wenn Sie {{signature}} verwenden.", "email_signature", nullptr, nullptr, true},
    {"WhatsApp Geburtstagsgruß", "WhatsApp Geburtstagsgruß (WB)", "WhatsApp-Hilfe", &showWhatsAppHelp,
     "Wird beim Klick auf WhatsApp bei Geburtstagen verwendet.", "whatsapp_birthday_template",
     "whatsapp_birthday_template_wb", nullptr, false},
    {"Email Geburtstagsgruß", nullptr, "Geburtstags-Email-Hilfe", &showBirthdayEmailHelp,
     "Wird beim Klick auf E-Mail bei Geburtstagen als Text verwendet.", "birthday_email_template", nullptr, "birthday",
     false},
    {"Email für veraltete Daten", nullptr, "Veraltete-Daten-Hilfe", &showOutdatedDataHelp,
     "Wird an Mitglieder mit Daten älter als 365 Tage gesendet.", "outdated_data_email_template", nullptr,
     "outdatedData", false},
    {"Anschreiben Datenabgleich", nullptr, "Datenabgleich-Hilfe", &showDataVerificationHelp,
     "Wird für allgemeine Datenabgleich-Anfragen verwendet.", "data_verification_template", nullptr,
     "dataVerification", false},
    {"Email Familienrechtsschutz", nullptr, "Familienrechtsschutz-Hilfe", &showFamilienrechtsschutzHelp,
     "Wird an Mitglieder ohne Familienrechtsschutz gesendet.", "familienrechtsschutz_template", nullptr,
     "familienrechtsschutz", false},
    {"Email Jugend", nullptr, "Jugend-Hilfe", &showJugendHelp,
     "Wird für die Massen-Email im Bereich \"Jugend\" verwendet.", "jugend_email_template", nullptr, "jugend", false},
    {"Email Senioren", nullptr, "Senioren-Hilfe", &showSeniorenHelp,
     "Wird für die Massen-Email im Bereich \"Senioren\" verwendet.", "senioren_email_template", nullptr, "senioren",
     false},
    {"Email Beamte", nullptr, "Beamte-Hilfe", &showBeamteHelp,
     "Wird für die Massen-Email im Bereich \"Beamte\" verwendet.", "beamte_email_template", nullptr, "beamte", false},
    {"Email Frauenvertretung", nullptr, "Frauenvertretung-Hilfe", &showFrauenvertretungHelp,
     "Wird für die Massen-Email im Bereich \"Frauenvertretung\" verwendet.", "frauenvertretung_email_template",
     nullptr, "frauenvertretung", false},
    {"Begrüßungsnachricht Neueintritte", nullptr, "Begrüßungs-Hilfe", &showWhatsAppHelp,
     "Wird bei Neueintritten (Bewegungen → Neueintritte) zum Begrüßen per Messenger/E-Mail verwendet.",
     "welcome_message_template", nullptr, "welcome", false},
};

// Subjects that belong to no template block. The key selects the stored entry and the built-in
// default, and is sent with subjectChanged.
const struct {
    const char* caption;
    const char* key;
} kGroupSubjects[] = {
    {"Gruppen-Mail (an Mitglieder)", "group"},     {"Nachricht an Vorstand", "board"},
    {"Nachricht an Fraktionsmitglieder", "faction"}, {"Nachricht an Kassenprüfer", "auditor"},
    {"Nachricht an Streikleiter", "strikeLeader"},  {"Statistik-Versand", "statistics"},
    {"SBV-Liste", "sbv"},
};

// The caption is what the user sees; the key is what salutationChanged sends and setValues looks
// up.
const struct {
    const char* caption;
    const char* key;
} kSalutations[] = {{"Männlich", "male"}, {"Weiblich", "female"}, {"Divers / neutral", "divers"}};

// Searches from the front, so the first of two entries with the same key wins. A missing key gives
// an empty string, and the editor then shows its hint.
QString entry(const TextEntries& entries, const QString& key)
{
    for (const auto& e : entries) {
        if (e.first == key)
            return e.second;
    }
    return {};
}

QLabel* smallGreyText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Starts from the label's own font, so only the size changes. Captions are made from this
    // label by reading its font back and raising the weight.
    QFont f = label->font();
    f.setPointSizeF(AppTheme::textPoints(12));
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(kGrey.name()));
    return label;
}

// The page's icon for this section: a sheet with lines of text.
QIcon descriptionIcon(const QColor& color)
{
    // 48 pixels at a ratio of 2 give a 24-unit drawing area: the sheet runs from 5 to 19 across
    // and from 3 to 21 down, with three text lines inside.
    QPixmap pixmap(48, 48);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2));
    p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
    for (const qreal y : {9.0, 13.0, 17.0})
        p.drawLine(QPointF(8.5, y), QPointF(15.5, y));
    p.end();
    return QIcon(pixmap);
}

} // namespace

// Builds all blocks once, for the mode given. Titles, columns and menus follow `lf` at this point,
// and setValues does not choose them again, it only replaces texts.
TemplatesSection::TemplatesSection(const QColor& accent, bool lf, const Texts& texts, const TextEntries& subjects,
                                   const TextEntries& salutations, QWidget* parent)
    : QWidget(parent), accent_(accent), lf_(lf)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    section_ = new SettingsSection(descriptionIcon(accent), QStringLiteral("Vorlagen & Signatur"),
                                   QStringLiteral("Email-Signatur, WhatsApp, Datenabgleich"), accent, this);
    column->addWidget(section_);
    QWidget* body = section_->body();
    QVBoxLayout* rows = section_->bodyLayout();
    auto* intro = new QLabel(QStringLiteral("Passen Sie Ihre Vorlagen und Signatur für Nachrichten an."), body);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    rows->addWidget(intro);

    // Salutations.
    salutationsBlock_ = addBlock(body, QStringLiteral("Anrede nach Geschlecht"));
    salutationsBlock_->setObjectName(QStringLiteral("salutations"));
    salutationsBlock_->bodyLayout()->addWidget(
        smallGreyText(QStringLiteral("Wird über den Platzhalter {{anrede}} in Vorlagen automatisch nach Geschlecht "
                                     "eingesetzt. Unbekanntes Geschlecht und Neueintritte nutzen die Divers-Anrede."),
                      salutationsBlock_->body()));
    for (const auto& s : kSalutations) {
        const QString key = QString::fromUtf8(s.key);
        auto* caption = smallGreyText(QString::fromUtf8(s.caption), salutationsBlock_->body());
        // Sets the caption apart from the explanation above it, which has the same size and
        // colour.
        QFont f = caption->font();
        f.setWeight(QFont::DemiBold);
        caption->setFont(f);
        salutationsBlock_->bodyLayout()->addWidget(caption);
        // The 1 asks for a single-line field. The key is captured by value, so each editor reports
        // under its own key after the loop has ended.
        auto* editor = new TemplateEditor(
            entry(salutations, key), [this, key](const QString& text) { Q_EMIT salutationChanged(key, text); },
            memberTemplateVariables(lf), accent, 1,
            QStringLiteral("z.B. „Sehr geehrter Herr {{lastName}}\" oder „Liebe:r\""), salutationsBlock_->body());
        // Adds the topic for assistive tools: the caption "Männlich" alone becomes "Anrede
        // Männlich".
        editor->setLabel(QStringLiteral("Anrede ") + caption->text());
        salutationEditors_.insert(key, editor);
        salutationsBlock_->bodyLayout()->addWidget(editor);
    }
    rows->addWidget(salutationsBlock_);

    // The eleven template blocks.
    for (const BlockOptions& options : kBlocks) {
        // Falls back to the common column when the row has none for `lf`. With lf true the
        // WhatsApp birthday row gives "whatsapp_birthday_template_wb", while the signature row
        // still gives "email_signature".
        const QString column = QString::fromUtf8(lf && options.lfColumn ? options.lfColumn : options.column);
        auto* block = addBlock(body, QString::fromUtf8(lf && options.lfTitle ? options.lfTitle : options.title));
        block->setObjectName(column);
        QWidget* blockBody = block->body();
        auto* descriptionRow = new QHBoxLayout;
        descriptionRow->addWidget(smallGreyText(QString::fromUtf8(options.description), blockBody), 1);
        auto* help = new QToolButton(blockBody);
        help->setIcon(symbolIcon(Symbol::Info, accent));
        help->setIconSize(QSize(20, 20));
        help->setAutoRaise(true);
        help->setToolTip(QString::fromUtf8(options.helpTooltip));
        // The button shows only an icon, so its tooltip text also serves as its name for assistive
        // tools.
        help->setAccessibleName(QString::fromUtf8(options.helpTooltip));
        connect(help, &QToolButton::clicked, this, [this, show = options.help] { show(this); });
        helpButtons_.insert(column, help);
        descriptionRow->addWidget(help, 0, Qt::AlignTop);
        block->bodyLayout()->addLayout(descriptionRow);
        // The signature and the WhatsApp birthday greeting have no subject key and so get no
        // subject field.
        if (options.subjectKey)
            // Named by its template: every block's field reads "Betreff" on screen.
            block->bodyLayout()->addWidget(subjectField(blockBody, QStringLiteral("Betreff"),
                                                        QString::fromUtf8(options.subjectKey), subjects,
                                                        templateSubjectVariables(),
                                                        QStringLiteral("Betreff ") + block->titleLabel()->text()));
        // A column missing from `texts` starts as an empty field. The 8 asks for a multi-line
        // editor, and the empty hint leaves it with the editor's default placeholder text.
        auto* editor = new TemplateEditor(
            texts.value(column), [this, column](const QString& text) { Q_EMIT templateChanged(column, text); },
            options.signature ? signatureTemplateVariables(lf) : memberTemplateVariables(lf), accent, 8, {}, blockBody);
        editor->setLabel(block->titleLabel()->text());
        // setValues finds the editor again through this entry; without it the field would keep its
        // first text.
        templateEditors_.insert(column, editor);
        blocks_.insert(column, block);
        block->bodyLayout()->addWidget(editor);
        rows->addWidget(block);
    }

    // Subjects of group and role mails.
    groupSubjectsBlock_ = addBlock(body, QStringLiteral("Betreffzeilen für Gruppen-/Rollen-Mails"));
    groupSubjectsBlock_->setObjectName(QStringLiteral("groupSubjects"));
    groupSubjectsBlock_->bodyLayout()->addWidget(
        smallGreyText(QStringLiteral("Betreff für Sammel-Mails an Gruppen und Rollen. Platzhalter: nur OG-Variablen "
                                     "(z.B. {{ogName}})."),
                      groupSubjectsBlock_->body()));
    // No separate name is passed, so the caption also names the field for assistive tools; these
    // captions already differ from each other.
    for (const auto& g : kGroupSubjects)
        groupSubjectsBlock_->bodyLayout()->addWidget(subjectField(groupSubjectsBlock_->body(),
                                                                  QString::fromUtf8(g.caption),
                                                                  QString::fromUtf8(g.key), subjects,
                                                                  groupSubjectVariables()));
    rows->addWidget(groupSubjectsBlock_);
}

// Makes a closed block without an icon. The caller still has to fill its bodyLayout() and add the
// block to the page's layout.
ExpansionTile* TemplatesSection::addBlock(QWidget* parent, const QString& title)
{
    auto* block = new ExpansionTile(QIcon(), title, false, parent);
    block->setChevronColor(accent_);
    return block;
}

// Builds a caption over a single-line subject editor and files the editor in subjectEditors_ under
// `key`, where setValues looks for it. The returned box is not yet in a layout; the caller adds
// it.
QWidget* TemplatesSection::subjectField(QWidget* parent, const QString& caption, const QString& key,
                                        const TextEntries& subjects, const QList<TemplateVariable>& variables,
                                        const QString& name)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = smallGreyText(caption, box);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    column->addWidget(label);
    // An empty field stands for the default subject, so the hint shows that default when there is
    // a built-in one for the key, and otherwise only says that empty means default.
    const QString fallback = EmailSubjects::builtInSubject(key);
    const QString hint = fallback.isEmpty() ? QStringLiteral("Betreff (leer = Standard)")
                                            : QStringLiteral("Standard: ") + fallback;
    auto* editor = new TemplateEditor(
        entry(subjects, key), [this, key](const QString& text) { Q_EMIT subjectChanged(key, text); }, variables,
        accent_, 1, hint, box);
    // `name` is for captions that repeat: each template block shows "Betreff", but the Jugend
    // block passes "Betreff Email Jugend".
    editor->setLabel(name.isEmpty() ? caption : name);
    subjectEditors_.insert(key, editor);
    column->addWidget(editor);
    return box;
}

// Sends none of the change signals, because updateText reports nothing, so it can be called in
// answer to one of them without starting a loop. A key missing from the arguments counts as empty
// text: a field last given "Hallo" is cleared, while one last given an empty text keeps what the
// user has typed since.
void TemplatesSection::setValues(const Texts& texts, const TextEntries& subjects, const TextEntries& salutations)
{
    for (auto it = templateEditors_.cbegin(); it != templateEditors_.cend(); ++it)
        it.value()->updateText(texts.value(it.key()));
    for (auto it = subjectEditors_.cbegin(); it != subjectEditors_.cend(); ++it)
        it.value()->updateText(entry(subjects, it.key()));
    for (auto it = salutationEditors_.cbegin(); it != salutationEditors_.cend(); ++it)
        it.value()->updateText(entry(salutations, it.key()));
}

// Makes the same choice of column as the constructor, so for the same `lf` the result matches the
// keys of templateEditors_, in page order. The two expressions have to change together.
QStringList TemplatesSection::blockColumns(bool lf)
{
    QStringList columns;
    for (const BlockOptions& options : kBlocks)
        columns.append(QString::fromUtf8(lf && options.lfColumn ? options.lfColumn : options.column));
    return columns;
}

} // namespace velun
