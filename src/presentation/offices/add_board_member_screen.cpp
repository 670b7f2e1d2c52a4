/*
 * Builds the form for adding a board or faction member, with one flag choosing between the two.
 * The flag is fixed at construction and decides the title, colour, labels and success message, and
 * the mode string under which the holder is stored. The base screen calls write with the chosen
 * member's id, and the board's cells are refreshed after a successful write.
 */
#include "presentation/offices/add_board_member_screen.h"

#include "core/state/providers.h"
#include "core/widgets/date_form_field.h"
#include "domain/providers/board_providers.h"
#include "domain/services/board_service.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velun {

AddBoardMemberScreen::AddBoardMemberScreen(ProviderContainer& container, bool lf, QWidget* parent)
    : AddHolderScreen(container, QStringLiteral("addBoardMemberScreen"),
          lf ? QStringLiteral("Fraktionsmitglied hinzufügen") : QStringLiteral("Vorstandsmitglied hinzufügen"),
          office_ui::modeColor(lf), office_ui::modeColor(lf), parent)
    , lf_(lf)
{
    auto* positionLabel
        = new QLabel(lf ? QStringLiteral("Funktion (optional)") : QStringLiteral("Position (optional)"), form());
    formColumn()->addWidget(positionLabel);
    position_ = new QLineEdit(form());
    // The buddy ties the label to the field, so that assistive tools can name it by the label.
    positionLabel->setBuddy(position_);
    position_->setPlaceholderText(
        lf ? QStringLiteral("z.B. Betriebsratsvorsitzender...") : QStringLiteral("z.B. Vorsitzender, Kassenwart..."));
    formColumn()->addWidget(position_);
    start_ = new DateFormField(QStringLiteral("Start-Datum"), QDateTime::currentDateTime(), form());
    start_->setFirstDate(QDate(2000, 1, 1));
    start_->setLastDate(QDate(2100, 1, 1));
    start_->setAccentColor(accent_);
    formColumn()->addWidget(start_);
    finishForm();
}

void AddBoardMemberScreen::write(const QString& memberId)
{
    // The lambda below captures the container itself through this local reference and so does not
    // need the screen's pointer.
    ProviderContainer& container = container_;
    afterWrite(
        container_.read(boardServiceProvider)
            ->addBoardMember(memberId, position_->text(), start_->dateTime(), lf_ ? QStringLiteral("lf") : QStringLiteral("og")),
        [&container] { refreshBoardCells(container); },
        lf_ ? QStringLiteral("Fraktionsmitglied hinzugefügt") : QStringLiteral("Vorstandsmitglied hinzugefügt"));
}

} // namespace velun
