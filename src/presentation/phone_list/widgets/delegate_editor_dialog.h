#pragma once

#include "data/database/tables/delegates_table.h"

#include <QAbstractButton>
#include <QDialog>
#include <QList>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velun {

// One round colour of the delegate dialog; the chosen one carries a black ring and a tick.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ColorSwatch(qint64 argb, QWidget* parent = nullptr);
    qint64 argb() const { return argb_; }
    void setChosen(bool chosen);
    bool isChosen() const { return chosen_; }
    QSize sizeHint() const override { return { 36, 36 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 argb_;
    bool chosen_ = false;
};

// Adds or edits one delegate: name, note and one of the eight colours. Writes nothing
// itself: "Anlegen"/"Speichern" emits saveRequested, and the screen closes the dialog once
// the store has the change.
class DelegateEditorDialog : public QDialog {
    Q_OBJECT
public:
    // Editing when `delegate` is given, else adding.
    explicit DelegateEditorDialog(const std::optional<DelegateData>& delegate, QWidget* parent);

    const std::optional<DelegateData>& delegate() const { return delegate_; }
    QString nameText() const;
    QString notesText() const;
    std::optional<qint64> chosenColor() const { return color_; }

    QLineEdit* nameField() const { return name_; }
    QPlainTextEdit* notesField() const { return notes_; }
    const QList<ColorSwatch*>& swatches() const { return swatches_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* confirmButton() const { return confirm_; }

Q_SIGNALS:
    void saveRequested();

private:
    void choose(qint64 argb);

    std::optional<DelegateData> delegate_;
    std::optional<qint64> color_;
    QLineEdit* name_;
    QPlainTextEdit* notes_;
    QList<ColorSwatch*> swatches_;
    QPushButton* cancel_;
    QPushButton* confirm_;
};

} // namespace velun
