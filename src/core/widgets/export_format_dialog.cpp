/*
 * Offers two or three file kinds as tiles and returns the pick as a future. makeTile() gives the
 * tiles their common look, and their clicks go through one lambda that records the format in
 * choice_ and accepts. Cancelling leaves choice_ unset, and the future's reader passes that on as
 * no choice.
 */
#include "core/widgets/export_format_dialog.h"

#include "core/widgets/dialog_frame.h"
#include "core/widgets/dialog_future.h"
#include "core/widgets/symbol_icon.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

namespace {

const QColor green(0x2E, 0x7D, 0x32);
const QColor red(0xC6, 0x28, 0x28);

QPushButton* makeTile(const QString& title, const QString& subtitle, const QIcon& icon, QWidget* parent)
{
    // The line break puts title and subtitle into the one text a push button has.
    auto* tile = new QPushButton(icon, title + u'\n' + subtitle, parent);
    tile->setIconSize(QSize(28, 28));
    // Without a name of its own the button would be announced by its whole text, subtitle
    // included.
    tile->setAccessibleName(title);
    // Push buttons in a dialog are auto-default from the start; this keeps a tile from becoming
    // the one that Enter presses by default.
    tile->setAutoDefault(false);
    tile->setFlat(true);
    // A list tile, not a filled button: the coloured icon needs a light ground to be seen.
    tile->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; background-color: transparent;"
                                       " color: palette(button-text); border-radius: 8px; }"
                                       "QPushButton:hover, QPushButton:focus { background-color: palette(midlight); }"
                                       "QPushButton:pressed { background-color: palette(mid); }"));
    return tile;
}

} // namespace

ExportFormatDialog::ExportFormatDialog(const QString& title, bool showFormblatt, QWidget* parent) : QDialog(parent)
{
    setMinimumWidth(340);
    QVBoxLayout* column = addDialogFrame(this, title);
    excel_ = makeTile(QStringLiteral("Excel (.xlsx)"), QStringLiteral("Tabellenkalkulation"), symbolIcon(Symbol::Table, green), this);
    pdf_ = makeTile(QStringLiteral("PDF (.pdf)"), QStringLiteral("Druckfertig"), symbolIcon(Symbol::Pdf, red), this);
    column->addWidget(excel_);
    column->addWidget(pdf_);
    if (showFormblatt) {
        // Created only on request; otherwise formblatt_ keeps the null from its member
        // initialiser, which the connection below and tile() rely on.
        formblatt_ = makeTile(QStringLiteral("Formblatt 21 (.pdf)"), QStringLiteral("Velun-Antrag Ehrennadeln"),
                              symbolIcon(Symbol::Document, green), this);
        column->addWidget(formblatt_);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setProperty("variant", QStringLiteral("text"));
    buttons->addWidget(cancel_);
    column->addLayout(buttons);

    // Captures only this, by value, and is copied into each slot, so it outlives the constructor.
    // The choice is stored before accept(), since accept() ends the dialog and its listeners may
    // read the choice at once.
    const auto choose = [this](ExportFormat f) {
        choice_ = f;
        accept();
    };
    connect(excel_, &QPushButton::clicked, this, [choose] { choose(ExportFormat::excel); });
    connect(pdf_, &QPushButton::clicked, this, [choose] { choose(ExportFormat::pdf); });
    if (formblatt_)
        connect(formblatt_, &QPushButton::clicked, this, [choose] { choose(ExportFormat::formblatt); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives null for formblatt when the dialog was built without that tile, so a caller must check the
// result.
QPushButton* ExportFormatDialog::tile(ExportFormat format) const
{
    switch (format) {
    case ExportFormat::excel:
        return excel_;
    case ExportFormat::pdf:
        return pdf_;
    case ExportFormat::formblatt:
        return formblatt_;
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return nullptr;
}

QFuture<std::optional<ExportFormat>> showExportFormatDialog(QWidget* context, const QString& title, bool showFormblatt)
{
    auto* dialog = new ExportFormatDialog(title, showFormblatt, context);
    return dialogFuture<std::optional<ExportFormat>>(
        dialog, [dialog](int) { return dialog->choice(); }, std::nullopt);
}

} // namespace velun
