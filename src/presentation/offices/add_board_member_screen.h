#pragma once

#include "presentation/offices/add_holder_screen.h"

class QLineEdit;

namespace velun {

class DateFormField;

// Adds a holder to the board of one data mode: a member from the search, an optional
// position and the start date.
class AddBoardMemberScreen : public AddHolderScreen {
    Q_OBJECT
public:
    AddBoardMemberScreen(ProviderContainer& container, bool lf, QWidget* parent = nullptr);

    QLineEdit* positionField() const { return position_; }
    DateFormField* startField() const { return start_; }

private:
    void write(const QString& memberId) override;

    bool lf_;
    QLineEdit* position_;
    DateFormField* start_;
};

} // namespace velun
