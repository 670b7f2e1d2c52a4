/*
 * Turns the active board members into a PDF list, a workbook with the same list, or the fillable
 * Formblatt 20. The export methods fetch the members from the board service and continue through
 * thenOffThread, where the blocking waits for histories and the PDF theme take place. They then
 * pass everything to static build functions, which ask no service and, for the PDFs, get the date
 * as an argument. In both lists the header and the rows go through the same option checks
 * separately, so a new column has to be added to both at the same position. The form has seven
 * fixed columns, and its empty cells become text fields.
 */
#include "domain/services/export/board_exporter.h"

#include "core/utils/off_thread.h"
#include "domain/services/board_service.h"
#include "domain/services/export/exporter_base.h"
#include "domain/services/export/pdf_field_format.h"
#include "domain/services/position_history_service.h"
#include "formats/pdf/pdf_document.h"
#include "formats/xlsx/xlsx_writer.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace velun {

namespace {

// `key` is the stem of the field names and also decides which cells are formatted as phone
// numbers. `width` is a weight relative to the other columns, not a length.
struct FormColumn {
    QString header;
    QString key;
    double width;
};

// The order is shared with formValues, which fills its array by the same positions, and with
// FormTableBuilder::row, which pairs the two by index and treats index 6 as the e-mail. Moving a
// column means changing all three.
const std::array<FormColumn, 7> formColumns{{
    {u"Amtsbezeichnung*"_s, u"amt"_s, 2.2},
    {u"Familienname,\nVorname"_s, u"name"_s, 2.0},
    {u"Straße"_s, u"strasse"_s, 1.8},
    {u"PLZ/Wohnort"_s, u"plzort"_s, 1.5},
    {u"Telefon-Nr.\nFax-Nr."_s, u"telefon"_s, 1.5},
    {u"Handy"_s, u"handy"_s, 1.5},
    {u"E-Mail"_s, u"email"_s, 1.8},
}};

// The most board entries the first table takes, and the number of rows to which both tables are
// filled up with blank ones.
constexpr int rowsPerPage = 10;

QString orEmpty(const std::optional<QString>& s) { return s.value_or(QString()); }

// Slots that are not assigned stay empty, and FormTableBuilder::row makes a text field of each
// empty one. An entry whose member was not found therefore shows its office and leaves six fields
// to fill in.
std::array<QString, 7> formValues(const BoardMemberWithDetails& entry)
{
    std::array<QString, 7> v;
    v[0] = entry.boardMember.position;
    if (const auto& m = entry.member) {
        v[1] = m->lastName + u", "_s + m->firstName;
        v[2] = orEmpty(m->street);
        // Trimming removes the joining blank when a part is missing: without a postal code " Ulm"
        // becomes "Ulm". With both missing the result is empty rather than one blank, so the cell
        // still becomes a field.
        v[3] = (orEmpty(m->postalCode) + u' ' + orEmpty(m->city)).trimmed();
        v[4] = orEmpty(m->phonePrivate);
        v[5] = orEmpty(m->mobilePrivate);
        v[6] = m->emailAih ? *m->emailAih : orEmpty(m->emailPrivate);
    }
    return v;
}

// Builds the form's tables; one counter over the empty cells of the whole document names
// their fields, so no two fields share a name.
class FormTableBuilder {
public:
    explicit FormTableBuilder(const pdf::PdfTheme&) {}

    std::shared_ptr<pdf::PdfTable> newTable() const
    {
        QList<pdf::ColumnWidth> widths;
        for (const auto& c : formColumns)
            widths.append(pdf::ColumnWidth::flex(c.width));
        auto table = std::make_shared<pdf::PdfTable>(
            widths, pdf::TableStyle{.borderWidth = 0.5, .borderColor = pdf::Color::gray(0), .cellPadding = pdf::Insets::symmetric(4, 6)});
        QList<pdf::TableCell> header;
        const pdf::TextStyle bold{.size = 7, .face = pdf::FontFace::Bold};
        for (const auto& c : formColumns) {
            auto cell = pdf::TableCell::text(c.header, bold);
            cell.padding = pdf::Insets::all(4);
            header.append(cell);
        }
        table->addHeaderRow(header, pdf::Color::hex(u"#EEEEEE"_s));
        return table;
    }

    // Only empty cells use up a number. If the first entry lacks just the mobile number and the
    // e-mail, its fields are handy_0 and email_1, and a blank row after it gets amt_2 to email_8.
    // The names thus depend on the order in which rows are built, not on where they end up in the
    // document.
    QList<pdf::TableCell> row(const std::array<QString, 7>& values)
    {
        QList<pdf::TableCell> cells;
        for (std::size_t i = 0; i < formColumns.size(); ++i) {
            if (values[i].isEmpty()) {
                cells.append(pdf::TableCell::of(pdf::textField(
                    {.name = formColumns[i].key + u'_' + QString::number(counter_++), .height = 14, .fontSize = 7})));
            } else {
                const double size = i == 6 ? 6 : 7;
                // Two numbers in one phone field break between them, as in the board list.
                const bool phone = formColumns[i].key == u"telefon" || formColumns[i].key == u"handy";
                cells.append(pdf::TableCell::text(phone ? pdf_field_format::pdfPhone(values[i]) : values[i], {.size = size}));
            }
        }
        return cells;
    }

private:
    // Lives as long as the builder, so one document needs exactly one builder. A second would
    // start at 0 again and repeat names, and PDF treats fields of the same full name as one field
    // with one value.
    int counter_ = 0;
};

// Stands below the table in both sections of the form. The starred line belongs to the stars in
// the form's title and in the "Amtsbezeichnung*" column head.
pdf::Blocks closingTexts()
{
    return {
        pdf::spacer(16),
        pdf::text(u"Ein ausgefülltes Formblatt 20 ist stets nach den satzungsgemäßen Neuwahlen des Bezirks- oder "
                  "Ortsgruppenvorstandes an den geschäftsführenden Vorstand einzureichen, auch dann, wenn der "
                  "bisherige Vorstand wiedergewählt worden ist. Desgleichen ist dem geschäftsführenden Vorstand jede "
                  "einzelne Änderung in der Zusammensetzung des Vorstandes sofort zu melden."_s,
                  {.size = 8}),
        pdf::spacer(8),
        pdf::text(u"*Nichtzutreffendes streichen!"_s, {.size = 8, .face = pdf::FontFace::Italic}),
    };
}

// The three values from `args` are put into text fields as their initial content. Their names
// carry no number, so they cannot collide with those from FormTableBuilder::row, which end in an
// underscore and a number.
pdf::Blocks formHeader(const BoardExporter::FormblattArgs& args)
{
    const pdf::TextStyle label{.size = 10};
    auto field = [](const QString& name, const QString& value, double width) {
        return pdf::textField({.name = name, .value = value, .width = width, .height = 16, .fontSize = 10});
    };
    auto labelText = [&](const QString& t) { return pdf::text(t, label); };
    return {
        pdf::text(u"Gewerkschaft Velun"_s, {.size = 16, .face = pdf::FontFace::Bold}, pdf::Align::Center),
        pdf::spacer(6),
        pdf::paragraph({{u"Zusammensetzung des "_s, {.size = 11, .face = pdf::FontFace::Bold}},
                        {u"Bezirks-  /  Ortsgruppen-Vorstandes*"_s,
                         {.size = 11, .face = pdf::FontFace::Bold, .underline = true}}},
                       pdf::Align::Center),
        pdf::spacer(16),
        pdf::row({
            {pdf::ColumnWidth::intrinsic(), labelText(u"Ortsgruppe: "_s)},
            {pdf::ColumnWidth::flex(1), field(u"ortsgruppe"_s, args.ortsgruppe, 0)},
            {pdf::ColumnWidth::fixed(20), pdf::spacer(0)},
            {pdf::ColumnWidth::intrinsic(), labelText(u"Bezirk: "_s)},
            {pdf::ColumnWidth::flex(1), field(u"bezirk"_s, args.bezirk, 0)},
            {pdf::ColumnWidth::fixed(20), pdf::spacer(0)},
            {pdf::ColumnWidth::intrinsic(), labelText(u"Datum: "_s)},
            {pdf::ColumnWidth::fixed(80), field(u"datum"_s, args.datum, 80)},
        }),
        pdf::spacer(16),
    };
}

const QString listGreen = QStringLiteral("#4CAF50");

} // namespace

BoardExporter::BoardExporter(std::shared_ptr<BoardService> boards, std::shared_ptr<PositionHistoryService> history)
    : boards_(std::move(boards))
    , history_(std::move(history))
{
}

// result() blocks until the history has arrived, one member after the other, so this belongs in
// the thenOffThread continuation and not in the calling thread. A member who appears in the board
// several times is queried once. Without includeHistory the map stays empty and the history
// service is not asked.
BoardExporter::History BoardExporter::loadBoardHistory(const QList<BoardMemberWithDetails>& board,
                                                       bool includeHistory) const
{
    History history;
    if (!includeHistory)
        return history;
    for (const auto& entry : board) {
        const QString& id = entry.boardMember.memberId;
        if (!history.contains(id))
            history.insert(id, history_->getHistoryByType(id).result());
    }
    return history;
}

QFuture<QByteArray> BoardExporter::exportBoardToPdf(const ListOptions& options) const
{
    // The continuation uses `this` to load the histories, so the exporter has to stay alive until
    // it has run.
    return thenOffThread(boards_->getActiveBoardMembersWithDetails(options.dataMode),
        [this, options](const QList<BoardMemberWithDetails>& board) {
            return buildBoardPdf(board, loadBoardHistory(board, options.includeHistory), options,
                                 ExporterBase::pdfTheme().result(), QDate::currentDate());
        });
}

QFuture<QByteArray> BoardExporter::exportBoardToExcel(const ListOptions& options) const
{
    return thenOffThread(boards_->getActiveBoardMembersWithDetails(options.dataMode),
        [this, options](const QList<BoardMemberWithDetails>& board) {
            return buildBoardWorkbook(board, loadBoardHistory(board, options.includeHistory), options);
        });
}

// Produces the list and, if asked for, the offices held by each member below it. `today` goes into
// the page head.
QByteArray BoardExporter::buildBoardPdf(const QList<BoardMemberWithDetails>& board, const History& history,
                                        const ListOptions& options, const pdf::PdfTheme& theme, QDate today)
{
    using namespace pdf_field_format;
    pdf::PdfDocument doc(theme);
    doc.setTitle(u"Vorstandsmitglieder"_s);
    doc.beginSection(ExporterBase::listPageFormat());
    doc.setHeader(ExporterBase::listPageHead(u"Vorstandsmitglieder"_s, today));
    // An empty board ends here: the page head and one sentence, with no table, total or history.
    if (board.isEmpty()) {
        doc.add(pdf::text(u"Keine Vorstandsmitglieder vorhanden."_s));
        return doc.toBytes();
    }

    QStringList headers{u"Name"_s};
    if (options.includePosition)
        headers << u"Position"_s;
    if (options.includeSince)
        headers << u"Im Amt seit"_s;
    if (options.includeAddress)
        headers << u"Adresse"_s;
    if (options.includePhone)
        headers << u"Telefon"_s;
    if (options.includeEmail)
        headers << u"Email"_s;
    QList<pdf::ColumnWidth> widths;
    QList<pdf::TableCell> headerCells;
    for (const auto& h : headers) {
        // All columns weigh the same, so with all five options set the six columns share the width
        // equally.
        widths.append(pdf::ColumnWidth::flex(1));
        headerCells.append(pdf::TableCell::text(h, {.face = pdf::FontFace::Bold}));
    }
    auto table = std::make_shared<pdf::PdfTable>(widths, pdf::TableStyle{.cellPadding = pdf::Insets::all(6)});
    table->addHeaderRow(headerCells, pdf::Color::hex(u"#C8E6C9"));
    // Words break as in the member list: names, dates, addresses and phones only after the
    // hyphens of a compound (at syllables when too wide for any line), e-mail addresses at their
    // points, offices at the syllables of the dictionary.
    const pdf::TextStyle whole = pdf::TextStyle{}.withBreaks(pdf::WordBreaks::Compounds);
    for (const auto& entry : board) {
        const auto& m = entry.member;
        QList<pdf::TableCell> row;
        // An entry without its member stays in the list under its member id. Position and date
        // come from the board entry and are still shown, while address, phone and e-mail get empty
        // cells, which keeps the row as long as the header.
        row.append(pdf::TableCell::text(m ? pdfStackedName(m->firstName, m->lastName)
                                          : entry.boardMember.memberId + u" (Nicht gefunden)"_s,
                                        whole));
        if (options.includePosition)
            row.append(pdf::TableCell::text(normalizeDashes(entry.boardMember.position),
                                            whole.withBreaks(pdf::WordBreaks::Hyphenated)));
        if (options.includeSince)
            row.append(pdf::TableCell::text(pdfDateYearStacked(entry.boardSince.date()), whole));
        if (options.includeAddress)
            row.append(pdf::TableCell::text(m ? pdfAddress(m->street, m->postalCode, m->city) : QString(), whole));
        if (options.includePhone)
            row.append(pdf::TableCell::text(m ? pdfPhone(ExporterBase::listPhone(*m)) : QString(), whole));
        if (options.includeEmail)
            row.append(pdf::TableCell::text(m ? pdfEmail(ExporterBase::listEmail(*m)) : QString(),
                                            whole.withBreaks(pdf::WordBreaks::Email)));
        table->addRow(row);
    }
    doc.add(table);
    // Tied to the table so that the total does not start a page by itself. It counts the entries
    // of `board`.
    doc.add(pdf::keepWithPrevious({pdf::spacer(16), pdf::text(u"Gesamt: %1 Vorstandsmitglieder"_s.arg(board.size()),
                                                               {.face = pdf::FontFace::Bold})}));

    if (options.includeHistory) {
        // The heading and each holder's name stand on the page of the holder's first office,
        // never alone at the foot of a page.
        pdf::Blocks blocks;
        for (const auto& entry : board) {
            const auto rows = history.value(entry.boardMember.memberId);
            if (rows.isEmpty())
                continue;
            // Has to be read before anything is appended, because the empty list is what marks the
            // first holder. Holders without rows were skipped above, so the heading stands over
            // the first one who has some, and is left out when nobody has.
            const bool first = blocks.isEmpty();
            pdf::Blocks head;
            if (first)
                head << pdf::divider() << pdf::text(u"Ämter-Historie"_s, {.size = 16, .face = pdf::FontFace::Bold})
                     << pdf::spacer(10);
            head << pdf::text(entry.displayName(), {.size = 11, .face = pdf::FontFace::Bold});
            blocks << pdf::spacer(first ? 20 : 10) << pdf::keepWithNext(head);
            for (const auto& h : rows) {
                // An ended office reads "start bis end: office", a current one "seit start:
                // office". The note follows in parentheses only if it has text.
                QString line = h.endDate ? ExporterBase::formatDate(h.startDate.date()) + u" bis "_s
                                               + ExporterBase::formatDate(h.endDate->date())
                                         : u"seit "_s + ExporterBase::formatDate(h.startDate.date());
                line += u": "_s + h.position;
                if (h.notes && !h.notes->isEmpty())
                    line += u"  ("_s + *h.notes + u')';
                blocks.append(pdf::bullet(line, {.size = 9}));
            }
        }
        doc.add(blocks);
    }
    return doc.toBytes();
}

// Writes the texts without the line-break formatting of the PDF, and dates as formatted text. The
// address option stands for three columns here, not one.
QByteArray BoardExporter::buildBoardWorkbook(const QList<BoardMemberWithDetails>& board, const History& history,
                                             const ListOptions& options)
{
    XlsxWriter writer;
    writer.addSheet(u"Vorstand"_s);
    QList<XlsxValue> header{u"Vorname"_s, u"Nachname"_s};
    if (options.includePosition)
        header << u"Position"_s;
    if (options.includeSince)
        header << u"Im Amt seit"_s;
    if (options.includeAddress)
        header << u"Strasse"_s << u"PLZ"_s << u"Ort"_s;
    if (options.includePhone)
        header << u"Telefon"_s;
    if (options.includeEmail)
        header << u"Email"_s;
    writer.appendStyledRow(header, listGreen);
    auto firstName = [](const BoardMemberWithDetails& e) { return e.member ? e.member->firstName : QString(); };
    // The member id takes the place of a missing last name, so that the row can still be assigned
    // to someone, on both sheets.
    auto lastName = [](const BoardMemberWithDetails& e) {
        return e.member ? e.member->lastName : e.boardMember.memberId;
    };
    for (const auto& entry : board) {
        const auto& m = entry.member;
        QList<XlsxValue> row{firstName(entry), lastName(entry)};
        if (options.includePosition)
            row << entry.boardMember.position;
        if (options.includeSince)
            row << ExporterBase::formatDate(entry.boardMember.startDate.date());
        // Adds three cells even without a member. With fewer, phone and e-mail would slide to the
        // left under the address headings.
        if (options.includeAddress)
            row << (m ? orEmpty(m->street) : QString()) << (m ? orEmpty(m->postalCode) : QString())
                << (m ? orEmpty(m->city) : QString());
        if (options.includePhone)
            row << (m ? ExporterBase::listPhone(*m) : QString());
        if (options.includeEmail)
            row << (m ? ExporterBase::listEmail(*m) : QString());
        writer.appendRow(row);
    }

    // Decided beforehand so that no sheet with only a header row appears. value() gives an empty
    // list for an id that is not in the map.
    const bool anyHistory = options.includeHistory
        && std::any_of(board.begin(), board.end(),
                       [&](const auto& e) { return !history.value(e.boardMember.memberId).isEmpty(); });
    if (anyHistory) {
        // appendRow names no sheet, so the rows of the member list have to be complete before the
        // next sheet is added.
        writer.addSheet(u"Aemter-Historie"_s);
        writer.appendStyledRow({u"Vorname"_s, u"Nachname"_s, u"Amt/Position"_s, u"Von"_s, u"Bis"_s, u"Notiz"_s},
                               listGreen);
        for (const auto& entry : board) {
            for (const auto& h : history.value(entry.boardMember.memberId)) {
                writer.appendRow({firstName(entry), lastName(entry), h.position,
                                  ExporterBase::formatDate(h.startDate.date()),
                                  h.endDate ? ExporterBase::formatDate(h.endDate->date()) : QString(),
                                  orEmpty(h.notes)});
            }
        }
    }
    return writer.toBytes();
}

// Reads the "og" data mode in every case, whereas the two lists follow their options. The
// continuation holds a copy of `args` and does not use `this`.
QFuture<QByteArray> BoardExporter::exportBoardFormblattPdf(const FormblattArgs& args) const
{
    return thenOffThread(boards_->getActiveBoardMembersWithDetails(u"og"_s), [args](const QList<BoardMemberWithDetails>& board) {
            return buildFormblattPdf(board, args, ExporterBase::pdfTheme().result(), QDate::currentDate());
        });
}

// Splits the board at rowsPerPage: 13 entries give a first table of 10 and a second of 3 plus 7
// blank rows, 23 give 10 and 13 with no blank ones. With 10 or fewer there is no second section.
QByteArray BoardExporter::buildFormblattPdf(const QList<BoardMemberWithDetails>& board, const FormblattArgs& args,
                                            const pdf::PdfTheme& theme, QDate today)
{
    FormTableBuilder builder(theme);
    QList<QList<pdf::TableCell>> firstRows, laterRows;
    for (qsizetype i = 0; i < board.size(); ++i)
        (i < rowsPerPage ? firstRows : laterRows).append(builder.row(formValues(board[i])));
    // Seven empty strings, so each blank row consists of seven text fields. An empty board gives
    // ten such rows with the fields amt_0 to email_69.
    const std::array<QString, 7> blank{};
    while (firstRows.size() < rowsPerPage)
        firstRows.append(builder.row(blank));
    // The outer check matters: without it a short board would get ten blank later rows too, and
    // with them a second section.
    if (!laterRows.isEmpty())
        while (laterRows.size() < rowsPerPage)
            laterRows.append(builder.row(blank));

    const QString stand = u"Stand: "_s + ExporterBase::formatMonth(today) + u' ' + QString::number(today.year());
    // Holds its own copy of the text and ignores both page arguments, so it reads the same on
    // every page it is used for.
    auto footer = [stand](int, int) {
        return pdf::Blocks{pdf::row({
            {pdf::ColumnWidth::flex(1), pdf::text(stand, {.size = 8})},
            {pdf::ColumnWidth::flex(1), pdf::text(u"F.7 - Formblatt 20"_s, {.size = 8}, pdf::Align::Right)},
        })};
    };
    // Only arranges rows that are already built. Making a table does not move the field counter,
    // so the names given above stay as they are.
    auto tableOf = [&](const QList<QList<pdf::TableCell>>& rows) {
        auto table = builder.newTable();
        for (const auto& r : rows)
            table->addRow(r);
        return table;
    };
    const auto format = pdf::PageFormat::a4Landscape(pdf::Insets::all(40));

    pdf::PdfDocument doc(theme);
    doc.setTitle(u"Formblatt 20"_s);
    doc.beginSection(format);
    doc.setFooter(footer);
    doc.add(formHeader(args));
    doc.add(tableOf(firstRows));
    doc.add(closingTexts());
    doc.add(pdf::fillSpacer());

    // The second section leaves out formHeader, so the fields ortsgruppe, bezirk and datum exist
    // once in the document.
    if (!laterRows.isEmpty()) {
        doc.beginSection(format);
        doc.setFooter(footer);
        doc.add(pdf::text(u"Beisitzer und weitere Amtsinhaber bitte um das jeweilige Aufgabengebiet ergänzen "
                          "(z.B. Beisitzer \"Beamtenangelegenheiten\")."_s,
                          {.size = 9}));
        doc.add(pdf::spacer(12));
        // Rows that do not fit this page flow onto further ones under a repeated header row.
        doc.add(tableOf(laterRows));
        doc.add(closingTexts());
        doc.add(pdf::fillSpacer());
    }
    // The NeedAppearances flag of the PDF standard asks the viewer to draw the field contents
    // itself. It has to be set before toBytes writes the document.
    ExporterBase::enableNeedAppearances(doc);
    return doc.toBytes();
}

} // namespace velun
