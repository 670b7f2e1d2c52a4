// The workbook password of every export is asked for with the password dialog. Installed when
// the screens are loaded.
#include "core/widgets/excel_password_dialog.h"
#include "domain/services/export/export_service.h"

#include <QWidget>

namespace velun {

namespace {

[[maybe_unused]] const bool installed = [] {
    ExportService::setPasswordPrompt(
        [](QObject* context) { return showExcelPasswordDialog(qobject_cast<QWidget*>(context)); });
    return true;
}();

} // namespace

} // namespace velun
