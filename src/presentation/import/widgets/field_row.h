#pragma once

#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;

namespace velun {

struct FileHeaders;
class HeaderChoiceModel;

// One missing field of the column resolution: its label, the header the mapping expected,
// and a drop-down of the file's columns (for an optional field led by "Ignorieren").
class FieldRow : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const std::optional<QString>&)>;

    // `headers` are the file's, shared by every row of the dialog.
    FieldRow(const QString& fieldKey, const QString& label, const QString& expectedHeader, bool required,
             std::shared_ptr<const FileHeaders> headers, OnChanged onChanged, QWidget* parent = nullptr);

    // Offers every header of the file but `notOffered`, and sets the current choice, without
    // calling back.
    void setOptions(const QSet<QString>& notOffered, const std::optional<QString>& current);

    const QString& fieldKey() const { return fieldKey_; }
    bool isRequired() const { return required_; }
    std::optional<QString> current() const { return current_; }
    // The headers in the drop-down, without "Ignorieren".
    QStringList offeredHeaders() const;
    QComboBox* comboBox() const { return combo_; }
    QLabel* labelText() const { return label_; }
    QLabel* expectedText() const { return expected_; }
    // Chooses an entry as the user would ("Ignorieren" or a header).
    void choose(const QString& entry);

    static QString ignoreLabel();
    // What a required box without a choice shows, and tells first in its description.
    static QString requiredNote();

private:
    void applyStyle();

    QString fieldKey_;
    bool required_;
    OnChanged onChanged_;
    std::optional<QString> current_;
    QLabel* label_;
    QLabel* expected_;
    QComboBox* combo_;
    HeaderChoiceModel* entries_;
};

} // namespace velun
