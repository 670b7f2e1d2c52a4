#pragma once

#include "domain/models/auditor_with_details.h"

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
    struct Options {
        bool editMode = false;
        bool first = false;
        bool last = false;
        bool expanded = false;
        std::function<void()> moveUp;
        std::function<void()> moveDown;
        // Told when the records are expanded or collapsed, so the state survives a rebuild.
        std::function<void(bool)> expandedChanged;
        QWidget* screen = nullptr;
    };
    AuditorCard(ProviderContainer& container, AuditorWithDetails entry, Options options, QWidget* parent = nullptr);

    const AuditorWithDetails& entry() const { return entry_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* removeButton() const { return remove_; }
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
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QToolButton* edit_ = nullptr;
    QToolButton* remove_ = nullptr;
    QPushButton* header_;
    QWidget* records_;
    QPushButton* addRecord_ = nullptr;
    QList<QToolButton*> deleteRecords_;
    QStringList recordTexts_;
};

} // namespace velun
