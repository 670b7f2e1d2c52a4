#pragma once

#include "domain/models/auditor_with_details.h"
#include "domain/models/strike_leader_with_details.h"
#include "formats/pdf/pdf_style.h"

#include <QByteArray>
#include <QDate>
#include <QFuture>
#include <QList>

#include <memory>

namespace velun {

class AuditorService;
class StrikeLeaderService;

// The lists of the two committees without a data mode: auditors as cards, strike leaders as
// a table, each also as a one-sheet workbook. The words are written without umlauts as the
// union's lists have them ("Kassenprufer", "Gewaehlt am").
class CommitteeExporter {
public:
    CommitteeExporter(std::shared_ptr<AuditorService> auditors, std::shared_ptr<StrikeLeaderService> strikeLeaders);

    QFuture<QByteArray> exportAuditorsToPdf() const;
    QFuture<QByteArray> exportAuditorsToExcel() const;
    QFuture<QByteArray> exportStrikeLeadersToPdf() const;
    QFuture<QByteArray> exportStrikeLeadersToExcel() const;

    static QByteArray buildAuditorsPdf(const QList<AuditorWithDetails>& auditors, const pdf::PdfTheme& theme,
                                       QDate today);
    static QByteArray buildAuditorsWorkbook(const QList<AuditorWithDetails>& auditors);
    static QByteArray buildStrikeLeadersPdf(const QList<StrikeLeaderWithDetails>& leaders, const pdf::PdfTheme& theme,
                                            QDate today);
    static QByteArray buildStrikeLeadersWorkbook(const QList<StrikeLeaderWithDetails>& leaders);

private:
    std::shared_ptr<AuditorService> auditors_;
    std::shared_ptr<StrikeLeaderService> strikeLeaders_;
};

} // namespace velun
