#pragma once

#include "data/database/tables/ehrenamt_documents_table.h"
#include "formats/pdf/pdf_style.h"

#include <QByteArray>
#include <QDate>
#include <QFuture>
#include <QString>

#include <optional>

namespace velun {

// "Formblatt 13": the one-page volunteer-allowance application of one month, filled in or
// with fill-in fields f0..f96 (name, month, group, office, then per day reason and the two
// marks).
class EhrenamtExporter {
public:
    static QFuture<QByteArray> exportEhrenamtPdf(const QString& artDesEhrenamts, const EhrenamtDocumentData& record,
        const QString& firstName, const QString& lastName, const QString& ogName, const std::optional<QDate>& reisekostenDate,
        const std::optional<QString>& signatureBase64, const std::optional<QDate>& checkedDate = std::nullopt,
        const std::optional<QString>& checkedSignatureBase64 = std::nullopt, bool editable = false);

    // The same, with the faces given (runs on the caller's thread).
    static QByteArray buildPdf(const pdf::PdfTheme& theme, const QString& artDesEhrenamts,
        const EhrenamtDocumentData& record, const QString& firstName, const QString& lastName, const QString& ogName,
        const std::optional<QDate>& reisekostenDate, const std::optional<QString>& signatureBase64,
        const std::optional<QDate>& checkedDate, const std::optional<QString>& checkedSignatureBase64, bool editable);

    // The union's colour logo, read once per run; none when the file is missing.
    static std::optional<QByteArray> loadLogo();
};

} // namespace velun
