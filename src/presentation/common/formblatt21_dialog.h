#pragma once

#include <QDate>
#include <QDialog>
#include <QFuture>
#include <QString>

#include <optional>

class QPushButton;
class QLabel;

namespace velun {

class TextFormField;

// What the honours application is made for: the group, the district and the period.
struct Formblatt21ExportResult {
    QString ortsgruppe;
    QString bezirk;
    QDate from;
    QDate to;

    bool operator==(const Formblatt21ExportResult&) const = default;
};

// "Formblatt 21 exportieren": group name, district and the period of the jubilees. The two
// days never cross: a start after the end moves the end, and the other way round.
class Formblatt21Dialog : public QDialog {
    Q_OBJECT
public:
    Formblatt21Dialog(const QDate& from, const std::optional<QString>& ortsgruppe, const QDate& to,
                      QWidget* parent = nullptr);

    TextFormField* ortsgruppeField() const { return ortsgruppe_; }
    TextFormField* bezirkField() const { return bezirk_; }
    QPushButton* fromButton() const { return fromButton_; }
    QPushButton* toButton() const { return toButton_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* cancelButton() const { return cancel_; }
    QDate fromDate() const { return from_; }
    QDate toDate() const { return to_; }

    // As the date picker would hand them over.
    void setFromDate(const QDate& date);
    void setToDate(const QDate& date);
    // The texts trimmed and the period.
    Formblatt21ExportResult result() const;

private:
    void pick(bool isFrom);
    void updateDates();

    TextFormField* ortsgruppe_;
    TextFormField* bezirk_;
    QPushButton* fromButton_;
    QPushButton* toButton_;
    QPushButton* export_;
    QPushButton* cancel_;
    QDate from_;
    QDate to_;
};

// The dialog's answer, or nothing when it was cancelled or dismissed.
QFuture<std::optional<Formblatt21ExportResult>> showFormblatt21Dialog(QWidget* context, const QDate& from,
                                                                      const std::optional<QString>& ortsgruppe,
                                                                      const QDate& to);

} // namespace velun
