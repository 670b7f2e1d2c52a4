#pragma once

#include "domain/models/sbv_conflict.h"

#include <QDialog>
#include <QFuture>
#include <optional>

class QCheckBox;
class QColor;
class QPushButton;
class QWidget;

namespace velun {

// The user's answer to one SBV conflict.
struct SbvDecision {
    bool applyAll = false; // the same answer for every further conflict of this import
    bool keepExisting = false; // the value set by hand, else the imported one
    bool operator==(const SbvDecision&) const = default;
};

// "SBV bereits gesetzt": the value set by hand against the imported one, for one member.
class SbvConflictDialog : public QDialog {
    Q_OBJECT
public:
    SbvConflictDialog(const SbvConflict& conflict, QWidget* parent);

    // Opens over `context`; nothing when closed without a decision (a click beside it, Esc).
    static QFuture<std::optional<SbvDecision>> ask(QWidget* context, const SbvConflict& conflict);

    // "Ja" for the value "1", "Nein" for anything else.
    static QString sbvLabel(const QString& value);

    QCheckBox* applyAllBox() const { return applyAll_; }
    QPushButton* keepButton() const { return keep_; }
    QPushButton* importButton() const { return import_; }
    SbvDecision decision() const;

private:
    static QWidget* box(const QString& caption, const QString& label, const QColor& colour, QWidget* parent);

    QCheckBox* applyAll_;
    QPushButton* keep_;
    QPushButton* import_;
    bool keepExisting_ = false;
};

} // namespace velun
