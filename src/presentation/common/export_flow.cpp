/*
 * Chains two asynchronous steps, waiting for the document and then saving it as Excel or PDF, and
 * reports the outcome in a snack bar. Both steps share one error handler, so a failed document and
 * a failed save are told the same way.
 */
#include "presentation/common/export_flow.h"

#include "core/utils/future_utils.h"
#include "core/widgets/snack_bar_utils.h"
#include "domain/services/export/export_service.h"

#include <QPointer>
#include <QWidget>

namespace velun {

void saveExportAndReport(QWidget* screen, std::shared_ptr<ExportService> service, QFuture<QByteArray> document,
                         SaveAs kind, const QString& fileName)
{
    auto onError = [screen](const QString& error) {
        SnackBarUtils::showErrorSnackBar(screen, QStringLiteral("Fehler beim Export: ") + error);
    };
    // The callbacks hold the shared pointer, which keeps the service alive after the caller has
    // returned.
    whenDone(
        document, screen,
        [screen, service, kind, fileName, onError](const QByteArray& bytes) {
            QFuture<bool> saved = kind == SaveAs::excel ? service->saveExcelFile(screen, bytes, fileName)
                                                        : service->savePdfFile(screen, bytes, fileName);
            whenDone(
                saved, screen,
                [screen, service](bool ok) {
                    // False means cancelled, not failed; errors go to onError.
                    if (ok)
                        SnackBarUtils::showSuccessSnackBar(screen, QStringLiteral("Export erfolgreich"));
                    else
                        SnackBarUtils::showWarningSnackBar(screen, QStringLiteral("Export abgebrochen"));
                },
                onError);
        },
        onError);
}

} // namespace velun
