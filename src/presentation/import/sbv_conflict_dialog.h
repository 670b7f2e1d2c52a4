#pragma once

#include "domain/models/sbv_conflict.h"

#include <QDialog>
#include <QFuture>

#include <optional>

class QCheckBox;
class QPushButton;

namespace velun {

// "SBV bereits gesetzt": one conflict, the remembered and the imported value side by side.
class SbvConflictDialog : public QDialog {
    Q_OBJECT
public:
    struct Decision {
        bool applyAll = false;
        bool keepExisting = false;
    };

    SbvConflictDialog(const SbvConflict& conflict, QWidget* parent);

    // Opens the dialog over `context`; nothing when it was closed without a decision.
    static QFuture<std::optional<Decision>> ask(QWidget* context, const SbvConflict& conflict);

    // "Ja" for the value "1", otherwise "Nein".
    static QString sbvLabel(const QString& value);

    QCheckBox* applyAllBox() const { return applyAll_; }
    QPushButton* keepButton() const { return keep_; }
    QPushButton* takeImportButton() const { return takeImport_; }
    std::optional<Decision> decision() const { return decision_; }

private:
    void decide(bool keepExisting);

    QCheckBox* applyAll_;
    QPushButton* keep_;
    QPushButton* takeImport_;
    std::optional<Decision> decision_;
};

} // namespace velun
