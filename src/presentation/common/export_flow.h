#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <memory>

class QWidget;

namespace velun {

class ExportService;

enum class SaveAs { pdf, excel };

// Waits for a document, saves it as `fileName` and reports on `screen`: "Export erfolgreich",
// "Export abgebrochen" when the save or the password was cancelled, or "Fehler beim Export: "
// with the error. A screen closed meanwhile saves nothing and shows nothing.
void saveExportAndReport(QWidget* screen, std::shared_ptr<ExportService> service, QFuture<QByteArray> document,
                         SaveAs kind, const QString& fileName);

} // namespace velun
