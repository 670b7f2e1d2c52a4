// Shows the message of a file that was saved into Downloads, with the action that opens the
// folder. Installed when the widget layer is loaded.
#include "core/utils/file_share_utils.h"
#include "core/widgets/snack_bar_host.h"

#include <QWidget>

namespace velun {

namespace {

void showSavedToDownloads(QObject* context, const QString& fileName, const QString& folder, const QString& why)
{
    auto* host = SnackBarHost::forContext(qobject_cast<QWidget*>(context));
    if (!host)
        return;
    SnackBarRequest request;
    request.text = QStringLiteral("Gespeichert in Downloads/") + fileName + QStringLiteral(", weil ") + why;
    request.durationMs = 0; // stays until "Öffnen" or the close button
    request.actionLabel = QStringLiteral("Öffnen");
    request.action = [folder] { FileShareUtils::openInSystem(folder); };
    request.showCloseIcon = true;
    host->enqueue(std::move(request));
}

[[maybe_unused]] const bool installed = [] {
    FileShareUtils::setDownloadsNotice(showSavedToDownloads);
    return true;
}();

} // namespace

} // namespace velun
