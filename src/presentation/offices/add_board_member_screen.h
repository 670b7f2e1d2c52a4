#pragma once

#include <QDateTime>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velun {

class DateFormField;
class MemberPicker;
class ProviderContainer;

// Adds a holder to the board of one data mode: a member from the search, an optional
// position and the start date.
class AddBoardMemberScreen : public QWidget {
    Q_OBJECT
public:
    AddBoardMemberScreen(ProviderContainer& container, bool lf, QWidget* parent = nullptr);

    MemberPicker* picker() const { return picker_; }
    QWidget* form() const { return form_; }
    QLineEdit* positionField() const { return position_; }
    DateFormField* startField() const { return start_; }
    QPushButton* addButton() const { return add_; }

    void submit();

private:
    ProviderContainer& container_;
    bool lf_;
    MemberPicker* picker_;
    QWidget* form_;
    QLineEdit* position_;
    DateFormField* start_;
    QPushButton* add_;
    bool busy_ = false;
};

} // namespace velun
