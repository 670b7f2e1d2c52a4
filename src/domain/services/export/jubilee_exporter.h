#pragma once

#include "domain/models/jubilee_member.h"
#include "formats/pdf/pdf_style.h"

#include <QByteArray>
#include <QDate>
#include <QFuture>
#include <QList>
#include <QString>

#include <memory>

namespace velun {

class JubileeService;

// One row of "Formblatt 21": first name, last name, entry date ("dd.MM.yyyy" or empty) and
// the reason for the honour.
struct Formblatt21Row {
    QString firstName;
    QString lastName;
    QString entryDate;
    QString reason;

    bool operator==(const Formblatt21Row&) const = default;
};

// The membership jubilees of the og data set as documents: the list of a year (PDF grouped by
// month, one-sheet workbook) and the honours application "Formblatt 21" for a period.
class JubileeExporter {
public:
    explicit JubileeExporter(std::shared_ptr<JubileeService> jubilees);

    // All og jubilees of the whole year, stored jubilee options applied.
    QFuture<QByteArray> exportJubileesToPdf(int year) const;
    QFuture<QByteArray> exportJubileesToExcel(int year) const;
    // The standard jubilees (25, 40, 50, from 60 every fifth year) from `from` to `to`, both
    // days included, with fill-in fields for everything the store does not know.
    QFuture<QByteArray> exportFormblatt21Pdf(const QString& ortsgruppe, const QString& bezirk, QDate from,
                                             QDate to) const;

    // The documents themselves, for rows already read; `today` is the creation date shown.
    static QByteArray buildJubileesPdf(const QList<JubileeMember>& rows, int year, const pdf::PdfTheme& theme,
                                       QDate today);
    // Throws ExportException when the writer yields no bytes.
    static QByteArray buildJubileesWorkbook(const QList<JubileeMember>& rows, int year);
    // The rows of the form: those of `jubilees` whose date lies in the period, in list order.
    static QList<Formblatt21Row> formblatt21Rows(const QList<JubileeMember>& jubilees, QDate from, QDate to);
    static QByteArray buildFormblatt21Pdf(const QList<Formblatt21Row>& rows, const QString& ortsgruppe,
                                          const QString& bezirk, const pdf::PdfTheme& theme);

private:
    std::shared_ptr<JubileeService> jubilees_;
};

} // namespace velun
