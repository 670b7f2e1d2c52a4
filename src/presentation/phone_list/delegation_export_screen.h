#pragma once

#include "data/database/tables/delegates_table.h"
#include "domain/models/delegation_export_field.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace velun {

class AppBar;
class ProviderContainer;

// "Delegation exportieren": choose delegates of the active data mode, the fields and the
// formats; one call list per delegate and format, each offered to the save dialog in turn.
class DelegationExportScreen : public QWidget {
    Q_OBJECT
public:
    explicit DelegationExportScreen(ProviderContainer& container, QWidget* parent = nullptr);

    bool canExport() const;
    bool isBusy() const { return busy_; }
    const QList<DelegationExportField>& chosenFields() const { return fields_; }
    // "loading", "error", "empty" or "form".
    QString stateName() const;

    AppBar* appBar() const { return bar_; }
    QCheckBox* allCheckBox() const { return all_; }
    QList<QCheckBox*> delegateCheckBoxes() const { return delegateBoxes_; }
    QCheckBox* fieldCheckBox(DelegationExportField field) const;
    QCheckBox* jsonCheckBox() const { return json_; }
    QCheckBox* pdfCheckBox() const { return pdf_; }
    QCheckBox* excelCheckBox() const { return excel_; }
    QLabel* fileCountNote() const { return note_; }
    QPushButton* exportButton() const { return export_; }
    QLabel* errorLabel() const { return error_; }
    QPushButton* backButton() const { return back_; }

    // The note under the formats, or "" when fewer than two delegates are chosen.
    static QString fileCountText(int delegates, bool json, bool pdf, bool excel);

    // Runs the export for `delegates` (those chosen among them); done when the run ended.
    QFuture<void> runExport(const QList<DelegateData>& delegates);

private:
    struct Run;
    void rebuild();
    void refreshChoice();
    void nextStep(const std::shared_ptr<Run>& run);
    void finish(const std::shared_ptr<Run>& run, const QString& error);

    ProviderContainer& container_;
    QSet<qint64> chosen_;
    QList<DelegationExportField> fields_;
    bool busy_ = false;
    QList<DelegateData> delegates_;

    AppBar* bar_;
    QStackedWidget* body_;
    QWidget* loading_;
    QLabel* error_;
    QWidget* empty_;
    QPushButton* back_;
    QWidget* form_;
    QCheckBox* all_;
    QVBoxLayout* delegateRows_;
    QList<QCheckBox*> delegateBoxes_;
    QList<QCheckBox*> fieldBoxes_;
    QCheckBox* json_;
    QCheckBox* pdf_;
    QCheckBox* excel_;
    QLabel* note_;
    QPushButton* export_;
};

} // namespace velun
