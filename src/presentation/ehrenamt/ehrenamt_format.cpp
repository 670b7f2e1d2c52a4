#include "presentation/ehrenamt/ehrenamt_format.h"

#include "core/widgets/confirm_dialog.h"
#include "core/widgets/dialog_future.h"

#include <QPushButton>

namespace velun {

QString germanMonthName(int month)
{
    static const char* const names[] = {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August",
        "September", "Oktober", "November", "Dezember"};
    if (month < 1 || month > 12)
        return QString::number(month);
    return QString::fromUtf8(names[month - 1]);
}

QString germanMonthYear(int month, int year)
{
    return germanMonthName(month) + QLatin1Char(' ') + QString::number(year);
}

QFuture<bool> askDestructive(QWidget* context, const QString& title, const QString& text, const QString& yesLabel)
{
    auto* dialog = new ConfirmDialog(title, text, QStringLiteral("Abbrechen"), yesLabel, context);
    dialog->yesButton()->setObjectName(QStringLiteral("destructive"));
    dialog->yesButton()->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; }").arg(kEhrenamtRed.name()));
    return dialogFuture<bool>(dialog, [](int code) { return code == QDialog::Accepted; }, false);
}

} // namespace velun
