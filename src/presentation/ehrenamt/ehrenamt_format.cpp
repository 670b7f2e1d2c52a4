/*
 * Supplies German month texts, accent colours that are read from the current theme on every call
 * and so must be fetched again after a theme change, and the confirmation shown before something
 * is deleted.
 */
#include "presentation/ehrenamt/ehrenamt_format.h"

#include "core/theme/app_theme.h"

#include "core/widgets/confirm_dialog.h"
#include "core/widgets/dialog_future.h"

#include <QPushButton>

namespace velun {

QString germanMonthName(int month)
{
    static const char* const names[] = {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August",
        "September", "Oktober", "November", "Dezember"};
    // The guard comes before the table access because the array has the indexes 0 to 11: month 3
    // reads names[2], "März", while 0 or 13 comes back as "0" or "13".
    if (month < 1 || month > 12)
        return QString::number(month);
    return QString::fromUtf8(names[month - 1]);
}

QString germanMonthYear(int month, int year)
{
    return germanMonthName(month) + QLatin1Char(' ') + QString::number(year);
}

QColor ehrenamtGreen()
{
    return AppTheme::current().ink(QColor(0x01, 0x81, 0x33));
}

QColor ehrenamtOrange()
{
    return AppTheme::current().ink(QColor(0xFB, 0x8C, 0x00));
}

QColor ehrenamtRed()
{
    return AppTheme::current().ink(QColor(0xD3, 0x2F, 0x2F));
}

QColor ehrenamtGrey()
{
    return AppTheme::current().mutedText;
}

QFuture<bool> askDestructive(QWidget* context, const QString& title, const QString& text, const QString& yesLabel)
{
    auto* dialog = new ConfirmDialog(title, text, QStringLiteral("Abbrechen"), yesLabel, context);
    dialog->yesButton()->setObjectName(QStringLiteral("destructive"));
    dialog->yesButton()->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; }")
            .arg(AppTheme::current().fill(QColor(0xD3, 0x2F, 0x2F), Qt::white).name()));
    // A code other than Accepted counts as no, so closing the dialog deletes nothing.
    return dialogFuture<bool>(dialog, [](int code) { return code == QDialog::Accepted; }, false);
}

} // namespace velun
