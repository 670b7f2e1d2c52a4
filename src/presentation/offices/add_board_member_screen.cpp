#include "presentation/offices/add_board_member_screen.h"

#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_utils.h"
#include "domain/providers/board_providers.h"
#include "domain/services/board_service.h"
#include "presentation/offices/widgets/member_picker.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

AddBoardMemberScreen::AddBoardMemberScreen(ProviderContainer& container, bool lf, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , lf_(lf)
{
    setObjectName(QStringLiteral("addBoardMemberScreen"));
    const QColor accent = office_ui::modeColor(lf);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar(
        lf ? QStringLiteral("Fraktionsmitglied hinzufügen") : QStringLiteral("Vorstandsmitglied hinzufügen"), this);
    bar->setBackgroundColor(accent);
    column->addWidget(bar);

    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 16);
    picker_ = new MemberPicker(container_, accent, body);

    form_ = new QWidget(body);
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->addWidget(new QLabel(lf ? QStringLiteral("Funktion (optional)") : QStringLiteral("Position (optional)"), form_));
    position_ = new QLineEdit(form_);
    position_->setPlaceholderText(
        lf ? QStringLiteral("z.B. Betriebsratsvorsitzender...") : QStringLiteral("z.B. Vorsitzender, Kassenwart..."));
    formColumn->addWidget(position_);
    start_ = new DateFormField(QStringLiteral("Start-Datum"), QDateTime::currentDateTime(), form_);
    start_->setFirstDate(QDate(2000, 1, 1));
    start_->setLastDate(QDate(2100, 1, 1));
    start_->setAccentColor(accent);
    formColumn->addWidget(start_);
    add_ = new QPushButton(QStringLiteral("Hinzufügen"), form_);
    add_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }").arg(accent.name()));
    formColumn->addWidget(add_);
    picker_->placeWithForm(bodyColumn, form_);
    column->addWidget(body, 1);
    connect(add_, &QPushButton::clicked, this, &AddBoardMemberScreen::submit);
}

void AddBoardMemberScreen::submit()
{
    if (!picker_->chosen() || busy_)
        return;
    busy_ = true;
    const bool lf = lf_;
    ProviderContainer& container = container_;
    whenDone(
        container_.read(boardServiceProvider)
            ->addBoardMember(picker_->chosen()->memberId, position_->text(), start_->dateTime(),
                lf ? QStringLiteral("lf") : QStringLiteral("og")),
        this,
        [this, lf, &container] {
            refreshBoardCells(container);
            office_ui::closeScreenWithSuccess(
                this, lf ? QStringLiteral("Fraktionsmitglied hinzugefügt") : QStringLiteral("Vorstandsmitglied hinzugefügt"));
        },
        [this](const QString& error) {
            busy_ = false;
            SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error);
        });
}

} // namespace velun
