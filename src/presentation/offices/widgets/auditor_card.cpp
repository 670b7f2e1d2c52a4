/*
 * Draws one auditor with a collapsible block of audit records and runs the dialogs that change
 * them. The constructor builds everything from its own copy of the entry, and setExpanded() then
 * brings header text, accessible state and visibility into line. Each dialog action reads the
 * service from the container, hands it to finishFormDialog with a refresh step, and opens without
 * blocking. The refresh invalidates the auditor list, so a change is shown through a reload and
 * not by editing this card. The dialogs' callbacks therefore hold ids and services, not the card
 * itself.
 */
#include "presentation/offices/widgets/auditor_card.h"

#include "core/theme/app_theme.h"

#include "core/access/accessible_interfaces.h"
#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/auditor_providers.h"
#include "domain/providers/home_count_providers.h"
#include "domain/services/auditor_service.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

const QColor checkGreen(0x4C, 0xAF, 0x50);

// The list is refreshed after each change, the number of auditors only when count is true.
// confirmRemoval() is the one caller that passes true, because editing a date or a record leaves
// the number as it was.
void refreshAuditors(ProviderContainer& container, bool count)
{
    container.invalidate(activeAuditorsProvider);
    if (count)
        container.invalidate(auditorsCountProvider);
}

// Both date dialogs take their field from here, so the election date and the audit date share one
// range, from 1 January 2000 to 1 January 2100.
DateFormField* pickerField(const QString& label, const QDateTime& value, QWidget* parent)
{
    auto* field = new DateFormField(label, value, parent);
    field->setFirstDate(QDate(2000, 1, 1));
    field->setLastDate(QDate(2100, 1, 1));
    return field;
}

} // namespace

AuditorCard::AuditorCard(ProviderContainer& container, AuditorWithDetails entry, Options options, QWidget* parent)
    : QFrame(parent)
    , container_(container)
    , entry_(std::move(entry))
    , options_(std::move(options))
{
    // The name must match the #auditorCard selector below. The selector limits border and
    // background to the card; without it they would spread to child labels, which are QFrames too.
    setObjectName(QStringLiteral("auditorCard"));
    setStyleSheet(QStringLiteral("#auditorCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(AppTheme::current().tint(Qt::white).name(), AppTheme::current().dividerColor.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 8, 8);

    // Everything is read from entry_ because the parameter has already been moved from. The member
    // pointer also points into entry_, so it stays valid as long as the card does, and it is null
    // when the auditor has no member.
    const office_ui::HolderCardHead head = office_ui::addHolderCardHead(column, this, container_, options_,
        entry_.displayName(), QStringLiteral("Gewählt am: ") + office_ui::dateText(entry_.auditor.electedDate),
        entry_.member ? &*entry_.member : nullptr, QColor(), QStringLiteral("recordsHeader"));
    edits_ = head.edits;
    header_ = head.header;
    if (options_.editMode) {
        connect(edits_.edit, &QToolButton::clicked, this, &AuditorCard::openEditDialog);
        connect(edits_.remove, &QToolButton::clicked, this, &AuditorCard::confirmRemoval);
    }
    // Zero records bring up the placeholder line. It is not added to recordTexts_, which is filled
    // only in the loop over the records.
    const qsizetype count = entry_.auditRecords.size();

    records_ = new QWidget(this);
    auto* recordColumn = new QVBoxLayout(records_);
    recordColumn->setContentsMargins(0, 0, 0, 0);
    // Outside edit mode addRecord_ keeps its null initialiser, so addRecordButton() can return
    // null.
    if (options_.editMode) {
        addRecord_ = new QPushButton(QStringLiteral("+ Prüfungsdatum hinzufügen"), records_);
        addRecord_->setFlat(true);
        addRecord_->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; border: none; color: %1; }").arg(checkGreen.name()));
        recordColumn->addWidget(addRecord_, 0, Qt::AlignRight);
        connect(addRecord_, &QPushButton::clicked, this, &AuditorCard::openAddRecordDialog);
    }
    if (count == 0) {
        auto* none = office_ui::greyLabel(QStringLiteral("Keine Prüfungsdaten vorhanden"), records_);
        QFont f = none->font();
        f.setItalic(true);
        none->setFont(f);
        recordColumn->addWidget(none);
    }
    for (const AuditRecordData& record : entry_.auditRecords) {
        auto* line = new QHBoxLayout;
        auto* check = office_ui::plainLabel(QStringLiteral("✔"), records_);
        check->setStyleSheet(QStringLiteral("color: %1;").arg(checkGreen.name()));
        // The tick is only for the eye, since the text beside it already says that the audit took
        // place.
        markDecorative(check);
        line->addWidget(check, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        const QString text = QStringLiteral("Hat geprüft am: ") + office_ui::dateText(record.auditDate);
        texts->addWidget(office_ui::plainLabel(text, records_));
        QString shown = text;
        // Missing notes and empty notes are treated alike: no second line is added. Otherwise the
        // note appears below the date, and shown becomes the date line, a line break and the note.
        if (record.notes && !record.notes->isEmpty()) {
            texts->addWidget(office_ui::greyLabel(*record.notes, records_, true));
            shown += QLatin1Char('\n') + *record.notes;
        }
        recordTexts_ << shown;
        line->addLayout(texts, 1);
        if (options_.editMode) {
            auto* remove = office_ui::iconButton(symbolIcon(Symbol::Delete, office_ui::removeColor), QStringLiteral("Löschen"), records_);
            // The date is part of the accessible name because each record has its own delete
            // button, and "Löschen" alone would not tell them apart.
            remove->setAccessibleName(QStringLiteral("Prüfungsdatum ") + office_ui::dateText(record.auditDate)
                + QStringLiteral(" löschen"));
            // The id is copied so that the click handler does not depend on the loop's record
            // reference.
            const qint64 id = record.id;
            connect(remove, &QToolButton::clicked, this, [this, id] { confirmDeleteRecord(id); });
            deleteRecords_ << remove;
            line->addWidget(remove);
        }
        recordColumn->addLayout(line);
    }
    column->addWidget(records_);
    connect(header_, &QPushButton::clicked, this, [this] { setExpanded(!options_.expanded); });
    // The value passed is the one already stored, so this call sets the text and visibility
    // without firing expandedChanged. It needs header_ and records_ to exist, hence its place at
    // the end.
    setExpanded(options_.expanded);
}

// Brings header and records into line with the wanted state. It may be called with the current
// state, in which case the display is set again but nobody is told.
void AuditorCard::setExpanded(bool on)
{
    const bool changed = on != options_.expanded;
    options_.expanded = on;
    const qsizetype count = entry_.auditRecords.size();
    // Three records in an open card give "☑ Prüfungsdaten  (3)  ▴". With no records the number is
    // left out, so a closed card reads "☑ Prüfungsdaten  ▾".
    header_->setText(QStringLiteral("☑ Prüfungsdaten") + (count > 0 ? QStringLiteral("  (%1)").arg(count) : QString())
        + (on ? QStringLiteral("  ▴") : QStringLiteral("  ▾")));
    // Read without the glyphs; open or closed is the button's state.
    header_->setAccessibleName(QStringLiteral("Prüfungsdaten") + (count > 0 ? QStringLiteral(" (%1)").arg(count) : QString()));
    setButtonExpanded(header_, on);
    records_->setVisible(on);
    // The callback is optional and comes last, when the card is already in its new state.
    if (changed && options_.expandedChanged)
        options_.expandedChanged(on);
}

QWidget* AuditorCard::dialogParent()
{
    // The card itself is the fallback when no screen was passed in the options. A dialog opened
    // that way is the card's child and is destroyed with it.
    return options_.screen ? options_.screen : this;
}

void AuditorCard::openAddRecordDialog()
{
    office_ui::FormDialog form = office_ui::makeFormDialog(dialogParent(), QStringLiteral("Prüfungsdatum hinzufügen"));
    form.dialog->setObjectName(QStringLiteral("addAuditRecordDialog"));
    auto* date = pickerField(QStringLiteral("Hat geprüft am"), QDateTime::currentDateTime(), form.dialog);
    form.column->addWidget(date);
    auto* notesLabel = new QLabel(QStringLiteral("Notizen (optional)"), form.dialog);
    form.column->addWidget(notesLabel);
    auto* notes = new QPlainTextEdit(form.dialog);
    notesLabel->setBuddy(notes);
    notes->setObjectName(QStringLiteral("notes"));
    // Tab moves on to the next control instead of being typed into the notes, which keeps the
    // dialog usable by keyboard.
    notes->setTabChangesFocus(true);
    notes->setPlaceholderText(QStringLiteral("z.B. Jahresabschluss 2024"));
    // Leaves room for two lines of text plus 16 pixels; longer notes scroll.
    notes->setFixedHeight(notes->fontMetrics().lineSpacing() * 2 + 16);
    form.column->addWidget(notes);
    // Service and id are fetched now and captured by value, because the card may be rebuilt while
    // the dialog is open. The submit callback must not use this; date and notes are usable there
    // because they belong to the dialog.
    auto service = container_.read(auditorServiceProvider);
    const qint64 id = entry_.auditor.id;
    office_ui::finishFormDialog(
        form, QStringLiteral("Hinzufügen"),
        [service, id, date, notes] {
            // Empty notes are passed as no value. The text is not trimmed, so a note of blanks
            // alone still counts as a note.
            const QString text = notes->toPlainText();
            return service->addAuditRecord(
                id, date->dateTime(), text.isEmpty() ? std::nullopt : std::optional<QString>(text));
        },
        [&container = container_] { refreshAuditors(container, false); }, options_.screen, QStringLiteral("Prüfungsdatum hinzugefügt"));
    // open() returns at once, so the outcome is handled in the callbacks given to finishFormDialog
    // and not after this line.
    form.dialog->open();
}

void AuditorCard::openEditDialog()
{
    office_ui::FormDialog form = office_ui::makeFormDialog(dialogParent(), QStringLiteral("Kassenprüfer bearbeiten"));
    form.dialog->setObjectName(QStringLiteral("editAuditorDialog"));
    auto* date = pickerField(QStringLiteral("Gewählt am"), entry_.auditor.electedDate, form.dialog);
    form.column->addWidget(date);
    auto service = container_.read(auditorServiceProvider);
    const qint64 id = entry_.auditor.id;
    // The refresh callback binds to the container that container_ refers to, not to the card's
    // member, so it works after the card is gone as long as the container lives.
    office_ui::finishFormDialog(
        form, QStringLiteral("Speichern"), [service, id, date] { return service->updateAuditor(id, date->dateTime()); },
        [&container = container_] { refreshAuditors(container, false); }, options_.screen, QStringLiteral("Änderungen gespeichert"));
    form.dialog->open();
}

// Needs only the record's id, not its position, so it still targets the right record if the list
// has been reloaded in the meantime.
void AuditorCard::confirmDeleteRecord(qint64 recordId)
{
    office_ui::FormDialog form = office_ui::makeFormDialog(dialogParent(), QStringLiteral("Prüfungsdatum löschen?"));
    form.dialog->setObjectName(QStringLiteral("deleteAuditRecordDialog"));
    form.column->addWidget(office_ui::plainLabel(QStringLiteral("Dieses Prüfungsdatum wird dauerhaft gelöscht."), form.dialog));
    auto service = container_.read(auditorServiceProvider);
    office_ui::finishFormDialog(
        form, QStringLiteral("Löschen"), [service, recordId] { return service->deleteAuditRecord(recordId); },
        [&container = container_] { refreshAuditors(container, false); }, options_.screen, QStringLiteral("Prüfungsdatum gelöscht"));
    office_ui::makeDanger(form.confirm);
    form.dialog->open();
}

void AuditorCard::confirmRemoval()
{
    office_ui::FormDialog form = office_ui::makeFormDialog(dialogParent(), QStringLiteral("Kassenprüfer entfernen?"));
    form.dialog->setObjectName(QStringLiteral("removeAuditorDialog"));
    form.column->addWidget(office_ui::plainLabel(entry_.displayName()
            + QStringLiteral(" wird als Kassenprüfer entfernt.\n\nDas Mitglied bleibt in der Datenbank erhalten."),
        form.dialog));
    auto service = container_.read(auditorServiceProvider);
    const qint64 id = entry_.auditor.id;
    // Passes true to refreshAuditors, because a removal changes the number of auditors as well as
    // the list.
    office_ui::finishFormDialog(
        form, QStringLiteral("Entfernen"), [service, id] { return service->removeAuditor(id); },
        [&container = container_] { refreshAuditors(container, true); }, options_.screen, QStringLiteral("Kassenprüfer entfernt"));
    office_ui::makeDanger(form.confirm);
    form.dialog->open();
}

} // namespace velun
