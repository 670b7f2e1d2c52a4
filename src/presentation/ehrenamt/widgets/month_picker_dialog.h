#pragma once

#include <QDialog>
#include <QFuture>

#include <optional>

class QComboBox;
class QPushButton;

namespace velun {

// "Monat anlegen": a month and a year (this year minus 3 to plus 1), starting at `today`.
class MonthPickerDialog : public QDialog {
    Q_OBJECT
public:
    MonthPickerDialog(const QDate& today, QWidget* parent);

    QComboBox* monthBox() const { return month_; }
    QComboBox* yearBox() const { return year_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* createButton() const { return create_; }
    int month() const;
    int year() const;

    struct Choice {
        int year;
        int month;
    };
    // The chosen month after "Anlegen"; none otherwise.
    static QFuture<std::optional<Choice>> pick(QWidget* context, const QDate& today);

private:
    QComboBox* month_;
    QComboBox* year_;
    QPushButton* cancel_;
    QPushButton* create_;
};

} // namespace velun
