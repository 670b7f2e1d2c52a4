/*
 * Asks which board document to export and returns the choices as one options value. The radio
 * buttons drive setFormat(), which stores the format and turns a two-page stack: page 0 holds the
 * column checkboxes for Excel and PDF, page 1 the header fields for the form. Nothing is written
 * here; options() reads the widgets when asked. showBoardExportDialog() wraps this in a future
 * that yields the options after acceptance and nothing otherwise.
 */
#include "presentation/offices/widgets/board_export_dialog.h"

#include "core/theme/app_theme.h"

#include "core/widgets/dialog_frame.h"
#include "core/widgets/dialog_future.h"
#include "core/widgets/labeled_checkbox.h"
#include "core/widgets/symbol_icon.h"
#include "core/widgets/text_form_field.h"
#include "domain/services/export/exporter_base.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velun {

namespace {

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(AppTheme::current().ink(QColor(0x424242)).name()));
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().dividerColor.name()));
    return line;
}

QRadioButton* radio(const QString& text, Symbol symbol, const QColor& color, QWidget* parent)
{
    auto* button = new QRadioButton(text, parent);
    button->setIcon(symbolIcon(symbol, color));
    return button;
}

} // namespace

BoardExportDialog::BoardExportDialog(const std::optional<QString>& ogName, bool allowFormblatt, QWidget* parent)
    : QDialog(parent)
{
    setMinimumWidth(380);
    QVBoxLayout* frame = addDialogFrame(this, QStringLiteral("Vorstand exportieren"));
    // Only the choices scroll. The button row is added to the outer frame further down, so it
    // stays in view when the window is low.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(body);
    frame->addWidget(scroll, 1);

    column->addWidget(heading(QStringLiteral("Format"), body));
    auto* formats = new QHBoxLayout;
    // All the radio buttons have body as their parent. Qt makes sibling radio buttons exclusive by
    // parent, so they form one group although they sit in different layouts.
    excel_ = radio(QStringLiteral("Excel"), Symbol::Table, QColor(0x2E, 0x7D, 0x32), body);
    pdf_ = radio(QStringLiteral("PDF"), Symbol::Pdf, QColor(0xC6, 0x28, 0x28), body);
    formats->addWidget(excel_);
    formats->addWidget(pdf_);
    formats->addStretch(1);
    column->addLayout(formats);
    // Without permission for the form, formblatt_ stays null. The connection below and callers of
    // formatChoice() have to allow for that.
    if (allowFormblatt) {
        formblatt_ = radio(QStringLiteral("Formblatt 20"), Symbol::Document, QColor(0x15, 0x65, 0xC0), body);
        column->addWidget(formblatt_);
    }
    // Done before the toggled signals are connected, because setFormat() uses content_, which does
    // not exist yet. Nothing is lost, since format_ starts as excel and the stack starts on page
    // 0.
    excel_->setChecked(true);
    column->addWidget(divider(body));

    content_ = new QStackedWidget(body);
    // This page must be added to the stack first: setFormat() and showsColumns() rely on the
    // columns being index 0 and the form index 1.
    auto* columns = new QWidget(content_);
    auto* columnsLayout = new QVBoxLayout(columns);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    columnsLayout->addWidget(heading(QStringLiteral("Felder"), columns));
    // The order must follow the Flag enum, since a flag's value is used as the index: Name is 0
    // and takes "Name", History is 6 and takes the last label. A new flag needs its label at the
    // same position.
    const std::array<QString, FlagCount> labels{
        QStringLiteral("Name"), QStringLiteral("Position"), QStringLiteral("Im Amt seit"), QStringLiteral("Adresse"),
        QStringLiteral("Telefon"), QStringLiteral("Email"), QStringLiteral("Ämter-Historie einbeziehen"),
    };
    for (int f = 0; f < FlagCount; ++f) {
        // The name always goes into the list.
        flags_[f] = new LabeledCheckbox(labels[f], f != History, {}, f != Name, false, columns);
        // The history is set apart by a line, because it adds past offices and is not one more
        // column of the current list. It is also the one flag that is created with false as its
        // starting value.
        if (f == History)
            columnsLayout->addWidget(divider(columns));
        columnsLayout->addWidget(flags_[f]);
    }
    columnsLayout->addStretch(1);
    content_->addWidget(columns);

    auto* form = new QWidget(content_);
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    auto* intro = new QLabel(QStringLiteral("Zusammensetzung des Ortsgruppen-Vorstandes"), form);
    intro->setStyleSheet(QStringLiteral("color: %1; ").arg(AppTheme::current().mutedText.name()) + AppTheme::fontSizeCss(13));
    intro->setWordWrap(true);
    formLayout->addWidget(intro);
    // Creates a field and appends it to the form page at once, so the order of the three calls
    // below is the order on screen.
    auto field = [form, formLayout](const QString& label, const QString& hint, Symbol symbol) {
        auto* f = new TextFormField(label, symbolIcon(symbol, AppTheme::current().mutedText), form);
        f->setHint(hint);
        formLayout->addWidget(f);
        return f;
    };
    ortsgruppe_ = field(QStringLiteral("Ortsgruppe"), QStringLiteral("z.B. Düsseldorf"), Symbol::People);
    bezirk_ = field(QStringLiteral("Bezirk"), QStringLiteral("z.B. Nordrhein-Westfalen"), Symbol::Business);
    datum_ = field(QStringLiteral("Datum"), QStringLiteral("TT.MM.JJJJ"), Symbol::Calendar);
    // An absent name leaves the field empty. Name and date are only suggestions, and options()
    // takes whatever text is there at the end.
    ortsgruppe_->setText(ogName.value_or(QString()));
    datum_->setText(ExporterBase::formatDate(QDate::currentDate()));
    formLayout->addStretch(1);
    content_->addWidget(form);
    column->addWidget(content_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setProperty("variant", QStringLiteral("text"));
    export_ = new QPushButton(QStringLiteral("Exportieren"), this);
    // Enter in the dialog triggers the export, with the choices as they stand.
    export_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(export_);
    frame->addLayout(buttons);

    // A change of format emits toggled twice, once for the button switched off and once for the
    // one switched on. Testing on lets only the new choice call setFormat().
    connect(excel_, &QRadioButton::toggled, this, [this](bool on) { if (on) setFormat(ExportFormat::excel); });
    connect(pdf_, &QRadioButton::toggled, this, [this](bool on) { if (on) setFormat(ExportFormat::pdf); });
    if (formblatt_)
        connect(formblatt_, &QRadioButton::toggled, this, [this](bool on) { if (on) setFormat(ExportFormat::formblatt); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(export_, &QPushButton::clicked, this, &QDialog::accept);
}

QRadioButton* BoardExportDialog::formatChoice(ExportFormat format) const
{
    switch (format) {
    case ExportFormat::excel:
        return excel_;
    case ExportFormat::pdf:
        return pdf_;
    case ExportFormat::formblatt:
        // This is null when the dialog was built without the form.
        return formblatt_;
    }
    return nullptr;
}

bool BoardExportDialog::showsColumns() const
{
    return content_->currentIndex() == 0;
}

// The only place that changes format_, so stored format and visible page cannot drift apart.
// Switching between Excel and PDF stays on page 0 and keeps the ticks.
void BoardExportDialog::setFormat(ExportFormat format)
{
    format_ = format;
    content_->setCurrentIndex(format == ExportFormat::formblatt ? 1 : 0);
}

// Reads the widgets of both pages, including the hidden one. There is no entry for the Name flag,
// as the result has no such choice. Header values lose outer blanks, so " Düsseldorf " becomes
// "Düsseldorf", and blanks alone become an empty string.
BoardExportOptions BoardExportDialog::options() const
{
    return {
        .format = format_,
        .includePosition = flags_[Position]->value(),
        .includeSince = flags_[Since]->value(),
        .includeAddress = flags_[Address]->value(),
        .includePhone = flags_[Phone]->value(),
        .includeEmail = flags_[Email]->value(),
        .includeHistory = flags_[History]->value(),
        .ortsgruppe = ortsgruppe_->text().trimmed(),
        .bezirk = bezirk_->text().trimmed(),
        .datum = datum_->text().trimmed(),
    };
}

QFuture<std::optional<BoardExportOptions>> showBoardExportDialog(QWidget* context, const std::optional<QString>& ogName,
                                                                 bool allowFormblatt)
{
    auto* dialog = new BoardExportDialog(ogName, allowFormblatt, context);
    return dialogFuture<std::optional<BoardExportOptions>>(
        dialog,
        [dialog](int code) -> std::optional<BoardExportOptions> {
            // Cancel, Escape and closing the window all end with a code other than Accepted and so
            // give no options.
            if (code != QDialog::Accepted)
                return std::nullopt;
            // The widgets are read only now, so the dialog must still exist when this callback
            // runs.
            return dialog->options();
        },
        std::nullopt);
}

} // namespace velun
