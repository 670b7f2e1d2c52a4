/*
 * Turns a message into a request with one of three fixed background colours and queues it on the
 * host found for the context.
 */
#include "core/widgets/snack_bar_utils.h"

#include "core/widgets/snack_bar_host.h"

namespace velun {

namespace {

void showColoured(QWidget* context, const QString& message, QRgb colour)
{
    if (auto* host = SnackBarHost::forContext(context)) {
        SnackBarRequest request;
        request.text = message;
        // No foreground is given, so showNext() falls back to white text, as it does on any given
        // background.
        request.background = QColor::fromRgb(colour);
        request.durationMs = SnackBarHost::kStandardDurationMs;
        host->enqueue(std::move(request));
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
