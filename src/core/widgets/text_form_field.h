#pragma once

#include <QIcon>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace velun {

// An outlined input with its label above, a leading symbol, a hint inside and the error
// text of its validator below. The validator runs only when asked (validate()), not while
// typing, as forms here check on submit.
class TextFormField : public QWidget {
    Q_OBJECT
public:
    // Returns the error text for a value, nothing when the value is fine.
    using Validator = std::function<std::optional<QString>(const QString&)>;

    TextFormField(const QString& label, const QIcon& leading, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return edit_; }
    QLabel* label() const { return label_; }
    QLabel* errorLabel() const { return error_; }
    QString text() const;
    void setText(const QString& text);
    void setHint(const QString& hint);
    void setValidator(Validator validator) { validator_ = std::move(validator); }
    // Hidden-text input (passwords).
    void setObscured(bool obscured);
    // The colour of the border while focused and of the leading symbol (a data mode's accent).
    void setAccentColor(const QColor& color);

    // Runs the validator, shows or clears its error; true when the value is fine.
    bool validate();
    // The error shown at the moment ("" when none).
    QString errorText() const;
    void clearError();

private:
    void showError(const QString& message);
    void applyStyle();

    QLabel* label_;
    QLineEdit* edit_;
    QLabel* error_;
    Validator validator_;
    QColor accent_;
    bool hasError_ = false;
};

} // namespace velun
