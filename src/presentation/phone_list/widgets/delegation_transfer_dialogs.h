#pragma once

#include "data/database/tables/phone_call_records_table.h"
#include "domain/models/imported_member.h"

#include <QDialog>
#include <QFuture>

#include <optional>

class QCheckBox;
class QPushButton;

namespace velun {

// "In Hauptliste übernehmen": what the transfer will do, and whether members the data mode
// does not know are created.
class TransferConfirmDialog : public QDialog {
    Q_OBJECT
public:
    TransferConfirmDialog(int entries, int marked, int missing, QWidget* parent);

    QCheckBox* createMissingBox() const { return create_; } // null without missing members
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* transferButton() const { return transfer_; }

    // None when the dialog was cancelled; else whether missing members are created.
    static QFuture<std::optional<bool>> ask(QWidget* context, int entries, int marked, int missing);

private:
    QCheckBox* create_ = nullptr;
    QPushButton* cancel_;
    QPushButton* transfer_;
};

// "Datensatz bereits vorhanden": the stored call record against the imported mark.
class ConflictDialog : public QDialog {
    Q_OBJECT
public:
    struct Choice {
        bool applyAll = false;
        bool keepExisting = false;
    };

    ConflictDialog(const ImportedMember& entry, const PhoneCallRecordData& stored, QWidget* parent);

    QCheckBox* applyAllBox() const { return applyAll_; }
    QPushButton* keepButton() const { return keep_; }
    QPushButton* replaceButton() const { return replace_; }

    // None when the dialog was closed without a choice.
    static QFuture<std::optional<Choice>> ask(QWidget* context, const ImportedMember& entry, const PhoneCallRecordData& stored);

    // One of the two comparison boxes: a title and the text below it, in `colour`.
    static QWidget* conflictBox(const QString& title, const QString& text, const QColor& colour, QWidget* parent);

private:
    QCheckBox* applyAll_;
    QPushButton* keep_;
    QPushButton* replace_;
};

} // namespace velun
