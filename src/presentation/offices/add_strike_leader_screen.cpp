#include "presentation/offices/add_strike_leader_screen.h"

#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/snack_bar_utils.h"
#include "domain/providers/home_count_providers.h"
#include "domain/providers/strike_leader_providers.h"
#include "domain/services/strike_leader_service.h"
#include "presentation/offices/widgets/member_picker.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

AddStrikeLeaderScreen::AddStrikeLeaderScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    setObjectName(QStringLiteral("addStrikeLeaderScreen"));
    const QColor accent = office_ui::strikeLeaderColor;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Streikleiter hinzufügen"), this);
    bar->setBackgroundColor(accent);
    column->addWidget(bar);
    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 16);
    picker_ = new MemberPicker(container_, QColor(0x4C, 0xAF, 0x50), body);
    form_ = new QWidget(body);
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->addWidget(new QLabel(QStringLiteral("Notizen (optional)"), form_));
    notes_ = new QPlainTextEdit(form_);
    notes_->setPlaceholderText(QStringLiteral("Notizen eingeben..."));
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 3 + 16);
    formColumn->addWidget(notes_);
    add_ = new QPushButton(QStringLiteral("Hinzufügen"), form_);
    add_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }").arg(accent.name()));
    formColumn->addWidget(add_);
    picker_->placeWithForm(bodyColumn, form_);
    column->addWidget(body, 1);
    connect(add_, &QPushButton::clicked, this, &AddStrikeLeaderScreen::submit);
}

void AddStrikeLeaderScreen::submit()
{
    if (!picker_->chosen() || busy_)
        return;
    busy_ = true;
    const QString text = notes_->toPlainText();
    ProviderContainer& container = container_;
    whenDone(
        container_.read(strikeLeaderServiceProvider)
            ->addStrikeLeader(picker_->chosen()->memberId, text.isEmpty() ? std::nullopt : std::optional<QString>(text)),
        this,
        [this, &container](qint64) {
            container.invalidate(activeStrikeLeadersProvider);
            container.invalidate(strikeLeadersCountProvider);
            office_ui::closeScreenWithSuccess(this, QStringLiteral("Streikleiter hinzugefügt"));
        },
        [this](const QString& error) {
            busy_ = false;
            SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error);
        });
}

} // namespace velun
