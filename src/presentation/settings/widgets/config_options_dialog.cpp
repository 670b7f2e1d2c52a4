/*
 * Lets the user tick sections of a configuration backup and hands the choice back as export or
 * import options. The base dialog keeps the chosen set in selection_ and sends changes from a
 * checkbox or a quick button through refresh, which brings boxes, confirm button and spoken text
 * in line with that set. Export offers the full option list with nothing ticked, import offers
 * what the preview of the file holds with all of it ticked. The show functions open a dialog and
 * deliver the options through a future, or nothing when it is not accepted.
 */
#include "presentation/settings/widgets/config_options_dialog.h"

#include "core/theme/app_theme.h"

#include "core/access/accessible_interfaces.h"
#include "core/theme/app_theme.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/dialog_future.h"
#include "core/widgets/dialog_section.h"
#include "core/widgets/labeled_checkbox.h"
#include "core/widgets/symbol_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velun {

namespace {

const QColor kSectionColour(0x61, 0x61, 0x61);

struct Section {
    const char* title;
    Symbol icon;
    QList<ConfigOption> options;
};

// The table alone decides which options get a checkbox, and in what order. An option left out of
// it would have no box, yet "Alle" would still select it and chosenText would still count it if it
// is available. It is built once, on the first call, and the reference stays valid afterwards.
const QList<Section>& sections()
{
    using O = ConfigOption;
    static const QList<Section> all {
        { "Persoenliche Informationen", Symbol::Person, { O::personalInfo } },
        { "Vorlagen & Einstellungen", Symbol::Document,
            { O::signature, O::jubileeSettings, O::birthdayTemplate, O::outdatedDataTemplate,
                O::dataVerificationTemplate, O::emailSubjects, O::salutations } },
        { "Import-Konfiguration", Symbol::Table, { O::importConfig } },
        { "Modi-Einstellungen", Symbol::SwapHoriz, { O::modeSettings } },
        { "Vorstandsverwaltung", Symbol::People, { O::boardMembers, O::auditors, O::strikeLeaders } },
        { "Telefonliste (WB)", Symbol::CallReceived, { O::phoneList } },
        { "Eigene Felder", Symbol::Filter, { O::customFields } },
        { "Statistiken", Symbol::Update, { O::statistics } },
    };
    return all;
}

// Turns the chosen set into a struct of flags; it works for any Options type whose flag(option)
// gives something assignable. Options outside the set keep the value a fresh Options starts with.
template <class Options> Options optionsOf(const QSet<ConfigOption>& selection)
{
    Options o;
    for (ConfigOption option : selection)
        o.flag(option) = true;
    return o;
}

} // namespace

QString ConfigOptionsDialog::defaultLabel(ConfigOption option)
{
    // There is no default case, so a compiler that checks enum switches can report an option
    // without a label. A value outside the enum falls through to the empty string below.
    switch (option) {
    case ConfigOption::personalInfo: return QStringLiteral("OG-Infos (Name, Amt, Kontakt)");
    case ConfigOption::signature: return QStringLiteral("Signaturen (E-Mail + Ehrenamt)");
    case ConfigOption::jubileeSettings: return QStringLiteral("Jubilare-Einstellungen");
    case ConfigOption::birthdayTemplate: return QStringLiteral("WhatsApp Geburtstag");
    case ConfigOption::outdatedDataTemplate: return QStringLiteral("Email veraltete Daten");
    case ConfigOption::dataVerificationTemplate: return QStringLiteral("Datenabgleich");
    case ConfigOption::emailSubjects: return QStringLiteral("E-Mail-Betreffzeilen");
    case ConfigOption::salutations: return QStringLiteral("Anrede-Vorlagen (m/w/d)");
    case ConfigOption::importConfig: return QStringLiteral("CSV/XLSX Spaltenzuordnung");
    case ConfigOption::modeSettings: return QStringLiteral("OG/WB-Modus & Kommunikation");
    case ConfigOption::boardMembers: return QStringLiteral("Vorstandsmitglieder");
    case ConfigOption::auditors: return QStringLiteral("Kassenpruefer");
    case ConfigOption::strikeLeaders: return QStringLiteral("Streikleiter");
    case ConfigOption::phoneList: return QStringLiteral("Telefonliste-Daten");
    case ConfigOption::customFields: return QStringLiteral("Felddefinitionen (Custom Fields)");
    case ConfigOption::statistics: return QStringLiteral("Mitgliederstatistik (Verlauf)");
    }
    return {};
}

// `initial` has to lie within `available`: selection_ takes it whole, and the closing refresh
// ticks boxes by selection_ alone. `labels` may be partial or empty, since a missing entry falls
// back to defaultLabel.
ConfigOptionsDialog::ConfigOptionsDialog(const QString& title, const QString& confirmLabel,
    const QSet<ConfigOption>& available, const QSet<ConfigOption>& initial, const QHash<ConfigOption, QString>& labels,
    QWidget* header, QWidget* parent, QWidget* notice)
    : QDialog(parent)
    , available_(available)
    , selection_(initial)
{
    setMinimumWidth(420);
    QVBoxLayout* column = addDialogFrame(this, title);
    if (header) {
        column->addWidget(header);
        column->addSpacing(8);
    }
    auto* quick = new QHBoxLayout;
    all_ = new QPushButton(QStringLiteral("Alle"), this);
    none_ = new QPushButton(QStringLiteral("Keine"), this);
    for (QPushButton* b : { all_, none_ }) {
        b->setProperty("variant", QStringLiteral("text"));
        // Push buttons in a QDialog are auto default, so without this Enter could press one of
        // them while the focus is elsewhere, on a checkbox for example.
        b->setAutoDefault(false);
        quick->addWidget(b);
    }
    quick->addStretch(1);
    column->addLayout(quick);
    auto* line = new QFrame(this);
    line->setProperty("variant", QStringLiteral("divider"));
    column->addWidget(line);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    // The notice comes without a parent; adding it to this layout makes it a child of the scrolled
    // widget, which then owns it.
    if (notice)
        rows->addWidget(notice);
    for (const Section& s : sections()) {
        QList<QWidget*> children;
        for (ConfigOption option : s.options) {
            // Unavailable options still get a box, so the groups look the same for every file; it
            // is built disabled and unticked.
            const bool enabled = available_.contains(option);
            auto* box = new LabeledCheckbox(labels.value(option, defaultLabel(option)),
                enabled && selection_.contains(option),
                [this, option](bool on) {
                    // The set is changed first and the widgets follow: refresh reads selection_ to
                    // tick the boxes and to decide whether confirming is possible.
                    if (on)
                        selection_.insert(option);
                    else
                        selection_.remove(option);
                    refresh();
                },
                enabled, true);
            boxes_.insert(option, box);
            children.append(box);
        }
        rows->addWidget(new DialogSection(QString::fromUtf8(s.title), symbolIcon(s.icon, kSectionColour), children, list));
    }
    // Takes up the spare height, so that closed sections stay together at the top instead of
    // spreading over the scroll area.
    rows->addStretch(1);
    // The content's layout is in place before the widget is handed over, as QScrollArea expects;
    // the area owns the widget from here on.
    scroll->setWidget(list);
    scroll->setMinimumHeight(320);
    column->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setProperty("variant", QStringLiteral("text"));
    cancel_->setAutoDefault(false);
    confirm_ = new QPushButton(confirmLabel, this);
    confirm_->setAutoDefault(false);
    actions->addWidget(cancel_);
    actions->addWidget(confirm_);
    column->addLayout(actions);

    connect(all_, &QPushButton::clicked, this, [this] { selectAll(true); });
    connect(none_, &QPushButton::clicked, this, [this] { selectAll(false); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    // Must stay behind the creation of the buttons: refresh uses confirm_, all_ and none_, which
    // have no value before that.
    refresh();
}

void ConfigOptionsDialog::selectAll(bool on)
{
    // "Alle" means every available option, not every option there is, so greyed boxes stay
    // unticked.
    selection_ = on ? available_ : QSet<ConfigOption> {};
    refresh();
    // The options lie in closed sections: nothing in view says what the button did.
    tellMessage(this, chosenText());
}

QString ConfigOptionsDialog::chosenText() const
{
    // With 3 of 16 available options ticked this reads "3 von 16 Optionen ausgewählt". The total
    // counts the available options, not the boxes on show.
    return QStringLiteral("%1 von %2 Optionen ausgewählt").arg(selection_.size()).arg(available_.size());
}

// Makes the widgets match selection_ and never changes the set itself. Call it after each change
// to selection_.
void ConfigOptionsDialog::refresh()
{
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it)
        it.value()->setValue(selection_.contains(it.key()));
    // An empty choice cannot be confirmed, so a dialog accepted by this button has at least one
    // option set.
    confirm_->setEnabled(!selection_.isEmpty());
    // Heard with the two quick choices as they take the focus.
    const QString chosen = chosenText();
    for (QPushButton* b : { all_, none_ }) {
        // Setting a description notifies assistive technology even when the text is the same,
        // hence the comparison first.
        if (b->accessibleDescription() != chosen)
            b->setAccessibleDescription(chosen);
    }
}

// The empty label map makes each box use its default label; with no header and no notice the base
// leaves both places out.
ConfigExportDialog::ConfigExportDialog(QWidget* parent)
    : ConfigOptionsDialog(QStringLiteral("Export-Optionen"), QStringLiteral("Exportieren"),
        QSet<ConfigOption>(allConfigOptions().begin(), allConfigOptions().end()), {}, {}, nullptr, parent)
{
}

ConfigExportOptions ConfigExportDialog::options() const
{
    return optionsOf<ConfigExportOptions>(selection());
}

QFuture<std::optional<ConfigExportOptions>> ConfigExportDialog::show(QWidget* context)
{
    auto* dialog = new ConfigExportDialog(context);
    // The lambda reads the options from the dialog when it finishes, so the dialog has to be alive
    // at that moment. Cancelling gives nullopt, which callers can tell apart from a set of
    // options.
    return dialogFuture<std::optional<ConfigExportOptions>>(
        dialog,
        [dialog](int code) {
            return code == QDialog::Accepted ? std::optional(dialog->options()) : std::nullopt;
        },
        std::nullopt);
}

namespace {

// "Version: 2.1.0", "Export: 05.03.2025".
QStringList previewLines(const ConfigPreview& preview)
{
    return { QStringLiteral("Version: ") + preview.version.value_or(QStringLiteral("Unbekannt")),
        QStringLiteral("Export: ")
            + (preview.exportDate ? ConfigImportDialog::formatDate(*preview.exportDate) : QStringLiteral("Unbekannt")) };
}

// Returns a frame without a parent; the dialog that adds it to its layout takes it over.
QWidget* previewHeader(const ConfigPreview& preview)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("previewHeader"));
    // The rule names the frame by its object name because QLabel is itself a QFrame: a bare QFrame
    // selector would paint the labels inside as well.
    box->setStyleSheet(QStringLiteral("QFrame#previewHeader { background: %1; border-radius: 8px; }").arg(AppTheme::current().tint(QColor(0xE3F2FD)).name()));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    auto* icon = new QLabel(box);
    icon->setPixmap(symbolIcon(Symbol::Info, QColor(0x19, 0x76, 0xD2)).pixmap(20, 20));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    const auto small = [box](const QString& text) {
        auto* l = new QLabel(text, box);
        // The version text comes from the file. Plain text shows it literally, where QLabel's
        // automatic detection could read it as markup.
        l->setTextFormat(Qt::PlainText);
        QFont f = l->font();
        f.setPointSizeF(AppTheme::textPoints(12));
        l->setFont(f);
        return l;
    };
    for (const QString& line : previewLines(preview))
        lines->addWidget(small(line));
    row->addLayout(lines, 1);
    return box;
}

// What a file from a newer version holds that this one leaves out, said before anything is taken;
// none when there is nothing to say.
QWidget* unknownContentNote(const ConfigPreview& preview)
{
    const QString warning = ConfigImportDialog::unknownContentText(preview);
    // A null note tells the base constructor to add nothing to the list.
    if (warning.isEmpty())
        return nullptr;
    auto* note = new QFrame;
    note->setObjectName(QStringLiteral("unknownContent"));
    note->setStyleSheet(QStringLiteral("QFrame#unknownContent { background: %1; border-radius: 8px; }").arg(AppTheme::current().tint(QColor(0xFFF3E0)).name()));
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(12, 8, 12, 8);
    auto* icon = new QLabel(note);
    icon->setPixmap(symbolIcon(Symbol::Warning, QColor(0xE6, 0x51, 0x00)).pixmap(20, 20));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(warning, note);
    text->setObjectName(QStringLiteral("unknownContentText"));
    // The key names come from the file, so they are shown literally here too.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    QFont f = text->font();
    f.setPointSizeF(AppTheme::textPoints(12));
    text->setFont(f);
    row->addWidget(text, 1);
    return note;
}

// Replaces the default label of the six options that hold a number of entries, for example
// "Streikleiter (4)". The labels are made whether or not the file offers the option, so a greyed
// box shows its count too.
QHash<ConfigOption, QString> countLabels(const ConfigPreview& p)
{
    using O = ConfigOption;
    QHash<ConfigOption, QString> labels;
    const auto put = [&](O option, const char* name) {
        labels.insert(option, QString::fromUtf8(name) + QStringLiteral(" (") + QString::number(p.count(option))
                + QLatin1Char(')'));
    };
    put(O::boardMembers, "Vorstandsmitglieder");
    put(O::auditors, "Kassenpruefer");
    put(O::strikeLeaders, "Streikleiter");
    put(O::phoneList, "Telefonliste-Daten");
    put(O::customFields, "Felddefinitionen");
    put(O::statistics, "Mitgliederstatistik");
    return labels;
}

} // namespace

// The base constructor has already run refresh, so the first button's description holds the count,
// and the file's details go in front: "Version: 2.1.0, Export: 05.03.2025. 5 von 5 Optionen
// ausgewählt". The next refresh puts the count alone in its place.
ConfigImportDialog::ConfigImportDialog(const ConfigPreview& preview, QWidget* parent)
    : ConfigOptionsDialog(QStringLiteral("Import-Optionen"), QStringLiteral("Importieren"), available(preview),
        available(preview), countLabels(preview), previewHeader(preview), parent, unknownContentNote(preview))
{
    // The header is no stop of the keyboard: what it says is heard with the first stop as the
    // dialog opens on it (a screen reader does not always speak the dialog itself as it opens
    // after the file dialog).
    allButton()->setAccessibleDescription(previewLines(preview).join(QStringLiteral(", ")) + QStringLiteral(". ")
        + allButton()->accessibleDescription());
}

// Static because the constructor calls it for the base class arguments, before there is an object
// to call it on. Both the available and the initial set come from here, which keeps the second
// within the first.
QSet<ConfigOption> ConfigImportDialog::available(const ConfigPreview& preview)
{
    QSet<ConfigOption> out;
    for (ConfigOption option : allConfigOptions()) {
        if (preview.offers(option))
            out.insert(option);
    }
    return out;
}

QString ConfigImportDialog::unknownContentText(const ConfigPreview& preview)
{
    QStringList sentences;
    // Both versions go into one arg call, which replaces the markers in a single pass: a "%2"
    // inside the file's version text stays as it is.
    if (preview.fromNewerVersion)
        sentences << QStringLiteral("Die Datei stammt von einer neueren Programmversion (%1; diese Version: %2).")
                         .arg(preview.version.value_or(QString()), QString::fromLatin1(ConfigService::programVersion));
    if (!preview.unknownKeys.isEmpty()) {
        // A file of a much later version may bring many: the first ones name the kind.
        constexpr int named = 8;
        QStringList keys;
        // mid returns the whole list when it is shorter than the limit. Ten unknown keys give
        // eight quoted names followed by " und 2 weitere"; exactly eight give no such ending.
        for (const QString& key : preview.unknownKeys.mid(0, named))
            keys << QStringLiteral("„") + key + QStringLiteral("“");
        QString list = keys.join(QStringLiteral(", "));
        if (preview.unknownKeys.size() > named)
            list += QStringLiteral(" und %1 weitere").arg(preview.unknownKeys.size() - named);
        sentences << QStringLiteral("Diese Version kennt nicht alle Einträge; nicht übernommen werden: ") + list
                + QLatin1Char('.');
    }
    // Either sentence can stand alone. With neither, the result is empty, and unknownContentNote
    // takes that as nothing to show.
    return sentences.join(QLatin1Char(' '));
}

QString ConfigImportDialog::formatDate(const QDateTime& date)
{
    // Capital MM is the month, mm would be minutes. The time of day is dropped, and an invalid
    // date gives an empty string.
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

ConfigImportOptions ConfigImportDialog::options() const
{
    return optionsOf<ConfigImportOptions>(selection());
}

QFuture<std::optional<ConfigImportOptions>> ConfigImportDialog::show(QWidget* context, const ConfigPreview& preview)
{
    // The preview is read only while the dialog is being built, so it need not outlive this call.
    auto* dialog = new ConfigImportDialog(preview, context);
    return dialogFuture<std::optional<ConfigImportOptions>>(
        dialog,
        [dialog](int code) {
            return code == QDialog::Accepted ? std::optional(dialog->options()) : std::nullopt;
        },
        std::nullopt);
}

} // namespace velun
