#pragma once

#include "core/widgets/bottom_sheet.h"
#include "domain/models/imported_member.h"

class QPushButton;

namespace velun {

// The details of one entry of an opened call list, with the two marks. Accepted with
// "Erreicht", done with notReachedCode for "Nicht erreicht", rejected when closed. The values
// are Tab stops before the marks, each read with its title ("Handy: 0171 2000").
class ImportedMemberSheet : public BottomSheet {
    Q_OBJECT
public:
    static constexpr int notReachedCode = 2;

    ImportedMemberSheet(const ImportedMember& entry, QWidget* parent);

    QPushButton* reachedButton() const { return reached_; }
    QPushButton* notReachedButton() const { return notReached_; }
    // The labels of the value rows shown, in order ("Handy", "Festnetz", ...).
    QStringList rowLabels() const { return rows_; }

private:
    QPushButton* reached_;
    QPushButton* notReached_;
    QStringList rows_;
};

} // namespace velun
