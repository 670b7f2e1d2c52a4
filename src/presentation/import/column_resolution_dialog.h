#pragma once

#include "domain/models/column_match_result.h"
#include "domain/models/ordered_text_map.h"

#include <QDialog>
#include <QFuture>
#include <QList>
#include <QSet>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace velun {

class FieldRow;

// Asks, before an import, where each field whose expected column the file lacks is to be
// read from: another column of the file, or (for a field that is not required) nowhere.
// The answer is a mapping for this one import; it is never stored.
class ColumnResolutionDialog : public QDialog {
    Q_OBJECT
public:
    ColumnResolutionDialog(const ColumnMatchResult& check, const FieldLabels& labels, QWidget* parent);
    ~ColumnResolutionDialog() override;

    // Opens the dialog over `context`; the resolved mapping after "Importieren", nothing
    // after "Abbrechen".
    static QFuture<std::optional<ColumnMapping>> resolve(QWidget* context, const ColumnMatchResult& check,
                                                         const FieldLabels& labels);

    // The matched fields, then every missing field that has a choice (in missing order).
    ColumnMapping resolvedMapping() const;
    // Every required field among the missing ones has a chosen header.
    bool allRequiredAssigned() const;
    void select(const QString& fieldKey, const std::optional<QString>& header);

    QPushButton* importButton() const { return import_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The rows in the order shown: required fields first, each group in mapping order.
    const QList<FieldRow*>& rows() const { return rows_; }
    FieldRow* row(const QString& fieldKey) const;

    static bool isRequired(const QString& fieldKey);

private:
    // The headers of matched fields and the choices of the other missing fields.
    QSet<QString> takenElsewhere(const QString& forField) const;
    void rebuild();

    struct Selection {
        QString field;
        std::optional<QString> header; // nothing: not assigned, or ignored
    };

    ColumnMatchResult check_;
    QList<Selection> selections_; // in the order of the missing fields
    QList<FieldRow*> rows_;
    QPushButton* import_;
    QPushButton* cancel_;
};

} // namespace velun
