#pragma once

#include "presentation/settings/widgets/template_variable.h"

#include <QColor>
#include <QFrame>

#include <functional>

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace velun {

// An outlined text field for a message template, with a menu that inserts placeholders at
// the caret. One line gives a single-line field, more a multi-line one. Every edit by the
// user (and every insertion) is reported with the whole text; texts set from outside are not.
class TemplateEditor : public QFrame {
    Q_OBJECT
public:
    TemplateEditor(const QString& text, std::function<void(const QString&)> onChanged,
                   const QList<TemplateVariable>& variables, const QColor& accent, int lines = 8,
                   const QString& hint = {}, QWidget* parent = nullptr);

    QString text() const;
    // The owner's current text. A text other than the one given last time replaces the
    // field's text (unless the field shows it already) and unsets the caret; the text given
    // back after the user's own typing therefore changes nothing.
    void updateText(const QString& text);
    void setAccentColor(const QColor& accent);
    // The label shown with the field, its name for assistive tools.
    void setLabel(const QString& label);

    // Replaces the selection (or inserts at the caret, or appends while no caret was ever
    // placed) with `placeholder`, leaves the caret after it and reports the text.
    void insertVariable(const QString& placeholder);

    QLineEdit* lineEdit() const { return line_; }
    QPlainTextEdit* textEdit() const { return multi_; }
    QToolButton* variableButton() const { return menuButton_; }
    QMenu* variableMenu() const { return menu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFrame();
    QWidget* field() const;

    std::function<void(const QString&)> onChanged_;
    QColor accent_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* multi_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QMenu* menu_ = nullptr;
    QString given_;
    bool caretPlaced_ = false;
    bool settingText_ = false;
};

} // namespace velun
