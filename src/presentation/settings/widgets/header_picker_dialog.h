#pragma once

#include <QDialog>
#include <QFuture>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

namespace velun {

class HeaderFilterModel;

// Offers the header row of the last imported file of a kind, searchable, to fill one
// field of the column mapping screen. The entry equal to the field's text is marked.
class HeaderPickerDialog : public QDialog {
    Q_OBJECT
public:
    HeaderPickerDialog(const QStringList& headers, const QString& currentValue, QWidget* parent);

    // Opens the picker over `context`; the chosen header, or nothing.
    static QFuture<std::optional<QString>> pick(QWidget* context, const QStringList& headers,
                                                const QString& currentValue);

    std::optional<QString> chosen() const { return chosen_; }
    void setSearchText(const QString& text);
    // The headers the search leaves, in the order of the header row.
    QStringList visibleHeaders() const;
    // What is shown instead of the list ("" while the list is shown).
    QString placeholderText() const;

    QLineEdit* searchField() const { return search_; }
    QListView* listView() const { return list_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void updateView();

    QStringList headers_;
    HeaderFilterModel* model_;
    QLineEdit* search_;
    QStackedWidget* stack_;
    QListView* list_;
    QLabel* placeholder_;
    QPushButton* cancel_;
    std::optional<QString> chosen_;
};

} // namespace velun
