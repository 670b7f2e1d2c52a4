#pragma once

#include "data/database/tables/members_table.h"
#include "domain/models/ordered_text_map.h"
#include "domain/models/role_export_sheet.h"
#include "domain/services/export/exporter_base.h"

#include <QByteArray>
#include <QDate>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

namespace velun {

class XlsxWriter;

// Member lists: a PDF for printing and a workbook that the member import reads again, both
// with the columns given as field keys. A key's column title comes from the map handed in,
// or is the key itself when the map has none.
class MemberListExporter : public ExporterBase {
public:
    // The 29 keys the writers know, in the order the export screen offers them.
    static const QStringList& fieldKeys();

    // The stored text, or a date as "dd.MM.yyyy"; empty when absent or for an unknown key.
    static QString memberFieldValue(const MemberData& member, const QString& key);
    // The same, with e-mail addresses broken before the "@" and phone numbers kept whole.
    static QString pdfCellValue(const MemberData& member, const QString& key);

    // Starts reading what the PDF list needs and takes long to read (the hyphenation
    // dictionary) on a pool thread, so a list asked for soon after does not wait as long.
    static void preparePdf();

    // "Mitgliederliste" on A4 landscape pages; laid out on a pool thread.
    QFuture<QByteArray> exportMembersToPdf(const QList<MemberData>& members, const QStringList& keys,
                                           const FieldLabels& labels) const;
    static QByteArray buildMembersPdf(const QList<MemberData>& members, const QStringList& keys,
                                      const FieldLabels& labels, const pdf::PdfTheme& theme, QDate today);

    // The sheet "Mitglieder", every cell a text. Throws ExportException.
    QByteArray exportMembersToExcel(const QList<MemberData>& members, const QStringList& keys,
                                    const ColumnMapping& titles) const;
    // "Mitglieder", then each role sheet that has rows, in the order given.
    QByteArray exportMembersToExcelWithRoles(const QList<MemberData>& members, const QStringList& keys,
                                             const ColumnMapping& titles, const QList<RoleExportSheet>& roleSheets) const;

private:
    static void writeMemberSheet(XlsxWriter& writer, const QList<MemberData>& members, const QStringList& keys,
                                 const ColumnMapping& titles);
};

} // namespace velun
