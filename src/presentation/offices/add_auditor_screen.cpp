#include "presentation/offices/add_auditor_screen.h"

#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/snack_bar_utils.h"
#include "domain/providers/auditor_providers.h"
#include "domain/providers/home_count_providers.h"
#include "domain/services/auditor_service.h"
#include "presentation/offices/widgets/member_picker.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

AddAuditorScreen::AddAuditorScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    setObjectName(QStringLiteral("addAuditorScreen"));
    const QColor accent = office_ui::auditorColor;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Kassenprüfer hinzufügen"), this);
    bar->setBackgroundColor(accent);
    column->addWidget(bar);
    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 16);
    picker_ = new MemberPicker(container_, QColor(0x4C, 0xAF, 0x50), body);
    form_ = new QWidget(body);
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    elected_ = new DateFormField(QStringLiteral("Gewählt am"), QDateTime::currentDateTime(), form_);
    elected_->setFirstDate(QDate(2000, 1, 1));
    elected_->setLastDate(QDate(2100, 1, 1));
    elected_->setAccentColor(accent);
    formColumn->addWidget(elected_);
    add_ = new QPushButton(QStringLiteral("Hinzufügen"), form_);
    add_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }").arg(accent.name()));
    formColumn->addWidget(add_);
    picker_->placeWithForm(bodyColumn, form_);
    column->addWidget(body, 1);
    connect(add_, &QPushButton::clicked, this, &AddAuditorScreen::submit);
}

void AddAuditorScreen::submit()
{
    if (!picker_->chosen() || busy_)
        return;
    busy_ = true;
    ProviderContainer& container = container_;
    whenDone(
        container_.read(auditorServiceProvider)->addAuditor(picker_->chosen()->memberId, elected_->dateTime()), this,
        [this, &container](qint64) {
            container.invalidate(activeAuditorsProvider);
            container.invalidate(auditorsCountProvider);
            office_ui::closeScreenWithSuccess(this, QStringLiteral("Kassenprüfer hinzugefügt"));
        },
        [this](const QString& error) {
            busy_ = false;
            SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error);
        });
}

} // namespace velun
