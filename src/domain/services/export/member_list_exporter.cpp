/*
 * Writes member rows as a printable PDF table or as a workbook, with the columns picked by a list
 * of field keys. One table ties each key to a member of MemberData; the requested keys become a
 * list of readers in the same order, which both outputs run over each row. The PDF path also
 * formats phones and e-mails, chooses word breaks by key and runs on a pool thread, while the
 * workbook is built in the calling thread from the plain values. Headers and cells are matched by
 * position alone, so each step has to yield exactly one entry per key.
 */
#include "domain/services/export/member_list_exporter.h"

#include "core/utils/off_thread.h"
#include "domain/services/export/pdf_field_format.h"
#include "formats/pdf/pdf_document.h"
#include "formats/pdf/pdf_hyphenation.h"
#include "formats/xlsx/xlsx_writer.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace velun {

namespace {

using Text = std::optional<QString> MemberData::*;
using Date = std::optional<QDateTime> MemberData::*;

// How one key reads its value from a member row: a required text, an optional text or a date.
struct FieldReader {
    // The table sets one of the three pointers per key. A reader with none set is what an unknown
    // key gets, and it reads as empty.
    const QString MemberData::* required = nullptr;
    Text text = nullptr;
    Date date = nullptr;

    QString operator()(const MemberData& m) const
    {
        if (required)
            return m.*required;
        if (text)
            return (m.*text).value_or(QString());
        if (date) {
            const auto& d = m.*date;
            // The moment is converted to local time before its date is taken. In a zone two hours
            // ahead of UTC, 2024-03-31 22:00 UTC prints as 01.04.2024; without the conversion it
            // would be a day early. An absent or invalid date gives an empty text.
            return d && d->isValid() ? ExporterBase::formatDate(d->toLocalTime().date()) : QString();
        }
        return {};
    }
};

struct Field {
    QString key;
    FieldReader reader;
};

// The single source of the known keys: their order here is the order fieldKeys() returns, and a
// key missing here reads as empty in every output. A new field needs an entry here, plus one in
// pdfKindOf or breaksOf if its text needs special treatment in the PDF.
const std::vector<Field>& fields()
{
    static const std::vector<Field> all{
        {u"memberId"_s, {.required = &MemberData::memberId}},
        {u"salutation"_s, {.text = &MemberData::salutation}},
        {u"lastName"_s, {.required = &MemberData::lastName}},
        {u"firstName"_s, {.required = &MemberData::firstName}},
        {u"street"_s, {.text = &MemberData::street}},
        {u"postalCode"_s, {.text = &MemberData::postalCode}},
        {u"city"_s, {.text = &MemberData::city}},
        {u"state"_s, {.text = &MemberData::state}},
        {u"birthDate"_s, {.date = &MemberData::birthDate}},
        {u"gender"_s, {.text = &MemberData::gender}},
        {u"famRs"_s, {.text = &MemberData::famRs}},
        {u"sbv"_s, {.text = &MemberData::sbv}},
        {u"velunAppId"_s, {.text = &MemberData::velunAppId}},
        {u"emailPrivate"_s, {.text = &MemberData::emailPrivate}},
        {u"emailAih"_s, {.text = &MemberData::emailAih}},
        {u"phonePrivate"_s, {.text = &MemberData::phonePrivate}},
        {u"mobilePrivate"_s, {.text = &MemberData::mobilePrivate}},
        {u"company1"_s, {.text = &MemberData::company1}},
        {u"location1"_s, {.text = &MemberData::location1}},
        {u"preferredLocation"_s, {.text = &MemberData::preferredLocation}},
        {u"workLocation"_s, {.text = &MemberData::workLocation}},
        {u"activity"_s, {.text = &MemberData::activity}},
        {u"entryDate"_s, {.date = &MemberData::entryDate}},
        {u"exitDate"_s, {.date = &MemberData::exitDate}},
        {u"mteSince"_s, {.date = &MemberData::mteSince}},
        {u"recruiterLastName"_s, {.text = &MemberData::recruiterLastName}},
        {u"recruiterFirstName"_s, {.text = &MemberData::recruiterFirstName}},
        {u"contributionGroup"_s, {.text = &MemberData::contributionGroup}},
        {u"ogName"_s, {.text = &MemberData::ogName}},
    };
    return all;
}

// The readers of the given keys, looked up once per document rather than once per cell; an
// unknown key reads as empty.
std::vector<FieldReader> readersOf(const QStringList& keys)
{
    // Built on first use and constant afterwards, so the pool thread and the calling thread can
    // look keys up at the same time.
    static const QHash<QString, FieldReader> byKey = [] {
        QHash<QString, FieldReader> h;
        for (const Field& f : fields())
            h.insert(f.key, f.reader);
        return h;
    }();
    std::vector<FieldReader> out;
    out.reserve(std::size_t(keys.size()));
    // Unknown and repeated keys get a reader too, so the result is as long as `keys` and reader i
    // belongs to key i. The callers index by that.
    for (const QString& k : keys)
        out.push_back(byKey.value(k));
    return out;
}

enum class PdfKind { Plain, Email, Phone };

PdfKind pdfKindOf(const QString& key)
{
    if (key == u"emailPrivate" || key == u"emailAih")
        return PdfKind::Email;
    if (key == u"phonePrivate" || key == u"mobilePrivate")
        return PdfKind::Phone;
    return PdfKind::Plain;
}

// A phone "0171 2345678" gets a no-break space between its groups and stays on one line; in "0231
// 1234567 / 0171 9876543" the blank after the slash remains an ordinary one, so the line may end
// there. An e-mail is only trimmed, as its line breaks come from the style set through breaksOf.
QString pdfFormatted(PdfKind kind, const QString& value)
{
    switch (kind) {
    case PdfKind::Email:
        return pdf_field_format::pdfEmail(value);
    case PdfKind::Phone:
        return pdf_field_format::pdfPhone(value);
    case PdfKind::Plain:
        break;
    }
    return value;
}

// Where a cell's words may break. What a reader looks up (names, the salutation that holds
// one, streets, towns, numbers, dates, phones) stays whole, breaking only after the hyphens of a
// compound; e-mail addresses break at their points and hyphens; other words at the hyphenation
// points of the dictionary.
pdf::WordBreaks breaksOf(const QString& key)
{
    // Keys not listed, unknown ones included, fall to the stricter rule and break only at the
    // hyphens of a compound.
    static const QSet<QString> hyphenated{u"famRs"_s, u"sbv"_s, u"company1"_s, u"location1"_s,
                                          u"preferredLocation"_s, u"activity"_s, u"contributionGroup"_s};
    if (key == u"emailPrivate" || key == u"emailAih")
        return pdf::WordBreaks::Email;
    return hyphenated.contains(key) ? pdf::WordBreaks::Hyphenated : pdf::WordBreaks::Compounds;
}

QStringList headerTexts(const QStringList& keys, const OrderedTextMap& titles)
{
    QStringList out;
    out.reserve(keys.size());
    for (const QString& k : keys)
        out << titles.value(k, k);
    return out;
}

const QString headerGreen = u"#4CAF50"_s;

QList<XlsxValue> textRow(const QStringList& texts)
{
    QList<XlsxValue> row;
    row.reserve(texts.size());
    for (const QString& t : texts)
        row.append(t);
    return row;
}

} // namespace

const QStringList& MemberListExporter::fieldKeys()
{
    // Built once and kept for the life of the program, so the returned reference stays valid.
    static const QStringList keys = [] {
        QStringList k;
        for (const Field& f : fields())
            k << f.key;
        return k;
    }();
    return keys;
}

QString MemberListExporter::memberFieldValue(const MemberData& member, const QString& key)
{
    // One key always yields one reader, so front() is valid even for an unknown key. Each call
    // builds a fresh list, which is why the writers call readersOf once for a whole document
    // instead of using this per cell.
    return readersOf({key}).front()(member);
}

QString MemberListExporter::pdfCellValue(const MemberData& member, const QString& key)
{
    return pdfFormatted(pdfKindOf(key), memberFieldValue(member, key));
}

void MemberListExporter::preparePdf()
{
    pdf::preloadHyphenation();
}

QFuture<QByteArray> MemberListExporter::exportMembersToPdf(const QList<MemberData>& members, const QStringList& keys,
                                                           const FieldLabels& labels) const
{
    // The lists are captured by value because the caller may drop its own before the job runs.
    // Waiting for the theme with result() happens inside the job, so it holds up a pool thread and
    // not the caller.
    return runOffThread([members, keys, labels] {
        return buildMembersPdf(members, keys, labels, pdfTheme().result(), QDate::currentDate());
    });
}

QByteArray MemberListExporter::buildMembersPdf(const QList<MemberData>& members, const QStringList& keys,
                                               const FieldLabels& labels, const pdf::PdfTheme& theme, QDate today)
{
    const QString count = QString::number(members.size());
    pdf::PdfDocument doc(theme);
    doc.setTitle(u"Mitgliederliste"_s);
    // Two centimetres in points: 72 * 2 / 2.54 is about 56.7.
    doc.beginSection(pdf::PageFormat::a4Landscape(pdf::Insets::all(72.0 * 2 / 2.54)));
    const QString created = u"Erstellt am: "_s + formatDate(today) + u"  \u2022  "_s + count + u" Mitglieder"_s;
    // The number of parts is known only at layout, so the header is a callback. With three parts
    // the second reads "Teil 2 von 3"; with a single part the suffix is left out. The arg() calls
    // bind to the suffix alone, not to the text in `created`.
    doc.setHeaderByPart([created](int part, int parts) {
        return pdf::Blocks{
            pdf::text(u"Mitgliederliste"_s, {.size = 20, .face = pdf::FontFace::Bold}),
            pdf::spacer(4),
            pdf::text(parts > 1 ? created + u"  \u2022  Teil %1 von %2"_s.arg(part).arg(parts) : created,
                      {.size = 9, .color = pdf::Color::hex(u"#616161")}),
            pdf::spacer(4),
            pdf::box({pdf::spacer(0.8)}, {.background = pdf::Color::hex(u"#BDBDBD")}),
            pdf::spacer(4),
        };
    });

    // Without members there is no table, not even a header row, but the total below still prints
    // with 0.
    if (members.isEmpty()) {
        doc.add(pdf::text(u"Keine Mitglieder vorhanden."_s));
    } else {
        QList<pdf::ColumnWidth> widths;
        std::vector<PdfKind> kinds;
        std::vector<pdf::TextStyle> styles;
        QList<int> leads;
        const pdf::TextStyle body{.size = 7};
        // Widths, kinds and styles each grow by one entry per key, which lets the row callback use
        // one index for all of them. `leads` holds column positions, and only of those identifying
        // keys that were asked for: for city, lastName, memberId it is 1 and 2.
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString& k = keys.at(i);
            widths.append(pdf::ColumnWidth::automatic());
            kinds.push_back(pdfKindOf(k));
            styles.push_back(body.withBreaks(breaksOf(k)));
            if (k == u"memberId" || k == u"lastName" || k == u"firstName")
                leads.append(int(i));
        }
        auto table = std::make_shared<pdf::PdfTable>(
            widths, pdf::TableStyle{.borderWidth = 0.5, .borderColor = pdf::Color::gray(0.74), .cellPadding = pdf::Insets::all(4)});
        // When the columns do not fit side by side, the member number and the names lead every part.
        table->setPartLeads(leads);
        // A key without a label stands as its title and breaks only between its parts.
        const pdf::TextStyle head = body.bold().withBreaks(pdf::WordBreaks::Hyphenated);
        QList<pdf::TableCell> header;
        for (const QString& k : keys) {
            const std::optional<QString> label = labels.value(k);
            header.append(label ? pdf::TableCell::text(*label, head)
                                : pdf::TableCell::text(k, head.withBreaks(pdf::WordBreaks::Identifier)));
        }
        table->addHeaderRow(header, pdf::Color::hex(u"#C8E6C9"));
        // Made row by row while the pages are laid out: 20,000 members are over half a million cells.
        table->addRows(int(members.size()), [members, readers = readersOf(keys), kinds, styles](int index) {
            const MemberData& m = members.at(index);
            QList<pdf::TableCell> cells;
            cells.reserve(qsizetype(readers.size()));
            for (std::size_t i = 0; i < readers.size(); ++i)
                cells.append(pdf::TableCell::text(pdfFormatted(kinds[i], readers[i](m)), styles[i]));
            return cells;
        });
        doc.add(table);
    }
    // The total stands under the last rows, never alone on a page.
    doc.add(pdf::keepWithPrevious(
        {pdf::spacer(12), pdf::text(u"Gesamt: "_s + count + u" Mitglieder"_s, {.size = 9, .face = pdf::FontFace::Bold})}));
    return doc.toBytes();
}

void MemberListExporter::writeMemberSheet(XlsxWriter& writer, const QList<MemberData>& members, const QStringList& keys,
                                          const ColumnMapping& titles)
{
    // Rows go to the sheet the writer opened last, so the caller must call addSheet first.
    writer.appendStyledRow(textRow(headerTexts(keys, titles)), headerGreen);
    const std::vector<FieldReader> readers = readersOf(keys);
    QList<XlsxValue> row;
    for (const MemberData& m : members) {
        row.clear();
        for (const FieldReader& read : readers)
            row.append(read(m));
        writer.appendRow(row);
    }
}

QByteArray MemberListExporter::exportMembersToExcel(const QList<MemberData>& members, const QStringList& keys,
                                                    const ColumnMapping& titles) const
{
    // An empty role list leaves just the sheet "Mitglieder", so both exports share one code path.
    return exportMembersToExcelWithRoles(members, keys, titles, {});
}

QByteArray MemberListExporter::exportMembersToExcelWithRoles(const QList<MemberData>& members, const QStringList& keys,
                                                             const ColumnMapping& titles,
                                                             const QList<RoleExportSheet>& roleSheets) const
{
    XlsxWriter writer;
    writer.addSheet(u"Mitglieder"_s);
    writeMemberSheet(writer, members, keys, titles);

    // Made once for all role sheets, whose leading columns therefore equal those of "Mitglieder".
    const std::vector<FieldReader> readers = readersOf(keys);
    const QStringList memberTitles = headerTexts(keys, titles);
    for (const RoleExportSheet& sheet : roleSheets) {
        if (sheet.rows.isEmpty())
            continue;
        writer.addSheet(sheet.sheetName);
        writer.appendStyledRow(textRow(memberTitles + sheet.extraHeaders), headerGreen);
        for (const RoleExportRow& holder : sheet.rows) {
            QList<XlsxValue> row;
            row.reserve(keys.size() + sheet.extraHeaders.size());
            // A holder without a member row still fills every key column, so that the extra cells
            // start under their own headers. For memberId, lastName, city the row becomes the
            // holder's number, two empty texts and then the extras. If memberId is not among the
            // keys, the number does not appear in these columns.
            for (qsizetype i = 0; i < keys.size(); ++i) {
                if (holder.member)
                    row.append(readers[std::size_t(i)](*holder.member));
                else
                    row.append(keys[i] == u"memberId" ? holder.memberId : QString());
            }
            // Appended as given, so their order has to follow the sheet's extraHeaders.
            for (const QString& extra : holder.extraCells)
                row.append(extra);
            writer.appendRow(row);
        }
    }
    return writer.toBytes();
}

} // namespace velun
