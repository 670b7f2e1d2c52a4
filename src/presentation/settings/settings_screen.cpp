/*
 * Builds the settings page, fills it from the stored settings row and writes changes back to the
 * database. The held values live in form_ rather than in the widgets: signal handlers copy edits
 * into form_ and build() creates the widgets from it, which lets a mode switch replace the whole
 * form. loadSettings() has to get through applyRow() before saving is possible. Form fields wait
 * for saveSettings(), while the signature, the mode choice and the jubilee reset are stored at
 * once. After a successful write or import the affected providers are refreshed so that their
 * readers get the new data.
 */
#include "presentation/settings/settings_screen.h"

#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/utils/stored_int.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "core/widgets/text_form_field.h"
#include "data/database/app_database.h"
#include "domain/models/email_subjects.h"
#include "domain/models/salutations.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/auditor_providers.h"
#include "domain/providers/board_providers.h"
#include "domain/providers/custom_field_providers.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/home_count_providers.h"
#include "domain/providers/import_refresh.h"
#include "domain/providers/member_providers.h"
#include "domain/providers/phone_list_providers.h"
#include "domain/providers/settings_provider.h"
#include "domain/providers/strike_leader_providers.h"
#include "domain/services/config_service.h"
#include "domain/services/data_management_service.h"
#include "domain/services/notification_service.h"
#include "presentation/ehrenamt/widgets/signature_capture_screen.h"
#include "presentation/ehrenamt/widgets/signature_preview.h"
#include "presentation/member/member_card_config_screen.h"
#include "presentation/settings/column_mapping_screen.h"
#include "presentation/settings/user_manual_screen.h"
#include "presentation/settings/widgets/birthday_notification_section.h"
#include "presentation/settings/widgets/config_options_dialog.h"
#include "presentation/settings/widgets/settings_help_dialogs.h"
#include "presentation/settings/widgets/settings_section.h"
#include "presentation/settings/widgets/sync_conflict_dialog.h"
#include "presentation/settings/widgets/template_editor.h"
#include "presentation/settings/widgets/template_variable.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

const QColor kOgAccent(0x01, 0x81, 0x33);
const QColor kLfAccent(0x00, 0x79, 0x6B);
// Asked from the current theme on each call instead of being a constant like the accents above.
// Labels that put the colour into their style sheet keep the shade they were built with.
QColor grey()
{
    return AppTheme::current().mutedText;
}

QColor orange()
{
    return AppTheme::current().ink(QColor(0xFF, 0x98, 0x00));
}

// The eleven message templates besides the signature, by column.
const char* const kTemplateColumns[] = {
    "whatsapp_birthday_template", "whatsapp_birthday_template_wb", "birthday_email_template",
    "outdated_data_email_template", "data_verification_template", "familienrechtsschutz_template",
    "jugend_email_template", "senioren_email_template", "beamte_email_template", "frauenvertretung_email_template",
    "welcome_message_template",
};

// An id other than the three tested here, an empty one included, reads as WhatsApp, so the
// subtitle of "Kommunikation" can show a name for whatever is held. messengerColor() tests the
// same ids and has the same fallback; a new messenger needs a branch in both.
QString messengerDisplayName(const QString& id)
{
    if (id == QLatin1String("telegram"))
        return QStringLiteral("Telegram");
    if (id == QLatin1String("signal"))
        return QStringLiteral("Signal");
    if (id == QLatin1String("sms"))
        return QStringLiteral("SMS");
    return QStringLiteral("WhatsApp");
}

QColor messengerColor(const QString& id)
{
    if (id == QLatin1String("telegram"))
        return QColor(0x21, 0x96, 0xF3);
    if (id == QLatin1String("signal"))
        return QColor(0x3F, 0x51, 0xB5);
    if (id == QLatin1String("sms"))
        return QColor(0xFF, 0x98, 0x00);
    return QColor(0x4C, 0xAF, 0x50);
}

// Only the dot's colour depends on this table. The entries offered come from emailApps_, so a
// program without a colour here still appears in the list, with a grey dot.
QColor emailAppColor(const QString& id)
{
    static const QHash<QString, QColor> colours{
        {QStringLiteral("apple_mail"), QColor(0x60, 0x7D, 0x8B)}, {QStringLiteral("spark"), QColor(0x0D, 0x47, 0xA1)},
        {QStringLiteral("gmail"), QColor(0xF4, 0x43, 0x36)},      {QStringLiteral("outlook"), QColor(0x21, 0x96, 0xF3)},
        {QStringLiteral("protonmail"), QColor(0x9C, 0x27, 0xB0)}, {QStringLiteral("yahoo"), QColor(0x67, 0x3A, 0xB7)},
        {QStringLiteral("fastmail"), QColor(0x3F, 0x51, 0xB5)},   {QStringLiteral("airmail"), QColor(0x03, 0xA9, 0xF4)},
    };
    return colours.value(id, QColor(0x61, 0x61, 0x61));
}

// A disc in the option's own colour in front of each entry of the program lists.
QIcon colourDot(const QColor& color)
{
    // 32 device pixels at a ratio of 2 make a pixmap of 16 by 16 logical units. The painter works
    // in logical units, so the circle runs from 2 to 14 and leaves a margin of 2 on each side. The
    // ratio must be set before the painter is opened.
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2.0);
    // A new QPixmap has undefined content, so without this the corners around the disc could show
    // stray pixels.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 12, 12));
    // The painter has to let go of the pixmap before the icon takes its copy.
    p.end();
    return QIcon(pixmap);
}

QLabel* note(const QString& text, QWidget* parent, int designSize = 14)
{
    auto* label = new QLabel(text, parent);
    // QLabel guesses the format by default; plain text keeps characters such as "<" from being
    // read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPointSizeF(AppTheme::textPoints(designSize));
    label->setFont(f);
    return label;
}

QLabel* hint(const QString& text, QWidget* parent)
{
    auto* label = note(text, parent, 12);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(grey().name()));
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setProperty("variant", QStringLiteral("divider"));
    return line;
}

QString nullToEmpty(const std::optional<QString>& v)
{
    return v.value_or(QString());
}

// A whole number in [low, high]; nothing for other text.
std::optional<int> yearIn(const QString& text, int low, int high)
{
    // The pattern is stricter than toInt(), which would also accept blanks around the number. "15"
    // and "+15" pass, while " 15", "15a" and an empty text do not.
    static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt() clears `ok` for digits that do not fit an int, so a very long number is refused
    // rather than wrapped. A signed text such as "-5" gets past the pattern and is refused here by
    // the lower bound.
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

// The order of the steps matters. The bar and the scroll area must exist before build() and
// applyMode() use them, and build() must have filled fields_ before loadSettings() looks the
// fields up. The page therefore appears with its initial values and is filled as the futures
// finish.
SettingsScreen::SettingsScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("Einstellungen"), this);
    save_ = new QToolButton(bar_);
    save_->setObjectName(QStringLiteral("save"));
    save_->setIcon(symbolIcon(Symbol::Save, AppTheme::current().appBarForeground));
    save_->setIconSize(QSize(24, 24));
    save_->setToolTip(QStringLiteral("Speichern"));
    save_->setAccessibleName(QStringLiteral("Speichern"));
    save_->setAutoRaise(true);
    // Until the row is read the form holds only its initial values, which must never be
    // written over the stored ones.
    save_->setEnabled(false);
    connect(save_, &QToolButton::clicked, this, &SettingsScreen::saveSettings);
    bar_->addActionWidget(save_);
    column->addWidget(bar_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("form"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll_, 1);

    // build() hands accent_ to the sections and lf_ to the templates, so both are set before it
    // runs. A value other than "lf" counts as the OG mode.
    lf_ = container_.read(activeViewProvider) == QLatin1String("lf");
    accent_ = AppTheme::current().ink(lf_ ? kLfAccent : kOgAccent);
    build();
    applyMode();
    // Compares the derived flag, not the provider's text, so a notification that leaves the mode
    // as it was does not rebuild the form.
    container_.listen(activeViewProvider, this, [this] {
        const bool lf = container_.read(activeViewProvider) == QLatin1String("lf");
        if (lf == lf_)
            return;
        lf_ = lf;
        accent_ = AppTheme::current().ink(lf ? kLfAccent : kOgAccent);
        // The sections take the mode's colour and menus when built; the held values stay.
        build();
        // build() does not touch the bar, which outlives the form, so its title and colour are
        // updated separately.
        applyMode();
        if (loaded_)
            fillOptions();
    });
    // Comes last because the callbacks write into the widgets made above. A rebuild while the load
    // is still running does no harm to it: the callbacks look the widgets up when they run, not
    // when they are created.
    loadSettings();
}

SettingsScreen::~SettingsScreen() = default;

// The bar takes the plain kLfAccent constant, while the sections use accent_, the same constant
// passed through the theme's ink(). In the OG mode the bar gets an invalid QColor instead of
// kOgAccent.
void SettingsScreen::applyMode()
{
    bar_->setTitle(lf_ ? QStringLiteral("WB Einstellungen") : QStringLiteral("Einstellungen"));
    bar_->setBackgroundColor(lf_ ? kLfAccent : QColor());
}

// Files the section under its visible title in both maps. The title is thus also the lookup key:
// updateSubtitles() and saveSettings() ask for the same literal, and since a failed lookup is
// skipped there, a title changed in one place only would silently stop those updates.
SettingsSection* SettingsScreen::addSection(QWidget* parent, const QIcon& icon, const QString& title,
                                            const QString& subtitle)
{
    auto* section = new SettingsSection(icon, title, subtitle, accent_, parent);
    sections_.insert(title, section);
    entries_.insert(title, section);
    return section;
}

// Creates the whole form afresh from form_ and enabledModes_, both at start and after a mode
// switch. Values that are not in one of these or carried over by hand are lost in a rebuild, so a
// new setting needs a place there. The new form is completed first and replaces the old one in the
// last step, which is why the old reminders_ can still be read at the top.
void SettingsScreen::build()
{
    // The reminder values live in their section; a rebuild carries them over.
    std::optional<std::pair<BirthdayNotificationSection::Mode, BirthdayNotificationSection::Mode>> reminders;
    if (reminders_)
        reminders = std::pair { reminders_->mode(false), reminders_->mode(true) };
    // These maps hold plain pointers into the old form, which is deleted at the end. They are
    // emptied before the builders run so that a lookup finds either a new widget or nothing.
    sections_.clear();
    entries_.clear();
    fields_.clear();
    modeRadios_.clear();
    // Has no parent yet; setWidget() at the end makes the scroll area its owner.
    content_ = new QWidget;
    list_ = new QVBoxLayout(content_);
    list_->setContentsMargins(0, 8, 0, 24);
    list_->setSpacing(0);
    // The divider goes in front of an entry, and only when something is already in the list, so
    // there is no line above the first entry or below the last.
    const auto add = [this](QWidget* entry) {
        if (list_->count() > 0)
            list_->addWidget(divider(content_));
        list_->addWidget(entry);
    };
    add(buildModes(content_));
    add(buildPersonalData(content_));
    add(buildCommunication(content_));
    add(buildJubilee(content_));
    // The section gets the old form's modes back if there was one, and then enabledModes_, which
    // is held by the screen and not by the section.
    reminders_ = new BirthdayNotificationSection(container_, accent_, content_);
    if (reminders)
        reminders_->setModes(reminders->first, reminders->second);
    reminders_->setEnabledModes(enabledModes_);
    sections_.insert(QStringLiteral("Geburtstags-Benachrichtigungen"), reminders_);
    entries_.insert(QStringLiteral("Geburtstags-Benachrichtigungen"), reminders_);
    add(reminders_);

    // Two different pointers are filed for this entry: sections_ gets the inner SettingsSection,
    // which can be expanded and given a subtitle, and entries_ gets the surrounding widget that is
    // placed in the list.
    templates_ = new TemplatesSection(accent_, lf_, form_.templates, form_.subjects, form_.salutations, content_);
    sections_.insert(QStringLiteral("Vorlagen & Signatur"), templates_->section());
    entries_.insert(QStringLiteral("Vorlagen & Signatur"), templates_);
    connect(templates_, &TemplatesSection::templateChanged, this, [this](const QString& column, const QString& text) {
        form_.templates.insert(column, text);
    });
    // Rebuilds the list so that a changed entry keeps its place. With [a, b, c], a new text for b
    // gives [a, b', c], a blank one gives [a, c], and a text for the unknown key d is added at the
    // end. Trimming serves the blank test only; the text is kept with its outer blanks. The result
    // goes back to the templates section through pushTemplates().
    const auto keep = [this](TextEntries& map, const QString& key, const QString& text) {
        // A blank text removes the key, so the built-in subject applies again.
        TextEntries next;
        bool placed = false;
        for (const auto& e : map) {
            if (e.first != key) {
                next.append(e);
            } else if (!text.trimmed().isEmpty()) {
                next.append({key, text});
                placed = true;
            }
        }
        if (!placed && !text.trimmed().isEmpty())
            next.append({key, text});
        map = next;
        pushTemplates();
    };
    connect(templates_, &TemplatesSection::subjectChanged, this,
            [this, keep](const QString& key, const QString& text) { keep(form_.subjects, key, text); });
    connect(templates_, &TemplatesSection::salutationChanged, this,
            [this, keep](const QString& key, const QString& text) { keep(form_.salutations, key, text); });
    add(templates_);

    add(buildBackup(content_));
    add(buildImportConfiguration(content_));
    add(buildMemberCardEntry(content_));
    add(buildFactoryReset(content_));
    add(buildAppInformation(content_));
    list_->addStretch(1);
    // The subtitles and the jubilee status are derived from form_, so after a rebuild they show
    // the held values, saved or not.
    updateSubtitles();
    updateJubileeStatus();
    // Replacing the widget deletes the previous form's widgets.
    scroll_->setWidget(content_);
}

// The table ties a field's key, labels and Form member together. The key matters beyond this
// method: loadSettings() and saveSettings() fetch fields from fields_ by it. Adding a row creates
// the field and its link to form_, but loading and saving it must be added in those two methods.
QWidget* SettingsScreen::buildPersonalData(QWidget* parent)
{
    auto* section = addSection(parent, symbolIcon(Symbol::People, accent_), QStringLiteral("Persönliche Daten"), {});
    QWidget* body = section->body();
    section->bodyLayout()->addWidget(
        note(QStringLiteral("Diese Daten werden in Ihren Vorlagen und der Signatur verwendet."), body));
    const struct {
        const char* key;
        const char* label;
        const char* hint;
        QString Form::*value;
    } specs[] = {
        {"ogName", "Ortsgruppen-Name", "z.B. Düsseldorf", &Form::ogName},
        {"firstName", "Vorname", "z.B. Max", &Form::firstName},
        {"lastName", "Nachname", "z.B. Mustermann", &Form::lastName},
        {"position", "Amt", "z.B. Vorsitzender", &Form::position},
        {"mobile", "Handy-Nummer", "+49 123 456789", &Form::mobile},
        {"replyEmail", "Email-Adresse", "z.B. vorstand@og-beispiel.de", &Form::replyEmail},
        {"website", "Website", "https://...", &Form::website},
    };
    for (const auto& s : specs) {
        auto* field = new TextFormField(QString::fromUtf8(s.label), QIcon(), body);
        field->setHint(QString::fromUtf8(s.hint));
        field->setAccentColor(accent_);
        // Set before textChanged is connected, so building the form does not run the handler.
        field->setText(form_.*(s.value));
        const QString key = QString::fromUtf8(s.key);
        if (key == QLatin1String("mobile"))
            field->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        else if (key == QLatin1String("replyEmail"))
            field->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        else if (key == QLatin1String("website"))
            field->lineEdit()->setInputMethodHints(Qt::ImhUrlCharactersOnly);
        // Only this field has a validator; saveSettings() runs it and refuses to write while the
        // name is empty.
        if (key == QLatin1String("ogName")) {
            // Blanks count as a name; only an empty field is refused.
            field->setValidator([](const QString& text) -> std::optional<QString> {
                if (text.isEmpty())
                    return QStringLiteral("Bitte Ortsgruppen-Namen eingeben");
                return std::nullopt;
            });
        }
        // This handler is the only link from the text fields to form_, and it runs for typed text
        // and for setText() alike. loadSettings() relies on that: it sets the fields and leaves
        // form_ to be filled here. The member pointer is captured by value because the table is
        // gone once the method returns.
        connect(field->lineEdit(), &QLineEdit::textChanged, this, [this, value = s.value](const QString& text) {
            form_.*value = text;
            updateSubtitles();
        });
        fields_.insert(key, field);
        section->bodyLayout()->addWidget(field);
    }

    auto* signatureHeading = note(QStringLiteral("Standard-Unterschrift"), body);
    QFont bold = signatureHeading->font();
    bold.setBold(true);
    signatureHeading->setFont(bold);
    section->bodyLayout()->addSpacing(8);
    section->bodyLayout()->addWidget(signatureHeading);
    section->bodyLayout()->addWidget(
        hint(QStringLiteral("Wird in den Ehrenamtspauschale-PDFs verwendet (pro Monat überschreibbar)."), body));
    signaturePreview_ = new SignaturePreview(std::nullopt, 60, body);
    signaturePreview_->setObjectName(QStringLiteral("signaturePreview"));
    section->bodyLayout()->addWidget(signaturePreview_);
    auto* buttons = new QHBoxLayout;
    signatureEdit_ = new QPushButton(body);
    signatureEdit_->setObjectName(QStringLiteral("signatureEdit"));
    // Closing the sheet with an image stores it at once through setSignature(), without waiting
    // for "Speichern". whileAlive() ties the callback to this screen, since the sheet's result
    // arrives later.
    connect(signatureEdit_, &QPushButton::clicked, this, [this] {
        showSignatureCaptureSheet(this).then(uiContext(), whileAlive(this, [this](const std::optional<QString>& image) {
            // Left without a signature: the stored one stays.
            if (image && !image->isEmpty())
                setSignature(image);
        }));
    });
    buttons->addWidget(signatureEdit_);
    signatureRemove_ = new QPushButton(QStringLiteral("Entfernen"), body);
    signatureRemove_->setProperty("variant", QStringLiteral("outlined"));
    connect(signatureRemove_, &QPushButton::clicked, this, [this] { setSignature(std::nullopt); });
    buttons->addWidget(signatureRemove_);
    buttons->addStretch(1);
    section->bodyLayout()->addLayout(buttons);
    // Sets the preview, the caption of the first button and the visibility of "Entfernen" from
    // form_, which after a rebuild may already hold an image.
    updateSignatureBlock();
    return section;
}

// Offers messenger, mail program and separator. The first two lists depend on lookups that finish
// later, so they are created empty behind a progress sign and filled by fillOptions(); the three
// separators are fixed and are added here.
QWidget* SettingsScreen::buildCommunication(QWidget* parent)
{
    auto* section = addSection(parent, symbolIcon(Symbol::SwapHoriz, accent_), QStringLiteral("Kommunikation"), {});
    QWidget* body = section->body();
    QVBoxLayout* rows = section->bodyLayout();

    // Makes a stack with the progress sign as page 0 and the labelled combo box as page 1. Page 0
    // shows first, and fillOptions() switches by these numbers, so the order of the two
    // addWidget() calls must stay. `place` and `box` are references to members, which is how the
    // caller gets the widgets.
    const auto optionList = [this, body](const QString& name, QStackedWidget*& place, QComboBox*& box) {
        place = new QStackedWidget(body);
        auto* progress = new QWidget(place);
        auto* progressRow = new QHBoxLayout(progress);
        progressRow->addWidget(new CircularProgressIndicator(progress), 0, Qt::AlignLeft);
        place->addWidget(progress);
        auto* boxHolder = new QWidget(place);
        auto* boxColumn = new QVBoxLayout(boxHolder);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(4);
        boxColumn->addWidget(new QLabel(name, boxHolder));
        box = new QComboBox(boxHolder);
        box->setAccessibleName(name);
        box->setMinimumHeight(40);
        boxColumn->addWidget(box);
        place->addWidget(boxHolder);
        // Fixed to the height of the box page, so the rows below do not move when the progress
        // sign gives way to the list.
        place->setFixedHeight(boxHolder->sizeHint().height());
    };

    rows->addWidget(note(QStringLiteral("Wählen Sie Ihren bevorzugten Messenger für Nachrichten."), body));
    optionList(QStringLiteral("Standard-Messenger"), messengerPlace_, messengerBox_);
    rows->addWidget(messengerPlace_);
    // `activated` is sent for a user's choice only, not for setCurrentIndex(). fillOptions()
    // depends on this: it may show the first entry for a program that is not offered, and with
    // currentIndexChanged that would overwrite the held value.
    connect(messengerBox_, &QComboBox::activated, this, [this](int index) {
        form_.messenger = messengerBox_->itemData(index).toString();
        updateSubtitles();
    });
    rows->addWidget(hint(QStringLiteral("Dieser Messenger wird beim Tippen auf den Nachrichten-Button verwendet."), body));

    rows->addWidget(note(QStringLiteral("Wählen Sie Ihr bevorzugtes Email-Programm."), body));
    optionList(QStringLiteral("Standard-Email-App"), emailAppPlace_, emailAppBox_);
    rows->addWidget(emailAppPlace_);
    connect(emailAppBox_, &QComboBox::activated, this, [this](int index) {
        form_.emailApp = emailAppBox_->itemData(index).toString();
        updateSubtitles();
    });
    rows->addWidget(hint(QStringLiteral("Dieses Email-Programm wird beim Versenden von Emails verwendet."), body));

    rows->addWidget(note(QStringLiteral("Trennzeichen für Empfängerlisten bei Sammel-Emails."), body));
    rows->addWidget(new QLabel(QStringLiteral("Email-Trennzeichen"), body));
    separatorBox_ = new QComboBox(body);
    separatorBox_->setAccessibleName(QStringLiteral("Email-Trennzeichen"));
    separatorBox_->setMinimumHeight(40);
    separatorBox_->addItem(QStringLiteral("Automatisch (plattformabhängig)"), QStringLiteral("auto"));
    separatorBox_->addItem(QStringLiteral("Komma  ,"), QStringLiteral("comma"));
    separatorBox_->addItem(QStringLiteral("Semikolon  ;"), QStringLiteral("semicolon"));
    // findData() returns -1 for an unknown value; qMax turns that into 0, the "auto" entry.
    // form_.separator itself is not changed by this.
    separatorBox_->setCurrentIndex(qMax(0, separatorBox_->findData(form_.separator)));
    connect(separatorBox_, &QComboBox::activated, this,
            [this](int index) { form_.separator = separatorBox_->itemData(index).toString(); });
    rows->addWidget(separatorBox_);
    rows->addWidget(hint(QStringLiteral("Automatisch: Windows Semikolon, sonst Komma. Bei Problemen mit dem Einfügen "
                                        "ins BCC-Feld hier fest umstellen."),
                         body));
    return section;
}

// Both year settings share one card builder and differ in their Form member and lower limit. A
// year is held as an optional, so "not set" is distinct from 0. Changes stay in form_ until
// "Speichern", apart from the reset button, which writes at once.
QWidget* SettingsScreen::buildJubilee(QWidget* parent)
{
    auto* section = addSection(parent, symbolIcon(Symbol::Calendar, accent_), QStringLiteral("Jubilare Einstellungen"), {});
    QWidget* body = section->body();
    QVBoxLayout* rows = section->bodyLayout();

    // `edit`, `clear` and `status` are references to members and are assigned here, so a rebuild
    // points the members at the new widgets. `value` selects the Form member the card works on.
    const auto card = [this, body, rows](const QString& title, const QString& help, const QString& label,
                                         std::optional<int> Form::*value, int low, QLineEdit*& edit,
                                         QToolButton*& clear, QLabel*& status) {
        auto* frame = new QFrame(body);
        frame->setProperty("variant", QStringLiteral("card"));
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(16, 12, 16, 12);
        auto* header = new QHBoxLayout;
        auto* heading = note(title, frame);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        header->addWidget(heading, 1);
        clear = new QToolButton(frame);
        clear->setIcon(symbolIcon(Symbol::Close, grey()));
        clear->setToolTip(QStringLiteral("Entfernen"));
        clear->setAccessibleName(QStringLiteral("Entfernen"));
        clear->setAutoRaise(true);
        header->addWidget(clear);
        column->addLayout(header);
        column->addWidget(hint(help, frame));
        column->addWidget(new QLabel(label, frame));
        edit = new QLineEdit(frame);
        edit->setAccessibleName(label);
        edit->setMaximumWidth(120);
        edit->setMinimumHeight(36);
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        // Tests whether a value is present, not whether it is zero: a held 0 shows as "0", and
        // only a missing value leaves the field empty.
        edit->setText(form_.*value ? QString::number(*(form_.*value)) : QString());
        column->addWidget(edit);
        status = note({}, frame, 12);
        column->addWidget(status);
        rows->addWidget(frame);

        // Keeps the last valid year while the user types. With a lower limit of 1, typing "1",
        // "10", "100" holds 1, then 10, and stays at 10, because 100 is above 99. An empty field
        // means "not set". The early return also leaves the status line alone, so it goes on
        // showing the held year.
        connect(edit, &QLineEdit::textChanged, this, [this, value, low](const QString& text) {
            if (text.isEmpty()) {
                form_.*value = std::nullopt;
            } else if (const auto year = yearIn(text, low, 99)) {
                form_.*value = year;
            } else {
                return; // not a year in range: the held value stays
            }
            updateJubileeStatus();
            updateSubtitles();
        });
        // Emptying the field is enough: textChanged then runs the handler above, which drops the
        // held value and updates the status line. `edit` is captured as a copy of the pointer, so
        // it does not depend on the reference parameter.
        connect(clear, &QToolButton::clicked, this, [edit] { edit->clear(); });
    };
    // The lower limits differ: 1 for the extra jubilee year, and 0 for the "from year" card below,
    // where 0 is accepted as a year.
    card(QStringLiteral("Zusätzliches Jubiläumsjahr"),
         QStringLiteral("z.B. 10 oder 15 Jahre als zusätzliches Jubiläumsjahr"), QStringLiteral("Jahre"),
         &Form::jubileeCustomYear, 1, customYearEdit_, customYearClear_, customYearStatus_);
    card(QStringLiteral("Alle Jubilare ab Jahr"),
         QStringLiteral("Zeigt alle Jubilare ab einem bestimmten Jahr jährlich an (z.B. ab 60: 60, 61, 62...)"),
         QStringLiteral("Ab Jahr"), &Form::jubileeShowAllFromYear, 0, showAllFromYearEdit_, showAllClear_,
         showAllStatus_);

    jubileeReset_ = new QPushButton(symbolIcon(Symbol::Restore, accent_), QStringLiteral("Auf Standard zurücksetzen"),
                                    body);
    jubileeReset_->setProperty("variant", QStringLiteral("outlined"));
    connect(jubileeReset_, &QPushButton::clicked, this, &SettingsScreen::resetJubileeSettingsToDefault);
    rows->addWidget(jubileeReset_, 0, Qt::AlignLeft);

    auto* messageHeading = note(QStringLiteral("Jubiläums-Nachricht"), body);
    QFont bold = messageHeading->font();
    bold.setBold(true);
    messageHeading->setFont(bold);
    rows->addSpacing(8);
    rows->addWidget(messageHeading);
    rows->addWidget(hint(QStringLiteral("Wird beim Klick auf WhatsApp/SMS bei Jubilaren verwendet."), body));
    // The editor reports its text through the callback straight into form_. In the other
    // direction, applyRow() uses updateText() to show the stored message.
    jubileeMessage_ = new TemplateEditor(
        form_.jubileeMessage, [this](const QString& text) { form_.jubileeMessage = text; }, jubileeMessageVariables(),
        accent_, 8, {}, body);
    jubileeMessage_->setLabel(messageHeading->text());
    rows->addWidget(jubileeMessage_);
    return section;
}

// The entries here only open ColumnMappingScreen, which does its own loading and saving, so
// nothing in this section passes through form_ or waits for this page's "Speichern".
QWidget* SettingsScreen::buildImportConfiguration(QWidget* parent)
{
    auto* section = addSection(parent, symbolIcon(Symbol::Table, accent_), QStringLiteral("Import-Konfiguration"),
                               QStringLiteral("CSV/XLSX Spaltenzuordnung"));
    // The info symbol sits right after the title.
    auto* info = new QToolButton(section->header());
    info->setObjectName(QStringLiteral("importInfo"));
    info->setIcon(symbolIcon(Symbol::Info, accent_));
    info->setIconSize(QSize(20, 20));
    info->setAutoRaise(true);
    info->setToolTip(QStringLiteral("Import-Konfiguration"));
    connect(info, &QToolButton::clicked, this, [this] { showImportConfigInfo(this); });
    // Inserting at count() - 1 puts the symbol in front of the header's last item. With three
    // items in the row it becomes the third and the old last item the fourth. If the header had
    // another kind of layout, the symbol would be left unplaced.
    if (auto* row = qobject_cast<QHBoxLayout*>(section->header()->layout()))
        row->insertWidget(row->count() - 1, info);

    // `key` is both the button's object name and the section that ColumnMappingScreen starts
    // expanded, so it must be one of the keys that screen knows. A text it does not know would
    // open the page with all sections collapsed.
    const struct {
        const char* title;
        const char* subtitle;
        const char* key;
    } links[] = {{"CSV Stammdaten", "Spaltenzuordnung für Stammdaten", "stammdaten"},
                 {"CSV Bewegungen", "Spaltenzuordnung für Bewegungen", "bewegungen"},
                 {"XLSX Daten", "Spaltenzuordnung für XLSX", "xlsx"}};
    for (const auto& l : links) {
        auto* button = new QPushButton(QString::fromUtf8(l.title) + QLatin1Char('\n') + QString::fromUtf8(l.subtitle),
                                       section->body());
        button->setObjectName(QString::fromUtf8(l.key));
        button->setProperty("variant", QStringLiteral("text"));
        button->setStyleSheet(QStringLiteral("text-align: left;"));
        const QString key = QString::fromUtf8(l.key);
        connect(button, &QPushButton::clicked, this, [this, key] {
            // The screen is created only when a navigator was found, because push() is what takes
            // it over here.
            if (auto* nav = Navigator::of(this))
                nav->push(new ColumnMappingScreen(container_, key));
        });
        section->bodyLayout()->addWidget(button);
    }
    return section;
}

// A plain button instead of a collapsible section, so it is filed in entries_ only and has no
// place in sections_. Both maps use the title as key.
QWidget* SettingsScreen::buildMemberCardEntry(QWidget* parent)
{
    const QString title = QStringLiteral("Mitgliederkarte anpassen");
    auto* entry = new QPushButton(symbolIcon(Symbol::Badge, accent_),
                                  title + QStringLiteral("\nFelder ein-/ausblenden und eigene Felder definieren"), parent);
    entry->setObjectName(QStringLiteral("memberCardConfig"));
    entry->setProperty("variant", QStringLiteral("text"));
    entry->setIconSize(QSize(24, 24));
    entry->setStyleSheet(QStringLiteral("text-align: left; padding: 12px 16px;"));
    connect(entry, &QPushButton::clicked, this, [this] {
        if (auto* nav = Navigator::of(this))
            nav->push(new MemberCardConfigScreen(container_));
    });
    entries_.insert(title, entry);
    return entry;
}

QWidget* SettingsScreen::buildAppInformation(QWidget* parent)
{
    auto* section = addSection(parent, symbolIcon(Symbol::Info, accent_), QStringLiteral("App Information"),
                               QStringLiteral("Version 2.7.1"));
    auto* manual = new QPushButton(QStringLiteral("Benutzerhandbuch\nAnleitung und Hilfe"), section->body());
    manual->setObjectName(QStringLiteral("manual"));
    manual->setProperty("variant", QStringLiteral("text"));
    manual->setStyleSheet(QStringLiteral("text-align: left;"));
    connect(manual, &QPushButton::clicked, this, [this] {
        if (auto* nav = Navigator::of(this))
            nav->push(new UserManualScreen(container_));
    });
    section->bodyLayout()->addWidget(manual);
    const auto row = [section](const QString& title, const QString& value) {
        auto* box = new QWidget(section->body());
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(8, 4, 8, 4);
        column->setSpacing(2);
        column->addWidget(new QLabel(title, box));
        column->addWidget(hint(value, box));
        section->bodyLayout()->addWidget(box);
    };
    row(QStringLiteral("Entwickler"), QStringLiteral("Velun-Manager-Team"));
    row(QStringLiteral("Entwickelt mit"), QStringLiteral("Qt 6, SQLite"));
    return section;
}

// Derives the subtitles from the held values, so they follow unsaved edits too. Sections are
// looked up by title and skipped when absent, which lets this run while the form is only partly
// built.
void SettingsScreen::updateSubtitles()
{
    if (auto* s = sections_.value(QStringLiteral("Persönliche Daten")))
        s->setSubtitle(form_.ogName.isEmpty() ? QStringLiteral("Name, Amt, Kontakt") : form_.ogName);
    if (auto* s = sections_.value(QStringLiteral("Kommunikation")))
        s->setSubtitle(QStringLiteral("Messenger: ") + messengerDisplayName(form_.messenger) + QStringLiteral(" · Email: ")
                       + UrlLauncherUtils::getEmailAppName(form_.emailApp));
    if (auto* s = sections_.value(QStringLiteral("Jubilare Einstellungen"))) {
        // Asks whether a year is held at all, so a "from year" of 0 also counts as an active extra
        // setting.
        const bool active = form_.jubileeCustomYear || form_.jubileeShowAllFromYear;
        s->setSubtitle(active ? QStringLiteral("Zusätzliche Einstellungen aktiv")
                              : QStringLiteral("Standard: 25, 40, 50, ab 60 alle 5 Jahre"));
        s->subtitleLabel()->setStyleSheet(QStringLiteral("color: %1;").arg((active ? accent_ : grey()).name()));
    }
    if (auto* s = sections_.value(QStringLiteral("Modi-Auswahl")))
        s->setSubtitle(modeLabel(enabledModes_));
}

// Shows for both cards whether a year is in force and hides buttons that would have nothing to
// clear. The reset button stays visible as long as at least one of the two years is held.
void SettingsScreen::updateJubileeStatus()
{
    // Only one member is tested: buildJubilee() creates both cards and the reset button in one go,
    // so the first status label stands for the rest.
    if (!customYearStatus_)
        return;
    const auto& custom = form_.jubileeCustomYear;
    customYearStatus_->setText(custom ? QStringLiteral("Mitglieder mit %1 Jahren werden angezeigt").arg(*custom)
                                      : QStringLiteral("Nicht aktiv"));
    customYearStatus_->setStyleSheet(QStringLiteral("color: %1;").arg((custom ? accent_ : grey()).name()));
    customYearClear_->setVisible(custom.has_value());
    const auto& from = form_.jubileeShowAllFromYear;
    showAllStatus_->setText(from ? QStringLiteral("Alle ab %1 Jahren (jährlich)").arg(*from)
                                 : QStringLiteral("Nicht aktiv"));
    showAllStatus_->setStyleSheet(QStringLiteral("color: %1;").arg((from ? orange() : grey()).name()));
    showAllClear_->setVisible(from.has_value());
    jubileeReset_->setVisible(custom || from);
}

// Must run after each change of form_.signatureImage, since the preview and both buttons do not
// follow it by themselves. "Entfernen" is shown only while an image is held.
void SettingsScreen::updateSignatureBlock()
{
    if (!signaturePreview_)
        return;
    signaturePreview_->setSignature(form_.signatureImage);
    signatureRemove_->setVisible(form_.signatureImage.has_value());
    signatureEdit_->setText(form_.signatureImage ? QStringLiteral("Ändern") : QStringLiteral("Hinzufügen"));
    signatureEdit_->setAccessibleName(form_.signatureImage ? QStringLiteral("Unterschrift ändern")
                                                           : QStringLiteral("Unterschrift hinzufügen"));
}

// Sends all three sets of texts to the templates section together. The null test covers calls made
// before build() has created that section.
void SettingsScreen::pushTemplates()
{
    if (templates_)
        templates_->setValues(form_.templates, form_.subjects, form_.salutations);
}

void SettingsScreen::showFailure(const QString& text)
{
    SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + text);
}

// Loads in three steps, one after the other: the settings row, the messengers, the mail programs.
// The text fields are filled after the first step, everything else in applyRow() after the third.
// If a step fails, the later ones do not run, and on a first load "Speichern" then stays disabled.
// It also runs again after an import and puts the stored values over unsaved edits.
void SettingsScreen::loadSettings()
{
    // Numbers this load. If an import starts load 2 while load 1 still waits, the callbacks of
    // load 1 find loadRun_ at 2 and drop their results, so older data cannot overwrite newer.
    const int run = ++loadRun_;
    const auto fail = [this](const QString& text) { showFailure(text); };
    QFuture<SettingsData> row;
    // Two kinds of failure are handled before there is anything to wait for: fetching the future
    // may throw, or the future may come back already cancelled.
    try {
        row = container_.future(settingsProvider);
        if (row.isCanceled()) {
            // The cell failed before it could start: its value carries the reason.
            const AsyncValue<SettingsData> value = container_.read(settingsProvider);
            showFailure(value.hasError() ? value.errorMessage() : QStringLiteral("Vorgang abgebrochen"));
            return;
        }
    } catch (const std::exception& e) {
        showFailure(errorText(e));
        return;
    }
    whenDone(
        row, this,
        [this, run, fail](const SettingsData& settings) {
            // Repeated in each of the three callbacks, because a new load can start during any of
            // the waits.
            if (run != loadRun_)
                return;
            // The text fields show the stored values at once; the lists follow.
            fields_[QStringLiteral("ogName")]->setText(nullToEmpty(settings.ogName));
            fields_[QStringLiteral("position")]->setText(nullToEmpty(settings.ogPosition));
            fields_[QStringLiteral("mobile")]->setText(nullToEmpty(settings.ogMobile));
            fields_[QStringLiteral("replyEmail")]->setText(nullToEmpty(settings.replyEmail));
            fields_[QStringLiteral("website")]->setText(nullToEmpty(settings.ogWebsite));
            QString first = nullToEmpty(settings.ogPersonFirstName);
            QString last = nullToEmpty(settings.ogPersonLastName);
            const QString whole = nullToEmpty(settings.ogPersonName).trimmed();
            // Fallback for a row that has only the combined name. The last word becomes the
            // surname and the rest the first name: "A B C" gives "A B" and "C". A single word goes
            // into the first name. Once either separate field has text, the combined name is
            // ignored.
            if (first.isEmpty() && last.isEmpty() && !whole.isEmpty()) {
                QStringList words = whole.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
                if (words.size() >= 2) {
                    last = words.takeLast();
                    first = words.join(QLatin1Char(' '));
                } else {
                    first = words.value(0);
                }
            }
            fields_[QStringLiteral("firstName")]->setText(first);
            fields_[QStringLiteral("lastName")]->setText(last);
            // Nested rather than started side by side, so that applyRow() runs once with both
            // lists at hand. The row is copied into the callbacks because the reference is only
            // good for the current call.
            whenDone(
                UrlLauncherUtils::getAvailableMessengers(), this,
                [this, run, fail, settings](const QList<MessengerOption>& messengers) {
                    if (run != loadRun_)
                        return;
                    whenDone(
                        UrlLauncherUtils::getAvailableEmailApps(), this,
                        [this, run, settings, messengers](const QList<EmailAppOption>& apps) {
                            if (run == loadRun_)
                                applyRow(settings, messengers, apps);
                        },
                        fail);
                },
                fail);
        },
        fail);
}

// Moves the row into form_, shows it in the widgets and opens the page for saving. form_ is filled
// completely before the widgets are touched, because their handlers and the update methods read
// from it. The personal data is not handled here: loadSettings() has already set those fields.
void SettingsScreen::applyRow(const SettingsData& row, const QList<MessengerOption>& messengers,
                              const QList<EmailAppOption>& apps)
{
    form_.signatureImage = row.signatureImage;
    form_.templates.clear();
    form_.templates.insert(QStringLiteral("email_signature"), nullToEmpty(row.emailSignature));
    // Matched with kTemplateColumns by position, so both lists need the same order and length.
    // Swapping two entries in one of them would show a text under the wrong template and save it
    // to the wrong column. A new template needs an entry in both, a higher loop limit below and a
    // line in saveSettings().
    const std::optional<QString> templates[] = {
        row.whatsappBirthdayTemplate,    row.whatsappBirthdayTemplateWb, row.birthdayEmailTemplate,
        row.outdatedDataEmailTemplate,   row.dataVerificationTemplate,   row.familienrechtsschutzTemplate,
        row.jugendEmailTemplate,         row.seniorenEmailTemplate,      row.beamteEmailTemplate,
        row.frauenvertretungEmailTemplate, row.welcomeMessageTemplate,
    };
    for (int i = 0; i < 11; ++i)
        form_.templates.insert(QString::fromLatin1(kTemplateColumns[i]), nullToEmpty(templates[i]));
    form_.jubileeMessage = nullToEmpty(row.jubileeMessageTemplate);
    form_.subjects = EmailSubjects::fromJson(row.emailSubjects).entries();
    form_.salutations = Salutations::fromJson(row.salutations).entries();
    form_.jubileeCustomYear = saturatedInt(row.jubileeCustomYear);
    form_.jubileeShowAllFromYear = saturatedInt(row.jubileeShowAllFromYear);
    form_.messenger = row.defaultMessenger;
    form_.emailApp = row.defaultEmailApp;
    form_.separator = row.emailSeparator;
    // Has to be set before the radio is checked. Checking it calls updateEnabledModes(), which
    // returns at once when the value equals enabledModes_; in the other order, loading would
    // trigger a write.
    enabledModes_ = row.enabledModes;
    reminders_->setValues(row);
    if (QRadioButton* radio = modeRadios_.value(enabledModes_))
        radio->setChecked(true);
    messengers_ = messengers;
    emailApps_ = apps;

    // form_ already holds the year, so the handler of textChanged has nothing new to store. A
    // stored value above 99 is shown and stays held as well: the handler rejects the text and
    // leaves form_ as it is.
    customYearEdit_->setText(form_.jubileeCustomYear ? QString::number(*form_.jubileeCustomYear) : QString());
    showAllFromYearEdit_->setText(form_.jubileeShowAllFromYear ? QString::number(*form_.jubileeShowAllFromYear)
                                                               : QString());
    jubileeMessage_->updateText(form_.jubileeMessage);
    pushTemplates();
    fillOptions();
    updateSignatureBlock();
    updateJubileeStatus();
    updateSubtitles();
    // Set only after everything is in place. From here on saveSettings() accepts calls and a mode
    // switch refills the lists.
    loaded_ = true;
    save_->setEnabled(true);
}

// Fills the lists from messengers_ and emailApps_, after loading and again after a rebuild, when
// the combo boxes are new and empty. It clears them first, so running it repeatedly does not add
// duplicates. The id is stored as item data, and the handlers in buildCommunication() read it from
// there.
void SettingsScreen::fillOptions()
{
    messengerBox_->clear();
    for (const MessengerOption& m : messengers_)
        messengerBox_->addItem(colourDot(messengerColor(m.id)), m.name, m.id);
    // A held program that is not offered shows the first entry; the held value stays.
    messengerBox_->setCurrentIndex(qMax(0, messengerBox_->findData(form_.messenger)));
    // Page 0 is the progress sign, page 1 the list, as laid out in buildCommunication(). An empty
    // list leaves the progress sign in view.
    messengerPlace_->setCurrentIndex(messengers_.isEmpty() ? 0 : 1);
    emailAppBox_->clear();
    for (const EmailAppOption& a : emailApps_)
        emailAppBox_->addItem(colourDot(emailAppColor(a.id)), a.name, a.id);
    emailAppBox_->setCurrentIndex(qMax(0, emailAppBox_->findData(form_.emailApp)));
    emailAppPlace_->setCurrentIndex(emailApps_.isEmpty() ? 0 : 1);
    separatorBox_->setCurrentIndex(qMax(0, separatorBox_->findData(form_.separator)));
}

// Writes the held form in a single update. The values come from form_, not from the widgets, so
// text in a year field that was out of range is not written; the last valid year is. The mode
// choice is not part of this write, since updateEnabledModes() stores it on its own.
void SettingsScreen::saveSettings()
{
    // The button is disabled until the first load is through, but the method tests for itself so
    // that a call from elsewhere cannot write initial values over the stored ones.
    if (!loaded_)
        return;
    TextFormField* name = fields_.value(QStringLiteral("ogName"));
    // The section may be collapsed, so it is opened before the field gets the focus; otherwise the
    // message would be out of sight.
    if (!name->validate()) {
        if (auto* s = sections_.value(QStringLiteral("Persönliche Daten")))
            s->setExpanded(true);
        name->lineEdit()->setFocus();
        return;
    }
    // Only the two name parts are trimmed; the other personal fields are written as typed.
    // Collecting the non-empty parts first avoids a stray blank: an empty first name and "C" give
    // "C", not " C".
    const QString first = form_.firstName.trimmed();
    const QString last = form_.lastName.trimmed();
    QStringList parts;
    if (!first.isEmpty())
        parts.append(first);
    if (!last.isEmpty())
        parts.append(last);

    SettingsCompanion values;
    values.ogName = form_.ogName;
    // Kept in step with the two separate parts. If an old combined name were left in the row after
    // both parts had been cleared, the fallback in loadSettings() would bring it back at the next
    // load.
    values.ogPersonName = parts.join(QLatin1Char(' '));
    values.ogPersonFirstName = first;
    values.ogPersonLastName = last;
    values.ogPosition = form_.position;
    values.ogMobile = form_.mobile;
    values.replyEmail = form_.replyEmail;
    values.ogWebsite = form_.website;
    // The column names must be the ones applyRow() used as keys. An unknown name does not fail but
    // yields an empty text, which would then replace the stored template.
    const auto text = [this](const char* column) { return form_.templates.value(QString::fromLatin1(column)); };
    values.whatsappBirthdayTemplate = text("whatsapp_birthday_template");
    values.whatsappBirthdayTemplateWb = text("whatsapp_birthday_template_wb");
    values.birthdayEmailTemplate = text("birthday_email_template");
    values.outdatedDataEmailTemplate = text("outdated_data_email_template");
    values.dataVerificationTemplate = text("data_verification_template");
    values.familienrechtsschutzTemplate = text("familienrechtsschutz_template");
    values.jugendEmailTemplate = text("jugend_email_template");
    values.seniorenEmailTemplate = text("senioren_email_template");
    values.beamteEmailTemplate = text("beamte_email_template");
    values.frauenvertretungEmailTemplate = text("frauenvertretung_email_template");
    values.welcomeMessageTemplate = text("welcome_message_template");
    values.jubileeMessageTemplate = form_.jubileeMessage;
    values.emailSignature = text("email_signature");
    // Subjects and salutations are held as ordered pairs and stored as one JSON text each;
    // applyRow() does the reverse with fromJson().
    values.emailSubjects = EmailSubjects(form_.subjects).toJson();
    values.salutations = Salutations(form_.salutations).toJson();
    values.signatureImage = form_.signatureImage;
    // Widens the int to the column's 64 bits and carries "not set" over as an empty optional
    // instead of 0, which would be a valid year for the second setting.
    values.jubileeCustomYear =
        form_.jubileeCustomYear ? std::optional<qint64>(*form_.jubileeCustomYear) : std::optional<qint64>();
    values.jubileeShowAllFromYear =
        form_.jubileeShowAllFromYear ? std::optional<qint64>(*form_.jubileeShowAllFromYear) : std::optional<qint64>();
    values.defaultMessenger = form_.messenger;
    values.defaultEmailApp = form_.emailApp;
    values.emailSeparator = form_.separator;

    std::shared_ptr<AppDatabase> db;
    try {
        db = container_.read(databaseProvider);
    } catch (const std::exception& e) {
        showFailure(errorText(e));
        return;
    }
    whenDone(
        db->updateSettings(values), this,
        [this] {
            SnackBarUtils::showSuccessSnackBar(this, QStringLiteral("Einstellungen gespeichert"));
            // Refreshed only once the write is through, so that readers do not fetch the old row
            // again. The jubilee lists follow because the two year settings may have changed.
            container_.refresh(settingsProvider);
            refreshJubilees();
        },
        [this](const QString& text) { showFailure(text); });
}

// Stores the image, or its removal, right away and apart from the rest of the form; unsaved edits
// in other fields are neither written nor lost. form_ is updated as well, because a later
// saveSettings() writes the held image and would otherwise put the previous one back.
void SettingsScreen::setSignature(const std::optional<QString>& image)
{
    form_.signatureImage = image;
    updateSignatureBlock();
    SettingsCompanion values;
    values.signatureImage = image;
    // Reading the provider may throw at once, while the write reports its failure later through
    // the callback; both end in showFailure().
    try {
        whenDone(
            container_.read(databaseProvider)->updateSettings(values), this,
            [this] { container_.refresh(settingsProvider); }, [this](const QString& text) { showFailure(text); });
    } catch (const std::exception& e) {
        showFailure(errorText(e));
    }
}

// Clears the two years on screen and in form_ and writes only these two columns, so other unsaved
// edits stay pending. The jubilee message is not reset.
void SettingsScreen::resetJubileeSettingsToDefault()
{
    customYearEdit_->clear();
    showAllFromYearEdit_->clear();
    // The held values are cleared directly too, so that the result does not depend on the handlers
    // of the text fields.
    form_.jubileeCustomYear.reset();
    form_.jubileeShowAllFromYear.reset();
    updateJubileeStatus();
    updateSubtitles();
    SettingsCompanion values;
    values.jubileeCustomYear = std::nullopt;
    values.jubileeShowAllFromYear = std::nullopt;
    try {
        whenDone(
            container_.read(databaseProvider)->updateSettings(values), this,
            [this] {
                container_.refresh(settingsProvider);
                refreshJubilees();
                SnackBarUtils::showSuccessSnackBar(this, QStringLiteral("Jubilare-Einstellungen auf Standard zurückgesetzt"));
            },
            [this](const QString& text) { showFailure(text); });
    } catch (const std::exception& e) {
        showFailure(errorText(e));
    }
}

// Anything but the two "only" values is labelled as both modes, an unknown or empty text included.
QString SettingsScreen::modeLabel(const QString& enabledModes)
{
    if (enabledModes == QLatin1String("og_only"))
        return QStringLiteral("Nur Ortsgruppe");
    if (enabledModes == QLatin1String("lf_only"))
        return QStringLiteral("Nur Wahlbetrieb");
    return QStringLiteral("OG und WB");
}

// Needed after the year settings were written: both lists are refreshed so that they are worked
// out anew with the changed years.
void SettingsScreen::refreshJubilees()
{
    container_.refresh(currentMonthJubileesProvider);
    container_.refresh(yearlyJubileesProvider);
}

// The radios share one parent, so Qt keeps them exclusive, and checking one by code unchecks the
// others. Their object names are the stored values, and modeRadios_ uses the same values as keys.
QWidget* SettingsScreen::buildModes(QWidget* parent)
{
    auto* section = addSection(parent, symbolIcon(Symbol::SwapHoriz, accent_), QStringLiteral("Modi-Auswahl"),
                               modeLabel(enabledModes_));
    QWidget* body = section->body();
    section->bodyLayout()->addWidget(note(QStringLiteral("Welche Bereiche möchten Sie nutzen?"), body));
    const struct {
        const char* value;
        const char* title;
        const char* subtitle;
    } choices[] = {
        {"both", "OG und WB", "Beide Bereiche aktiv"},
        {"og_only", "Nur Ortsgruppe", "WB-Bereich ausblenden"},
        {"lf_only", "Nur Wahlbetrieb", "OG-Bereich ausblenden"},
    };
    for (const auto& c : choices) {
        const QString value = QString::fromLatin1(c.value);
        auto* radio = new QRadioButton(QString::fromUtf8(c.title) + QLatin1Char('\n') + QString::fromUtf8(c.subtitle), body);
        radio->setObjectName(value);
        radio->setAccessibleName(QString::fromUtf8(c.title));
        // Done before the connection below, so showing the held choice does not call
        // updateEnabledModes().
        radio->setChecked(value == enabledModes_);
        // The choice follows the radio's state, however it was set (tap, arrow keys, assistive tools).
        connect(radio, &QRadioButton::toggled, this, [this, value](bool on) {
            if (on)
                updateEnabledModes(value);
        });
        modeRadios_.insert(value, radio);
        section->bodyLayout()->addWidget(radio);
    }
    return section;
}

// Stores the choice first and adopts it only when the write succeeded. Until then enabledModes_
// keeps the old value, which is what the failure branch needs to set the radio back.
void SettingsScreen::updateEnabledModes(const QString& value)
{
    // Stops the loop between radio and value. Loading, a finished write and a failed write all
    // check a radio by code, which calls this method again with the value already held.
    if (value == enabledModes_)
        return;
    SettingsCompanion values;
    values.enabledModes = value;
    std::shared_ptr<AppDatabase> db;
    try {
        db = container_.read(databaseProvider);
    } catch (const std::exception& e) {
        showFailure(errorText(e));
        return;
    }
    whenDone(
        db->updateSettings(values), this,
        [this, value] {
            // Held first: switching the mode rebuilds the page from the held values.
            enabledModes_ = value;
            if (reminders_)
                reminders_->setEnabledModes(value);
            // Looked up again by value instead of using the radio that was clicked, because the
            // form may have been rebuilt while the write was running.
            if (QRadioButton* radio = modeRadios_.value(value))
                radio->setChecked(true);
            updateSubtitles();
            // With a single mode left, the view has to move to it: "og_only" leads to "og" and
            // "lf_only" to "lf". "both" leaves the current view as it is. If the mode really
            // changes, the listener in the constructor rebuilds this form.
            if (value != QLatin1String("both")) {
                const QString mode = value == QLatin1String("og_only") ? QStringLiteral("og") : QStringLiteral("lf");
                // A failed switch is ignored on purpose of the handler: the choice itself is
                // already stored, and the success message below is about that choice.
                onUiThread(container_.notifier(activeViewProvider).setActiveView(mode)).onFailed([](const std::exception&) {});
            }
            container_.refresh(settingsProvider);
            SnackBarUtils::showSuccessSnackBar(
                this, QStringLiteral("Modi-Auswahl auf \"") + modeLabel(value) + QStringLiteral("\" geändert"));
        },
        [this](const QString& text) {
            // The radio shows the stored choice again.
            if (QRadioButton* radio = modeRadios_.value(enabledModes_))
                radio->setChecked(true);
            showFailure(text);
        });
}

// Only the two buttons act here: they start exportConfig() and importConfig(). The export reads
// from the database, so edits on this page that were not saved are not handed to it.
QWidget* SettingsScreen::buildBackup(QWidget* parent)
{
    auto* section = addSection(parent, symbolIcon(Symbol::Restore, accent_), QStringLiteral("Konfiguration Sicherung"),
                               QStringLiteral("Export, Import, Synchronisierung"));
    QWidget* body = section->body();
    QVBoxLayout* rows = section->bodyLayout();
    rows->addWidget(note(QStringLiteral("Sichern oder laden Sie Ihre Einstellungen für andere Geräte."), body));
    auto* buttons = new QHBoxLayout;
    export_ = new QPushButton(symbolIcon(Symbol::Upload, accent_), QStringLiteral("Exportieren"), body);
    import_ = new QPushButton(symbolIcon(Symbol::Download, accent_), QStringLiteral("Importieren"), body);
    for (QPushButton* b : {export_, import_}) {
        b->setProperty("variant", QStringLiteral("outlined"));
        buttons->addWidget(b, 1);
    }
    connect(export_, &QPushButton::clicked, this, &SettingsScreen::exportConfig);
    connect(import_, &QPushButton::clicked, this, &SettingsScreen::importConfig);
    rows->addLayout(buttons);
    auto* info = note(QStringLiteral("Exportieren Sie Ihre Konfiguration in einen Cloud-Ordner (z.B. OneDrive, iCloud) und "
                                     "importieren Sie sie auf einem anderen Gerät. Bei Unterschieden werden Sie gefragt, "
                                     "wie damit umgegangen werden soll."),
                      body, 12);
    info->setObjectName(QStringLiteral("backupInfo"));
    // The text colour is worked out against this background, not against the page, because the box
    // has its own tint. The object name in the selector limits the border and background to this
    // one label.
    const QColor infoBehind = AppTheme::current().tint(QColor(0xE3F2FD));
    info->setStyleSheet(QStringLiteral("QLabel#backupInfo { background: %1; border: 1px solid #90CAF9; "
                                       "border-radius: 8px; padding: 8px; color: %2; }")
                            .arg(infoBehind.name(), AppTheme::current().ink(QColor(0x0D47A1), infoBehind).name()));
    rows->addWidget(info);
    return section;
}

// Asks for the options, then lets the service write the file. Leaving the dialog without options
// ends it without a message.
void SettingsScreen::exportConfig()
{
    std::shared_ptr<ConfigService> service;
    try {
        service = std::make_shared<ConfigService>(container_.read(databaseProvider));
    } catch (const std::exception& e) {
        showFailure(errorText(e));
        return;
    }
    whenDone(
        ConfigExportDialog::show(this), this,
        [this, service](const std::optional<ConfigExportOptions>& options) {
            if (!options)
                return;
            // The callback holds `service` although it does not use it: the shared pointer keeps
            // the object alive until the file has been written.
            whenDone(
                service->saveConfigToFile(this, *options), this,
                [this, service](bool saved) {
                    // The service reports a cancelled file dialog and an unwritten file with the
                    // same `false`, so one warning covers both. Errors that arrive as a failed
                    // future have their own message.
                    if (saved)
                        SnackBarUtils::showSuccessSnackBar(this, QStringLiteral("Konfiguration erfolgreich exportiert"));
                    else
                        SnackBarUtils::showWarningSnackBar(this, QStringLiteral("Export abgebrochen oder fehlgeschlagen"));
                },
                [this](const QString& error) {
                    SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Export fehlgeschlagen: ") + error);
                });
        },
        [this](const QString& text) { showFailure(text); });
}

// A chain of questions that can end at each step: choose and read the file, choose what to import,
// look for conflicts, choose a strategy, import. Nothing on this path is imported before the
// choices are made. One service object goes through all the steps, because it keeps the loaded
// text between them.
void SettingsScreen::importConfig()
{
    std::shared_ptr<ConfigService> service;
    try {
        service = std::make_shared<ConfigService>(container_.read(databaseProvider));
    } catch (const std::exception& e) {
        showFailure(errorText(e));
        return;
    }
    const auto fail = [this](const QString& text) { showFailure(text); };
    whenDone(
        service->loadAndPreviewConfigFile(), this,
        [this, service, fail](const ConfigService::Loaded& loaded) {
            const auto& [preview, error] = loaded;
            if (!preview) {
                // This text is the service's sign for a cancelled file choice and is passed over
                // in silence. The comparison is literal, so changing the wording in the service
                // would turn a cancel into an error message.
                if (error && *error != QLatin1String("Keine Datei ausgewählt"))
                    SnackBarUtils::showErrorSnackBar(this, *error);
                return;
            }
            if (preview->isEmpty()) {
                SnackBarUtils::showWarningSnackBar(this, QStringLiteral("Die Konfigurationsdatei enthält keine Daten"));
                return;
            }
            whenDone(
                ConfigImportDialog::show(this, *preview), this,
                [this, service, fail](const std::optional<ConfigImportOptions>& options) {
                    if (!options)
                        return;
                    // Conflicts are only looked for when the chosen options include offices and
                    // the service still has the file's text. Otherwise the plain import runs
                    // directly.
                    if (!options->anyOffice() || !service->loadedText()) {
                        importWith(service, *options);
                        return;
                    }
                    // `options` is copied by value into the callback, since the optional it comes
                    // from belongs to the dialog's callback and is gone by the time the answer
                    // arrives.
                    whenDone(
                        service->detectSyncConflicts(*service->loadedText()), this,
                        [this, service, options = *options, fail](const std::optional<SyncConflict>& conflict) {
                            // Without a conflict there is nothing to ask, so this takes the same
                            // plain import as above. Only a real conflict leads to
                            // importWithStrategy().
                            if (!conflict || !conflict->hasConflicts()) {
                                importWith(service, options);
                                return;
                            }
                            whenDone(
                                showSyncConflictDialog(this, *conflict), this,
                                [this, service, options, fail](const std::optional<SyncStrategy>& strategy) {
                                    if (!strategy)
                                        return; // no choice, no import
                                    whenDone(
                                        service->importWithStrategy(*service->loadedText(), *strategy, options), this,
                                        [this](const ConfigImportResult& r) {
                                            if (!r.success) {
                                                SnackBarUtils::showErrorSnackBar(
                                                    this, r.errorMessage.value_or(QStringLiteral("Import fehlgeschlagen")));
                                                return;
                                            }
                                            SnackBarUtils::showSuccessSnackBar(this, QStringLiteral("Import erfolgreich"));
                                            importSucceeded();
                                        },
                                        fail);
                                },
                                fail);
                        },
                        fail);
                },
                fail);
        },
        fail);
}

// The import without a strategy, used when no offices are chosen or no conflict was found. A
// refused import comes back as a result with `success` unset, while a failed future goes to
// showFailure(); both paths leave the providers alone.
void SettingsScreen::importWith(const std::shared_ptr<ConfigService>& service, const ConfigImportOptions& options)
{
    whenDone(
        service->importLoadedConfig(options), this,
        [this](const ConfigImportResult& r) {
            if (!r.success) {
                SnackBarUtils::showErrorSnackBar(this, r.errorMessage.value_or(QStringLiteral("Import fehlgeschlagen")));
                return;
            }
            // Entries without a valid delegate do not make the import fail. They were taken over,
            // so the message becomes a warning with their number in place of the four counts, and
            // the refresh below happens in both cases.
            if (r.unresolvedDelegateRefs == 0) {
                SnackBarUtils::showSuccessSnackBar(this,
                    QStringLiteral("Import erfolgreich: %1 Einstellungen, %2 Vorstandsmitglieder, %3 Kassenprüfer, "
                                   "%4 Streikleiter")
                        .arg(r.settingsImported)
                        .arg(r.boardMembersImported)
                        .arg(r.auditorsImported)
                        .arg(r.strikeLeadersImported));
            } else {
                SnackBarUtils::showWarningSnackBar(this,
                    QStringLiteral("Import erfolgreich – %1 Telefonlisten-Einträge ohne gültige Delegierten-Zuordnung "
                                   "übernommen")
                        .arg(r.unresolvedDelegateRefs));
            }
            importSucceeded();
        },
        [this](const QString& text) { showFailure(text); });
}

// Shared end of both import paths. An import writes to many tables behind the providers' backs, so
// the lists and counts that show them are refreshed here; a further kind of imported data needs
// its provider added.
void SettingsScreen::importSucceeded()
{
    container_.refresh(settingsProvider);
    container_.refresh(activeBoardMembersProvider);
    container_.refresh(boardMembersCountProvider);
    container_.refresh(activeAuditorsProvider);
    container_.refresh(auditorsCountProvider);
    container_.refresh(activeStrikeLeadersProvider);
    container_.refresh(strikeLeadersCountProvider);
    // The file also brings the phone list with its delegates, board jubilee options and
    // field definitions.
    container_.refresh(phoneListEntriesProvider);
    container_.refresh(phoneCallRecordsProvider);
    container_.refresh(delegatesProvider);
    container_.refresh(delegateMemberCountsProvider);
    container_.refresh(upcomingBoardJubileesProvider);
    container_.refresh(customFieldDefinitionsProvider);
    // Comes after settingsProvider was refreshed, so it reads the imported row. The form is filled
    // anew from it, and edits that were not saved give way to the imported values.
    loadSettings();
}

// Two shades of red are used: the one inside the card is worked out against the card's tint, and
// the header's against the page, because the header lies outside the card.
QWidget* SettingsScreen::buildFactoryReset(QWidget* parent)
{
    const ThemeData& theme = AppTheme::current();
    const QColor behind = theme.tint(QColor(0xFFEBEE));
    const QColor red = theme.ink(QColor(0xD3, 0x2F, 0x2F), behind);
    auto* section = addSection(parent, symbolIcon(Symbol::Restore, theme.ink(red)), QStringLiteral("Werkseinstellungen"),
                               QStringLiteral("App zurücksetzen"));
    section->titleLabel()->setStyleSheet(QStringLiteral("color: %1;").arg(theme.ink(red).name()));
    QWidget* body = section->body();
    auto* card = new QFrame(body);
    card->setObjectName(QStringLiteral("factoryResetCard"));
    // The selector names this one frame, so its background and rounding do not spread to the
    // labels and the button inside.
    card->setStyleSheet(QStringLiteral("QFrame#factoryResetCard { background: %1; border-radius: 12px; }").arg(behind.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(card);
    icon->setPixmap(symbolIcon(Symbol::Warning, red).pixmap(22, 22));
    heading->addWidget(icon);
    auto* title = note(QStringLiteral("Auf Werkseinstellungen zurücksetzen"), card);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(red.name()));
    heading->addWidget(title, 1);
    column->addLayout(heading);
    column->addWidget(note(QStringLiteral("Löscht alle Daten (Mitglieder, Bewegungen, Vorstand, Einstellungen) unwiderruflich."),
                           card, 13));
    factoryReset_ = new QPushButton(QStringLiteral("Alle Daten löschen"), card);
    factoryReset_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1; "
                                                "border-radius: 6px; padding: 8px; }")
                                     .arg(red.name()));
    connect(factoryReset_, &QPushButton::clicked, this, &SettingsScreen::resetToFactorySettings);
    column->addWidget(factoryReset_);
    section->bodyLayout()->addWidget(card);
    return section;
}

// Asks first and deletes only after a clear yes. The dialog's text is fixed and not derived from
// what DataManagementService does, so a change in what the reset deletes or keeps has to be
// repeated in it.
void SettingsScreen::resetToFactorySettings()
{
    // Besides the fixed warning the dialog names what the reset keeps, so nobody expects it gone.
    const QString text = QStringLiteral(
        "WARNUNG: Alle Daten (Mitglieder, Bewegungen, Vorstand, Einstellungen) werden unwiderruflich gelöscht!\n\n"
        "Dieser Vorgang kann nicht rückgängig gemacht werden.\n\n"
        "Erhalten bleiben: Kassenprüfer, Streikleiter, Ämter-Historie, Telefonliste mit Delegierten, eigene Felder, "
        "Statistik-Verlauf, Änderungsprotokoll und Ehrenamtspauschale.");
    whenDone(
        ConfirmDialog::ask(this, QStringLiteral("Auf Werkseinstellungen zurücksetzen?"), text, QStringLiteral("Abbrechen"),
                           QStringLiteral("Alle Daten löschen")),
        this,
        [this](bool yes) {
            if (!yes)
                return;
            // Replaces the general failure text once the user has agreed, so that an error in the
            // reset itself can be told from one in the dialog.
            const auto fail = [this](const QString& text) {
                SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler beim Zurücksetzen: ") + text);
            };
            std::shared_ptr<AppDatabase> db;
            try {
                db = container_.read(databaseProvider);
            } catch (const std::exception& e) {
                fail(errorText(e));
                return;
            }
            whenDone(
                DataManagementService(db).resetToFactorySettings(), this,
                [this] {
                    // The data was deleted underneath the providers, so they are refreshed only
                    // after the reset has finished. A failed reset skips all of this and leaves
                    // the page open.
                    container_.refresh(settingsProvider);
                    ImportRefresh::refresh(container_, ImportRefresh::List::ModeDataDeletion);
                    container_.refresh(activeBoardMembersProvider);
                    container_.refresh(upcomingBoardJubileesProvider);
                    container_.refresh(sbvCountProvider);
                    // The new settings row has the reminders off: nothing stays scheduled.
                    try {
                        // Both ways of failing are swallowed, the exception thrown at once and the
                        // failed future. The data is already reset, and trouble with the reminders
                        // must not hide that or keep the page from closing.
                        onUiThread(container_.read(notificationServiceProvider)->scheduleBirthdayNotifications())
                            .onFailed([](const std::exception&) {});
                    } catch (const std::exception&) {
                    }
                    SnackBarUtils::showSuccessSnackBar(this, QStringLiteral("App wurde auf Werkseinstellungen zurückgesetzt"));
                    // Last step, because it leaves this page; the message above still needs the
                    // screen as its starting point.
                    if (auto* nav = Navigator::of(this))
                        nav->popToRoot();
                },
                fail);
        },
        [this](const QString& text) { showFailure(text); });
}

} // namespace velun
