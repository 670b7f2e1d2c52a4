#pragma once

#include "data/database/tables/members_table.h"
#include "domain/models/ordered_text_map.h"
#include "domain/models/role_export_sheet.h"
#include "domain/services/export/member_list_exporter.h"

#include <QByteArray>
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
class BoardService;
class StrikeLeaderService;

// The one entry point of the list and form documents for the screens. The document writers
// join it as they are built; the two save operations hand finished files to the saver.
class ExportService {
public:
    ExportService() = default;
    // The office services fill the role sheets of the member workbook.
    ExportService(std::shared_ptr<AuditorService> auditors, std::shared_ptr<BoardService> boards,
                  std::shared_ptr<StrikeLeaderService> strikeLeaders);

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
    MemberListExporter memberExporter_;
    std::shared_ptr<AuditorService> auditors_;
    std::shared_ptr<BoardService> boards_;
    std::shared_ptr<StrikeLeaderService> strikeLeaders_;
};

} // namespace velun
