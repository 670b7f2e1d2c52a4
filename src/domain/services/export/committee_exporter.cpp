/*
 * Turns the active auditors and strike leaders into PDF or workbook bytes. Each export method asks
 * its service for the rows and hands the pending result to thenOffThread together with the
 * matching static builder, so the builders see only finished rows and need no service. The PDF
 * builders take theme and date as arguments and therefore work on fixed input too. A row whose
 * member record is absent is kept and shows the member number instead, so the totals match the
 * number of rows passed in.
 */
#include "domain/services/export/committee_exporter.h"

#include "core/utils/off_thread.h"
#include "domain/services/auditor_service.h"
#include "domain/services/export/exporter_base.h"
#include "domain/services/export/pdf_field_format.h"
#include "domain/services/strike_leader_service.h"
#include "formats/pdf/pdf_document.h"
#include "formats/xlsx/xlsx_writer.h"

using namespace Qt::StringLiterals;

namespace velun {

namespace {

QString orEmpty(const std::optional<QString>& s) { return s.value_or(QString()); }

// Present counts even when empty: such a member gets a contact line with nothing after it.
bool hasPhone(const MemberData& m) { return m.mobilePrivate || m.phonePrivate; }
bool hasEmail(const MemberData& m) { return m.emailAih || m.emailPrivate; }

// Gives both PDF lists the same page format and puts one title into the document and the page
// head. It is called before the empty check in each builder, so an empty list still has its head.
pdf::PdfDocument& startList(pdf::PdfDocument& doc, const QString& title, QDate today)
{
    doc.setTitle(title);
    doc.beginSection(ExporterBase::listPageFormat());
    doc.setHeader(ExporterBase::listPageHead(title, today));
    return doc;
}

// The member number takes the last name's place when there is no member record; the callers leave
// the first name blank then, and the row can still be traced.
QString lastNameOr(const std::optional<MemberData>& m, const QString& memberId)
{
    return m ? m->lastName : memberId;
}

} // namespace

// The services are only stored here. Each one is dereferenced without a check in its own two
// exports, so it must be set before those are called.
CommitteeExporter::CommitteeExporter(std::shared_ptr<AuditorService> auditors,
                                     std::shared_ptr<StrikeLeaderService> strikeLeaders)
    : auditors_(std::move(auditors))
    , strikeLeaders_(std::move(strikeLeaders))
{
}

QFuture<QByteArray> CommitteeExporter::exportAuditorsToPdf() const
{
    // result() blocks until the theme is there, so it is called inside the off-thread step and not
    // on the caller's thread. The date is taken there as well: it is the day of building, not of
    // the request.
    return thenOffThread(auditors_->getActiveAuditorsWithDetails(), [](const QList<AuditorWithDetails>& auditors) {
            return buildAuditorsPdf(auditors, ExporterBase::pdfTheme().result(), QDate::currentDate());
        });
}

QFuture<QByteArray> CommitteeExporter::exportAuditorsToExcel() const
{
    // A workbook needs neither theme nor date, so the builder is passed as it is. Nothing refers
    // to this exporter, which may be gone before the rows arrive.
    return thenOffThread(auditors_->getActiveAuditorsWithDetails(), &buildAuditorsWorkbook);
}

QFuture<QByteArray> CommitteeExporter::exportStrikeLeadersToPdf() const
{
    return thenOffThread(strikeLeaders_->getActiveStrikeLeaders(), [](const QList<StrikeLeaderWithDetails>& leaders) {
            return buildStrikeLeadersPdf(leaders, ExporterBase::pdfTheme().result(), QDate::currentDate());
        });
}

QFuture<QByteArray> CommitteeExporter::exportStrikeLeadersToExcel() const
{
    return thenOffThread(strikeLeaders_->getActiveStrikeLeaders(), &buildStrikeLeadersWorkbook);
}

QByteArray CommitteeExporter::buildAuditorsPdf(const QList<AuditorWithDetails>& auditors, const pdf::PdfTheme& theme,
                                               QDate today)
{
    using namespace pdf_field_format;
    pdf::PdfDocument doc(theme);
    startList(doc, u"Kassenprufer"_s, today);
    // Returning here also leaves out the total line, which would otherwise read 0.
    if (auditors.isEmpty()) {
        doc.add(pdf::text(u"Keine Kassenprufer vorhanden."_s));
        return doc.toBytes();
    }
    for (const auto& a : auditors) {
        // Compares addresses, not contents: the loop variable refers into the list, so only the
        // first card goes without the gap, even if two entries are equal.
        if (&a != &auditors.first())
            doc.add(pdf::spacer(16));
        const auto& m = a.member;
        // Without a member record the heading reads, for number 4711, "4711 (Nicht gefunden)", and
        // the two contact lines below are skipped.
        pdf::Blocks card{
            pdf::text(m ? pdfStackedName(m->firstName, m->lastName) : a.auditor.memberId + u" (Nicht gefunden)"_s,
                      {.size = 14, .face = pdf::FontFace::Bold}),
            pdf::spacer(4),
            pdf::text(u"Gewaehlt am: "_s + ExporterBase::formatDate(a.auditor.electedDate.date())),
        };
        // Phone and e-mail are tested separately, so a card can carry both lines, one or none. `m`
        // must be tested first because the helpers take the member itself.
        if (m && hasPhone(*m))
            card.append(pdf::text(u"Telefon: "_s + pdfPhone(ExporterBase::listPhone(*m))));
        if (m && hasEmail(*m))
            card.append(pdf::text(u"Email: "_s + pdfEmail(ExporterBase::listEmail(*m))));
        if (!a.auditRecords.isEmpty()) {
            card.append(pdf::spacer(8));
            card.append(pdf::text(u"Pruefungsdaten:"_s, {.size = 11, .face = pdf::FontFace::Bold}));
            for (const auto& r : a.auditRecords) {
                QString line = u"- "_s + ExporterBase::formatDate(r.auditDate.date());
                // A note counts when it is present, even if empty; only an absent one leaves the
                // bare date.
                if (r.notes)
                    line += u": "_s + *r.notes;
                card.append(pdf::box({pdf::text(line, {.size = 10})}, {.padding = pdf::Insets{.left = 8}}));
            }
        }
        // The blocks were gathered in `card` first so that one border encloses the whole entry,
        // audit dates included.
        doc.add(pdf::box(card, {.padding = pdf::Insets::all(12),
                                .borderColor = pdf::Color::hex(u"#009688"),
                                .borderWidth = 1,
                                .radius = 4}));
    }
    // The total stands under the last card, never alone on a page.
    doc.add(pdf::keepWithPrevious(
        {pdf::spacer(16), pdf::text(u"Gesamt: %1 Kassenprufer"_s.arg(auditors.size()), {.face = pdf::FontFace::Bold})}));
    return doc.toBytes();
}

QByteArray CommitteeExporter::buildAuditorsWorkbook(const QList<AuditorWithDetails>& auditors)
{
    XlsxWriter writer;
    writer.addSheet(u"Kassenprufer"_s);
    writer.appendStyledRow({u"Vorname"_s, u"Nachname"_s, u"Gewaehlt am"_s, u"Pruefungsdaten"_s, u"Telefon"_s,
                            u"Email"_s},
                           u"#009688"_s);
    // Each auditor stays one row however many audits there are: the dates are joined with ", " in
    // one cell, "-" stands for none, and the audit notes appear only in the PDF.
    for (const auto& a : auditors) {
        const auto& m = a.member;
        QStringList dates;
        for (const auto& r : a.auditRecords)
            dates.append(ExporterBase::formatDate(r.auditDate.date()));
        // The values must keep the order of the header row above; nothing ties a value to its
        // title but its position.
        writer.appendRow({m ? m->firstName : QString(), lastNameOr(m, a.auditor.memberId),
                          ExporterBase::formatDate(a.auditor.electedDate.date()),
                          dates.isEmpty() ? u"-"_s : dates.join(u", "_s), m ? ExporterBase::listPhone(*m) : QString(),
                          m ? ExporterBase::listEmail(*m) : QString()});
    }
    return writer.toBytes();
}

QByteArray CommitteeExporter::buildStrikeLeadersPdf(const QList<StrikeLeaderWithDetails>& leaders,
                                                    const pdf::PdfTheme& theme, QDate today)
{
    using namespace pdf_field_format;
    pdf::PdfDocument doc(theme);
    startList(doc, u"Streikleiter"_s, today);
    if (leaders.isEmpty()) {
        doc.add(pdf::text(u"Keine Streikleiter vorhanden."_s));
        return doc.toBytes();
    }
    auto table = std::make_shared<pdf::PdfTable>(
        QList{pdf::ColumnWidth::flex(1), pdf::ColumnWidth::flex(1), pdf::ColumnWidth::flex(1)},
        pdf::TableStyle{.cellPadding = pdf::Insets::all(6)});
    const pdf::TextStyle bold{.face = pdf::FontFace::Bold};
    table->addHeaderRow({pdf::TableCell::text(u"Name"_s, bold), pdf::TableCell::text(u"Notizen"_s, bold),
                         pdf::TableCell::text(u"Kontakt"_s, bold)},
                        pdf::Color::hex(u"#FFCCBC"));
    for (const auto& l : leaders) {
        const auto& m = l.member;
        QString contact;
        // The column holds one contact only. A present phone field wins over the e-mail, even when
        // the phone is empty, and a row without a member record keeps a blank cell.
        if (m)
            contact = hasPhone(*m) ? pdfPhone(ExporterBase::listPhone(*m)) : pdfEmail(ExporterBase::listEmail(*m));
        table->addRow({pdf::TableCell::text(m ? pdfStackedName(m->firstName, m->lastName)
                                              : u"Unbekannt ("_s + l.strikeLeader.memberId + u')'),
                       pdf::TableCell::text(l.strikeLeader.notes.value_or(u"-"_s)), pdf::TableCell::text(contact)});
    }
    doc.add(table);
    doc.add(pdf::keepWithPrevious(
        {pdf::spacer(16), pdf::text(u"Gesamt: %1 Streikleiter"_s.arg(leaders.size()), {.face = pdf::FontFace::Bold})}));
    return doc.toBytes();
}

QByteArray CommitteeExporter::buildStrikeLeadersWorkbook(const QList<StrikeLeaderWithDetails>& leaders)
{
    XlsxWriter writer;
    writer.addSheet(u"Streikleiter"_s);
    writer.appendStyledRow({u"Vorname"_s, u"Nachname"_s, u"Notizen"_s, u"Telefon"_s, u"Email"_s}, u"#FF5722"_s);
    for (const auto& l : leaders) {
        const auto& m = l.member;
        // An absent note stays an empty cell here, where the PDF prints "-".
        writer.appendRow({m ? m->firstName : QString(), lastNameOr(m, l.strikeLeader.memberId),
                          orEmpty(l.strikeLeader.notes), m ? ExporterBase::listPhone(*m) : QString(), m ? ExporterBase::listEmail(*m) : QString()});
    }
    return writer.toBytes();
}

} // namespace velun
