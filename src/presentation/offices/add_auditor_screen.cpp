/*
 * Builds the form for naming an auditor and writes the result. The base screen supplies the member
 * search and the add button; the constructor puts a date field between them, and write is called
 * back with the chosen member's id. Once the write succeeds, both the auditor list and its count
 * are invalidated.
 */
#include "presentation/offices/add_auditor_screen.h"

#include "core/state/providers.h"
#include "core/widgets/date_form_field.h"
#include "domain/providers/auditor_providers.h"
#include "domain/providers/home_count_providers.h"
#include "domain/services/auditor_service.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QVBoxLayout>

namespace velun {

AddAuditorScreen::AddAuditorScreen(ProviderContainer& container, QWidget* parent)
    : AddHolderScreen(container, QStringLiteral("addAuditorScreen"), QStringLiteral("Kassenprüfer hinzufügen"),
          office_ui::auditorColor, QColor(0x4C, 0xAF, 0x50), parent)
{
    elected_ = new DateFormField(QStringLiteral("Gewählt am"), QDateTime::currentDateTime(), form());
    elected_->setFirstDate(QDate(2000, 1, 1));
    elected_->setLastDate(QDate(2100, 1, 1));
    elected_->setAccentColor(accent_);
    formColumn()->addWidget(elected_);
    // Has to come after the last field, since it appends the add button to the same column.
    finishForm();
}

void AddAuditorScreen::write(const QString& memberId)
{
    ProviderContainer& container = container_;
    afterWrite(
        container_.read(auditorServiceProvider)->addAuditor(memberId, elected_->dateTime()),
        [&container] {
            container.invalidate(activeAuditorsProvider);
            container.invalidate(auditorsCountProvider);
        },
        QStringLiteral("Kassenprüfer hinzugefügt"));
}

} // namespace velun
