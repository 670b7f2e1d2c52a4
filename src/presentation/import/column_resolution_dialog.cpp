/*
 * Builds a dialog with one row for each field whose column was not found, and turns the choices
 * into a column mapping. selections_ holds the choices; a row reports a change to select, which
 * stores it and calls rebuild, and rebuild hands the rows their options anew and sets the import
 * button. resolve wraps this in a future that yields the mapping on acceptance and nothing on
 * rejection.
 */
#include "presentation/import/column_resolution_dialog.h"

#include "core/widgets/dialog_frame.h"
#include "core/widgets/dialog_future.h"
#include "domain/services/column_mapping_service.h"
#include "presentation/import/widgets/field_row.h"
#include "presentation/import/widgets/header_choice_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace velun {

bool ColumnResolutionDialog::isRequired(const QString& fieldKey)
{
    return ColumnMappingService::requiredFields().contains(fieldKey);
}

ColumnResolutionDialog::ColumnResolutionDialog(const ColumnMatchResult& check, const FieldLabels& labels,
                                               QWidget* parent)
    : QDialog(parent), check_(check)
{
    auto* column = addDialogFrame(this, QStringLiteral("Spalten zuordnen"));
    setMinimumWidth(420);
    column->addWidget(dialogExplanation(QStringLiteral("Folgende erwartete Spalten wurden in der Datei nicht gefunden. "
                                                       "Bitte ordnen Sie diese einer vorhandenen Spalte zu oder "
                                                       "ignorieren Sie sie."),
                                        this));

    // One entry for each missing field, unassigned at first. This list keeps the order of
    // check_.missing, which resolvedMapping follows; only the rows are sorted.
    for (const auto& [field, expected] : check_.missing)
        selections_.append({field, std::nullopt});

    // Required fields first, each group in mapping order.
    FieldHeaderList ordered = check_.missing;
    // A stable sort keeps the order within each group: optional A, required B, optional C,
    // required D become B, D, A, C.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return isRequired(a.first) && !isRequired(b.first);
    });

    // Read once for every row: a file may have thousands of columns.
    const auto headers = std::make_shared<const FileHeaders>(check_.fileHeaders);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("rows"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* rowsColumn = new QVBoxLayout(list);
    rowsColumn->setContentsMargins(0, 0, 8, 0);
    rowsColumn->setSpacing(12);
    for (const auto& entry : ordered) {
        // A named copy: lambdas cannot capture a structured binding before C++20 in every compiler.
        const QString field = entry.first;
        const auto& expected = entry.second;
        // A field without a label is shown under its key. The callback holds a copy of the key, as
        // the loop's variable is gone when a choice is made.
        auto* row = new FieldRow(field, labels.value(field, field), expected, isRequired(field), headers,
                                 [this, field](const std::optional<QString>& header) { select(field, header); }, list);
        rows_.append(row);
        rowsColumn->addWidget(row);
    }
    rowsColumn->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setProperty("variant", QStringLiteral("text"));
    // A push button in a dialog is auto-default, so Enter could press it while a row is being
    // edited; both buttons turn that off.
    cancel_->setAutoDefault(false);
    import_ = new QPushButton(QStringLiteral("Importieren"), this);
    import_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    buttons->addWidget(import_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(import_, &QPushButton::clicked, this, [this] {
        if (allRequiredAssigned())
            accept();
    });

    // Gives the rows their first options and the button its state; it comes before the size is
    // taken, as the options may change what the rows need.
    rebuild();

    // As tall as the rows need, within the window it opens over.
    const int rowsHeight = list->sizeHint().height();
    // Rows 300 high ask for 520. Under a window 900 high the limit is 820; under one 400 high it
    // is 360, not 320.
    int limit = 720;
    if (parent && parent->window())
        limit = qMax(360, parent->window()->height() - 80);
    resize(qMax(480, sizeHint().width()), qMin(limit, rowsHeight + 220));
}

ColumnResolutionDialog::~ColumnResolutionDialog() = default;

QFuture<std::optional<ColumnMapping>> ColumnResolutionDialog::resolve(QWidget* context, const ColumnMatchResult& check,
                                                                      const FieldLabels& labels)
{
    auto* dialog = new ColumnResolutionDialog(check, labels, context);
    return dialogFuture<std::optional<ColumnMapping>>(
        dialog,
        [dialog](int code) -> std::optional<ColumnMapping> {
            if (code != QDialog::Accepted)
                return std::nullopt;
            // Read from the dialog itself, so it must still exist when this runs.
            return dialog->resolvedMapping();
        },
        std::nullopt);
}

FieldRow* ColumnResolutionDialog::row(const QString& fieldKey) const
{
    for (FieldRow* r : rows_) {
        if (r->fieldKey() == fieldKey)
            return r;
    }
    return nullptr;
}

// The field's own choice is left out, so that its row can go on offering it: if X holds column 1
// and Y column 2, the set for X has column 2 and the matched headers.
QSet<QString> ColumnResolutionDialog::takenElsewhere(const QString& forField) const
{
    QSet<QString> taken;
    for (const auto& [field, header] : check_.matched)
        taken.insert(header);
    for (const Selection& s : selections_) {
        if (s.field != forField && s.header)
            taken.insert(*s.header);
    }
    return taken;
}

// An unknown key changes no selection. All rows are refreshed, not just this one, as a column
// taken or given up here changes what the optional rows may offer.
void ColumnResolutionDialog::select(const QString& fieldKey, const std::optional<QString>& header)
{
    for (Selection& s : selections_) {
        if (s.field == fieldKey)
            s.header = header;
    }
    rebuild();
}

// Only missing fields have an entry in selections_, so a required field that was matched does not
// hold up the import.
bool ColumnResolutionDialog::allRequiredAssigned() const
{
    for (const QString& key : ColumnMappingService::requiredFields()) {
        for (const Selection& s : selections_) {
            if (s.field == key && !s.header)
                return false;
        }
    }
    return true;
}

ColumnMapping ColumnResolutionDialog::resolvedMapping() const
{
    ColumnMapping out;
    for (const auto& [field, header] : check_.matched)
        out.insert(field, header);
    // An ignored field gets no entry at all, not an empty header. Two fields can share a header,
    // since a required row also offers columns in use.
    for (const Selection& s : selections_) {
        if (s.header)
            out.insert(s.field, *s.header);
    }
    return out;
}

void ColumnResolutionDialog::rebuild()
{
    for (FieldRow* r : rows_) {
        std::optional<QString> current;
        for (const Selection& s : selections_) {
            if (s.field == r->fieldKey())
                current = s.header;
        }
        // A required field is offered every column; an optional one those no other field has.
        r->setOptions(r->isRequired() ? QSet<QString>() : takenElsewhere(r->fieldKey()), current);
    }
    import_->setEnabled(allRequiredAssigned());
}

} // namespace velun
