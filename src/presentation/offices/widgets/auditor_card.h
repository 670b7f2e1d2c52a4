#pragma once

#include "domain/models/auditor_with_details.h"

#include "presentation/offices/widgets/office_ui.h"

#include <QFrame>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace velun {

class ProviderContainer;

// One auditor: name, election date, activity and contact buttons, and the audit records
// ("Prüfungsdaten") to expand. In edit mode also moving, editing, ending the term and adding
// and deleting audit records.
class AuditorCard : public QFrame {
    Q_OBJECT
public:
    struct Options : office_ui::CardPlace {
        bool expanded = false;
        // Told when the records are expanded or collapsed, so the state survives a rebuild.
        std::function<void(bool)> expandedChanged;
    };
    AuditorCard(ProviderContainer& container, AuditorWithDetails entry, Options options, QWidget* parent = nullptr);

    const AuditorWithDetails& entry() const { return entry_; }
    QToolButton* upButton() const { return edits_.up; }
    QToolButton* downButton() const { return edits_.down; }
    QToolButton* editButton() const { return edits_.edit; }
    QToolButton* removeButton() const { return edits_.remove; }
    QPushButton* recordsHeader() const { return header_; }
    QPushButton* addRecordButton() const { return addRecord_; }
    QList<QToolButton*> deleteRecordButtons() const { return deleteRecords_; }
    // The records' lines as shown ("Hat geprüft am: …"), or the empty text.
    QStringList recordTexts() const { return recordTexts_; }
    bool isExpanded() const { return options_.expanded; }

    void openAddRecordDialog();
    void confirmDeleteRecord(qint64 recordId);
    void openEditDialog();
    void confirmRemoval();

private:
    void setExpanded(bool on);
    // The screen: dialogs outlive the card, which is rebuilt whenever the list reloads.
    QWidget* dialogParent();

    ProviderContainer& container_;
    AuditorWithDetails entry_;
    Options options_;
    office_ui::EditButtons edits_;
    QPushButton* header_;
    QWidget* records_;
    QPushButton* addRecord_ = nullptr;
    QList<QToolButton*> deleteRecords_;
    QStringList recordTexts_;
};

} // namespace velun
