#include "core/widgets/snack_bar_utils.h"

#include "core/widgets/snack_bar_host.h"

namespace velun {

namespace {

void showColoured(QWidget* context, const QString& message, QRgb colour)
{
    if (auto* host = SnackBarHost::forContext(context)) {
        SnackBarSpec spec;
        spec.text = message;
        spec.background = QColor::fromRgb(colour);
        spec.durationMs = SnackBarHost::kStandardDurationMs;
        host->enqueue(std::move(spec));
    }
}

} // namespace

void SnackBarUtils::showSuccessSnackBar(QWidget* context, const QString& message)
{
    showColoured(context, message, successColor);
}

void SnackBarUtils::showWarningSnackBar(QWidget* context, const QString& message)
{
    showColoured(context, message, warningColor);
}

void SnackBarUtils::showErrorSnackBar(QWidget* context, const QString& message)
{
    showColoured(context, message, errorColor);
}

} // namespace velun
