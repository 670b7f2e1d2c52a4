#pragma once

#include "data/database/tables/members_table.h"
#include "domain/models/ordered_text_map.h"
#include "domain/models/role_export_sheet.h"
#include "domain/services/export/member_list_exporter.h"
#include "domain/services/export/board_exporter.h"
#include "domain/services/export/committee_exporter.h"
#include "domain/services/export/ehrenamt_exporter.h"

#include <QByteArray>
#include <QDate>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace velun {

class AuditorService;
class JubileeExporter;
class BoardService;
class JubileeService;
class PositionHistoryService;
class StrikeLeaderService;

// What the writers read from.
struct ExportServices {
    std::shared_ptr<AuditorService> auditors = nullptr;
    std::shared_ptr<BoardService> boards = nullptr;
    std::shared_ptr<JubileeService> jubilees = nullptr;
    std::shared_ptr<PositionHistoryService> history = nullptr;
    std::shared_ptr<StrikeLeaderService> strikeLeaders = nullptr;
};

// The one entry point of the list and form documents for the screens. The document writers
// join it as they are built; the two save operations hand finished files to the saver.
class ExportService {
public:
    // Without services only the save operations can be used.
    ExportService() = default;
    explicit ExportService(ExportServices services);

    QFuture<QByteArray> exportBoardToPdf(const BoardExporter::ListOptions& options) const;
    QFuture<QByteArray> exportBoardToExcel(const BoardExporter::ListOptions& options) const;
    QFuture<QByteArray> exportBoardFormblattPdf(const BoardExporter::FormblattArgs& args) const;
    QFuture<QByteArray> exportAuditorsToPdf() const;
    QFuture<QByteArray> exportAuditorsToExcel() const;
    QFuture<QByteArray> exportStrikeLeadersToPdf() const;
    QFuture<QByteArray> exportStrikeLeadersToExcel() const;
    // "Formblatt 13" of one month; see EhrenamtExporter.
    QFuture<QByteArray> exportEhrenamtPdf(const QString& artDesEhrenamts, const EhrenamtDocumentData& record,
        const QString& firstName, const QString& lastName, const QString& ogName,
        const std::optional<QDate>& reisekostenDate, const std::optional<QString>& signatureBase64,
        const std::optional<QDate>& checkedDate = std::nullopt,
        const std::optional<QString>& checkedSignatureBase64 = std::nullopt, bool editable = false) const;
    // The og jubilees of a whole year as a PDF list or a workbook.
    QFuture<QByteArray> exportJubileesToPdf(int year) const;
    QFuture<QByteArray> exportJubileesToExcel(int year) const;
    // "Formblatt 21": the standard jubilees of the period, both days included.
    QFuture<QByteArray> exportFormblatt21Pdf(const QString& ortsgruppe, const QString& bezirk, QDate from,
                                             QDate to) const;

    // Member lists (see MemberListExporter).
    QFuture<QByteArray> exportMembersToPdf(const QList<MemberData>& members, const QStringList& keys,
                                           const FieldLabels& labels) const;
    QByteArray exportMembersToExcel(const QList<MemberData>& members, const QStringList& keys,
                                    const ColumnMapping& titles) const;
    // Reads the active office holders of the ticked roles ("lf" knows only its board, named
    // "Fraktionsmitglieder"), then writes the workbook on a pool thread.
    QFuture<QByteArray> exportMembersToExcelWithRoles(const QList<MemberData>& members, const QStringList& keys,
                                                      const ColumnMapping& titles, const QString& dataMode,
                                                      bool auditors, bool board, bool strikeLeaders) const;
    // The role sheets alone, in workbook order; sheets without rows are kept.
    QFuture<QList<RoleExportSheet>> collectRoleSheets(const QString& dataMode, bool auditors, bool board,
                                                      bool strikeLeaders) const;

    // True when the file was written; false when the user cancelled, the screen closed or the
    // saver's fallback failed. Never fails.
    QFuture<bool> savePdfFile(QObject* context, const QByteArray& bytes, const QString& fileName) const;

    // Asks for an optional password first. Cancelled: false, nothing written. A password: the
    // workbook is encrypted on a worker started for this file (its ExportException, such as the
    // workbook being too large for the protection, reaches the caller); empty: saved as it is.
    // A screen closed meanwhile saves nothing and gives false.
    QFuture<bool> saveExcelFile(QObject* context, const QByteArray& bytes, const QString& fileName) const;

    // How the password is asked for: the widget layer installs its dialog here. Nothing, an
    // empty text ("Ohne Passwort") or the password.
    using PasswordPrompt = std::function<QFuture<std::optional<QString>>(QObject* context)>;
    static void setPasswordPrompt(PasswordPrompt prompt);

private:
    ExportServices services_;
    std::shared_ptr<BoardExporter> board_;
    std::shared_ptr<CommitteeExporter> committee_;
    std::shared_ptr<JubileeExporter> jubilees_;
    MemberListExporter memberExporter_;
};

} // namespace velun
