#pragma once

#include "domain/models/board_member_with_details.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace velun {

class DateFormField;
class ProviderContainer;
class SwitchTile;

// Changes a holder's current office in place, or with "… übernehmen" switched on moves it into
// the history and makes a new office current.
class BoardMemberEditDialog : public QDialog {
    Q_OBJECT
public:
    BoardMemberEditDialog(ProviderContainer& container, BoardMemberWithDetails entry, bool lf, QWidget* screen,
        QWidget* parent);

    QLineEdit* positionField() const { return position_; }
    DateFormField* startField() const { return start_; }
    SwitchTile* newOfficeSwitch() const { return switch_; }
    QLineEdit* newPositionField() const { return newPosition_; }
    DateFormField* newStartField() const { return newStart_; }
    QPushButton* saveButton() const { return save_; }

private:
    void save();

    ProviderContainer& container_;
    BoardMemberWithDetails entry_;
    QPointer<QWidget> screen_;
    QLineEdit* position_;
    DateFormField* start_;
    SwitchTile* switch_;
    QWidget* newOffice_;
    QLineEdit* newPosition_;
    DateFormField* newStart_;
    QPushButton* save_;
};

} // namespace velun
