/*
 * Turns membership jubilees into documents: a PDF list and a workbook of one year, and the form
 * "Formblatt 21" for a period. The export methods read from the shared JubileeService and do the
 * building away from the caller's thread; the build functions use no exporter object and turn the
 * rows they are given into bytes. The form takes a longer path: standardJubilees reads whole
 * years, formblatt21Rows cuts them to the period and makes texts of them, and buildFormblatt21Pdf
 * spreads these over pages of 20 rows. One counter runs through the form's pages, so the names of
 * its data fields follow the page order.
 */
#include "domain/services/export/jubilee_exporter.h"

#include "core/errors/app_exception.h"
#include "core/utils/off_thread.h"
#include "domain/services/export/exporter_base.h"
#include "domain/services/export/pdf_field_format.h"
#include "domain/services/jubilee_service.h"
#include "formats/pdf/pdf_document.h"
#include "formats/xlsx/xlsx_writer.h"

#include <QMap>

#include <array>

using namespace Qt::StringLiterals;

namespace velun {

namespace {

// An empty text counts as no value: an imported file leaves blank cells, not missing ones.
std::optional<QString> present(const std::optional<QString>& s)
{
    // Trimming serves the test alone: a text of blanks counts as missing, but a number stored with
    // blanks around it is returned with them.
    if (s && !s->trimmed().isEmpty())
        return s;
    return std::nullopt;
}

// Stricter than ExporterBase::listPhone, which takes a stored mobile number even if it is empty.
// Here a mobile number of "" or "  " gives way to the landline, and the result is nothing when
// both are blank.
std::optional<QString> listPhone(const MemberData& m)
{
    if (auto mobile = present(m.mobilePrivate))
        return mobile;
    return present(m.phonePrivate);
}

const pdf::TextStyle bold7{.size = 7, .face = pdf::FontFace::Bold};

// Field names of the box header: the label in lower case without points, hyphens, line
// breaks, slashes and blanks.
QString boxFieldName(const QString& label)
{
    QString key = label.toLower();
    // QString::remove drops each occurrence, so "HV\nAusscheid." becomes "cb_hvausscheid" and
    // "Antrag-Nr." becomes "cb_antragnr". Two labels that differ only in these characters or in
    // case would end up with the same field name.
    for (QChar c : {u'.', u'-', u'\n', u'/', u' '})
        key.remove(c);
    return u"cb_"_s + key;
}

// A table of two rows, the labels above and an empty form field under each of them, followed by
// the note on who fills it in. The field names come from the labels, so a changed label also
// renames its field.
pdf::Blocks boxHeader()
{
    const QStringList labels{u"Silber"_s, u"Gold"_s, u"25"_s, u"40"_s, u"50"_s, u"60"_s, u"65"_s,
                             u"70"_s,     u"75"_s,   u"80"_s, u"Gew"_s, u"HV\nAusscheid."_s, u"Antrag-Nr."_s};
    // Matched to the labels by position, 13 of each: 1.2 belongs to "Silber", the eight 0.8 to the
    // years 25 to 80, the last 1.6 to "Antrag-Nr.". A label added or moved needs its width at the
    // same index.
    const double widths[] = {1.2, 1.0, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8, 1.0, 1.6, 1.6};
    QList<pdf::ColumnWidth> columns;
    for (double w : widths)
        columns.append(pdf::ColumnWidth::flex(w));
    auto table = std::make_shared<pdf::PdfTable>(
        columns, pdf::TableStyle{.borderWidth = 0.5, .borderColor = pdf::Color::gray(0), .cellPadding = pdf::Insets::all(2)});
    const pdf::Color shade = pdf::Color::hex(u"#E2EFDA");
    QList<pdf::TableCell> top, fields;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // The last column, "Antrag-Nr.", stands out with a bold label and a shaded background in
        // both rows. The test goes by position, so a label appended after it would take over this
        // look.
        const bool last = i == labels.size() - 1;
        auto label = pdf::TableCell::text(labels[i], last ? bold7 : pdf::TextStyle{.size = 7}, pdf::Align::Center).middle();
        auto field = pdf::TableCell::of(pdf::textField({.name = boxFieldName(labels[i]), .height = 12, .fontSize = 8}));
        if (last) {
            label.withBackground(shade);
            field.withBackground(shade);
        }
        top.append(label);
        fields.append(field);
    }
    table->addRow(top);
    table->addRow(fields);
    return {table, pdf::spacer(6),
            pdf::text(u"Bitte beachten: WIRD VON DER HAUPTGESCHÄFTSSTELLE AUSGEFÜLLT !"_s,
                      {.size = 9, .face = pdf::FontFace::Bold}, pdf::Align::Center)};
}

// What stands above the data table on the form's first page: the box header, the two fields filled
// with the given names, the postal address beside the fax number, the form's title and the opening
// sentence. The names go in as field values and not as printed text, so they remain part of the
// form.
pdf::Blocks firstPageTop(const QString& ortsgruppe, const QString& bezirk)
{
    const pdf::TextStyle label{.size = 11};
    pdf::Blocks blocks = boxHeader();
    blocks << pdf::spacer(12)
           << pdf::row({
                  {pdf::ColumnWidth::intrinsic(), pdf::text(u"Ortsgruppe: "_s, label)},
                  {pdf::ColumnWidth::flex(1), pdf::textField({.name = u"ortsgruppe"_s, .value = ortsgruppe, .height = 18})},
                  {pdf::ColumnWidth::fixed(60), pdf::spacer(0)},
                  {pdf::ColumnWidth::intrinsic(), pdf::text(u"Bezirk: "_s, label)},
                  {pdf::ColumnWidth::flex(1), pdf::textField({.name = u"bezirk"_s, .value = bezirk, .height = 18})},
              })
           << pdf::spacer(18);
    const pdf::TextStyle name{.size = 13, .face = pdf::FontFace::Bold};
    const pdf::TextStyle address{.size = 10};
    blocks << pdf::row({
        {pdf::ColumnWidth::flex(1),
         pdf::column({pdf::text(u"Gewerkschaft Velun"_s, name), pdf::text(u"Hauptgeschäftsstelle"_s, name),
                      pdf::text(u"Postfach 10 21 40"_s, address), pdf::text(u"10121 Berlin"_s, address)})},
        {pdf::ColumnWidth::flex(1),
         pdf::column({pdf::text(u"oder per Fax an:"_s, {.size = 11, .face = pdf::FontFace::Bold}, pdf::Align::Right),
                      pdf::text(u"030 / 21 40 99-21"_s, {.size = 14, .face = pdf::FontFace::Bold}, pdf::Align::Right)})},
    });
    blocks << pdf::spacer(16)
           << pdf::text(u"Antrag auf Velun-Ehrennadeln/Urkunden/Plaketten"_s, {.size = 16, .face = pdf::FontFace::Bold},
                        pdf::Align::Center)
           << pdf::spacer(10) << pdf::text(u"Wir beantragen hiermit für nachfolgende Mitglieder:"_s, {.size = 10})
           << pdf::spacer(8);
    return blocks;
}

// The hints go into the same cell as small grey lines under the bold title. With an empty list, as
// for the entry date, the title stands alone without the extra space.
pdf::TableCell headerCell(const QString& title, const QStringList& hints)
{
    pdf::TableCell cell = pdf::TableCell::text(title, {.size = 9, .face = pdf::FontFace::Bold});
    if (!hints.isEmpty()) {
        cell.content.append(pdf::spacer(2));
        cell.content.append(pdf::text(hints.join(u'\n'), {.size = 7, .color = pdf::Color::hex(u"#616161")}));
    }
    cell.padding = pdf::Insets::all(4);
    return cell;
}

// One data table of 20 rows; `counter` numbers the cells over the whole document.
std::shared_ptr<pdf::PdfTable> dataTable(const QList<Formblatt21Row>& rows, bool withHeader, int& counter)
{
    // The four columns are name parts, entry date and reason; the reason gets 5 of 12 shares of
    // the width, as it holds the longest text. Tables with and without the header row use these
    // same shares, so the columns line up from page to page.
    auto table = std::make_shared<pdf::PdfTable>(
        QList{pdf::ColumnWidth::flex(2.5), pdf::ColumnWidth::flex(2.5), pdf::ColumnWidth::flex(2.0),
              pdf::ColumnWidth::flex(5.0)},
        pdf::TableStyle{.borderWidth = 0.5, .borderColor = pdf::Color::gray(0), .cellPadding = pdf::Insets::symmetric(3, 2)});
    if (withHeader) {
        const QStringList spelling{u"Bitte auf korrekte"_s, u"Schreibweise achten!"_s};
        table->addHeaderRow({
            headerCell(u"Vorname"_s, spelling),
            headerCell(u"Name"_s, spelling),
            headerCell(u"Eintritts-\ndatum"_s, {}),
            headerCell(u"Grund der Verleihung*"_s,
                       {u"- silber/gold für AI-Zeiten bzw. besondere Verdienste"_s,
                        u"- Velun-Mitgliedschaft 25, 40, 50, 60, 65, 70, 75 oder 80 Jahre"_s,
                        u"  Gewerkschaftszugehörigkeit"_s}),
        });
    }
    for (const Formblatt21Row& r : rows) {
        // The key is the first part of the field name and the value its content. The order here
        // has to match the header cells above and the four column widths.
        const std::array<std::pair<QString, QString>, 4> cells{{
            {u"vorname"_s, r.firstName},
            {u"name"_s, r.lastName},
            {u"eintritt"_s, r.entryDate},
            {u"grund"_s, r.reason},
        }};
        QList<pdf::TableCell> line;
        for (const auto& [key, value] : cells) {
            // Counts cells, not rows: the first row holds vorname_0, name_1, eintritt_2 and
            // grund_3, the second starts with vorname_4. The number must not repeat, because PDF
            // fields of the same full name are one field and show the same value.
            const QString n = QString::number(counter++);
            // A stored date is split over two fields: "01.04.1999" gives "01.04." in eintritt_2_dm
            // and "1999" in eintritt_2_y. An empty date, as in the blank filler rows, takes the
            // other branch and gets a single field named eintritt_2.
            if (key == u"eintritt" && !value.isEmpty()) {
                const QStringList parts = value.split(u'.');
                // value() gives an empty text for a part that does not exist, where an index past
                // the end would be invalid. The year below is guarded by the size for the same
                // reason.
                const QString dm = parts.value(0) + u'.' + parts.value(1) + u'.';
                const QString y = parts.size() >= 3 ? parts[2] : QString();
                // The two halves stand in the cell's box without boxes of their own: an 8 pt
                // value fills an 8 pt field, and a viewer that draws it anew sets it on the
                // field's lower edge, where a border would run through the year.
                pdf::TableCell cell;
                cell.content = {
                    pdf::textField({.name = key + u'_' + n + u"_dm"_s, .value = dm, .height = 8, .fontSize = 8,
                                    .border = false}),
                    pdf::textField({.name = key + u'_' + n + u"_y"_s, .value = y, .height = 8, .fontSize = 8,
                                    .border = false}),
                };
                line.append(cell);
            } else {
                line.append(pdf::TableCell::of(pdf::textField({.name = key + u'_' + n, .value = value, .height = 14})));
            }
        }
        table->addRow(line);
    }
    return table;
}

// A line for a signature: the field stands on a thin rule.
pdf::BlockPtr signatureField(const QString& name, double width)
{
    return pdf::column({pdf::textField({.name = name, .width = width, .height = 16, .border = false}),
                        pdf::box({pdf::spacer(0.5)}, {.background = pdf::Color::gray(0), .width = width})});
}

// One line for place, date and signature with the captions below it. The number keeps the fields
// of the two lines apart: ort_1 belongs to the applicant, ort_2 to the Bezirk.
pdf::Blocks signatureLine(int n)
{
    const pdf::TextStyle plain{.size = 10};
    const pdf::TextStyle caption{.size = 8};
    const QString k = QString::number(n);
    // The captions are placed by widths of their own and not tied to the fields: "Ort" starts at
    // 30 and "Datum" at 30 + 120 = 150, under the date field that follows 100 points of place and
    // the word "den". A change to the widths of the upper row has to be carried over to the lower
    // one.
    return {
        pdf::row({
            {pdf::ColumnWidth::fixed(100), signatureField(u"ort_"_s + k, 100)},
            {pdf::ColumnWidth::intrinsic(), pdf::text(u", den "_s, plain)},
            {pdf::ColumnWidth::fixed(100), signatureField(u"datum_"_s + k, 100)},
            {pdf::ColumnWidth::flex(1), pdf::spacer(0)},
            {pdf::ColumnWidth::fixed(140), signatureField(u"unterschrift_"_s + k, 140)},
        }),
        pdf::spacer(2),
        pdf::row({
            {pdf::ColumnWidth::fixed(30), pdf::spacer(0)},
            {pdf::ColumnWidth::fixed(120), pdf::text(u"Ort"_s, caption)},
            {pdf::ColumnWidth::intrinsic(), pdf::text(u"Datum"_s, caption)},
            {pdf::ColumnWidth::flex(1), pdf::spacer(0)},
            {pdf::ColumnWidth::intrinsic(), pdf::text(u"Unterschrift"_s, caption)},
            {pdf::ColumnWidth::fixed(30), pdf::spacer(0)},
        }),
    };
}

// The closing page holds the remarks, the wanted delivery, the address and the statement of the
// Bezirk. Its fields start empty, and their names are fixed texts without a counter, so it can be
// added to a document just once.
pdf::Blocks finalPage()
{
    const pdf::TextStyle plain{.size = 10};
    pdf::Blocks b;
    b << pdf::text(u"Erläuterungen zu Amtsinhaberzeiten/Besondere Verdienste:"_s, {.size = 11}) << pdf::spacer(4)
      << pdf::textField({.name = u"erlaeuterungen"_s, .height = 120, .maxLength = 1000, .multiline = true})
      << pdf::spacer(16);
    b << pdf::row({
        {pdf::ColumnWidth::intrinsic(), pdf::text(u"Die Unterlagen sollen "_s, plain)},
        {pdf::ColumnWidth::fixed(14),
         pdf::textField({.name = u"schnellstmoeglich_check"_s, .width = 14, .height = 14, .fontSize = 8})},
        {pdf::ColumnWidth::intrinsic(), pdf::text(u" schnellstmöglich"_s, plain)},
        {pdf::ColumnWidth::flex(1), pdf::spacer(0)},
        {pdf::ColumnWidth::intrinsic(),
         pdf::box({pdf::text(u"Bitte die Bearbeitungszeit von\nMindestens 3 Wochen berücksichtigen!"_s,
                             {.size = 8, .face = pdf::FontFace::Bold}, pdf::Align::Center)},
                  {.padding = pdf::Insets::all(6), .borderColor = pdf::Color::gray(0), .borderWidth = 1})},
    });
    b << pdf::spacer(8)
      << pdf::row({
             {pdf::ColumnWidth::intrinsic(), pdf::text(u"oder bis zum "_s, plain)},
             {pdf::ColumnWidth::fixed(80), pdf::textField({.name = u"bis_zum_datum"_s, .width = 80, .height = 16})},
             {pdf::ColumnWidth::flex(1), pdf::text(u" an nachfolgende Anschrift versandt werden:"_s, plain)},
         })
      << pdf::spacer(8)
      << pdf::textField({.name = u"anschrift"_s, .height = 60, .maxLength = 500, .multiline = true})
      << pdf::spacer(16);
    b << signatureLine(1);
    b << pdf::spacer(28) << pdf::text(u"Stellungnahme des Bezirkes:"_s, {.size = 13, .face = pdf::FontFace::Bold})
      << pdf::spacer(8) << pdf::text(u"Wir stimmen dem Antrag zu und befürworten diesen."_s, plain) << pdf::spacer(8)
      << pdf::text(u"Anmerkungen:"_s, plain) << pdf::spacer(4)
      << pdf::textField({.name = u"anmerkungen"_s, .height = 140, .maxLength = 1000, .multiline = true})
      << pdf::spacer(16);
    b << signatureLine(2);
    return b;
}

// The whole period's standard jubilees of the og data set, one year after the other.
QList<JubileeMember> standardJubilees(const JubileeService& service, QDate from, QDate to)
{
    // A period from 15.11.2023 to 10.02.2024 reads the whole of 2023 and 2024; formblatt21Rows
    // drops what lies outside. Both dates must be valid, since year() of an invalid QDate is 0 and
    // the loop would count from there. If the first year is later than the last, the list stays
    // empty.
    QList<JubileeMember> all;
    for (int year = from.year(); year <= to.year(); ++year) {
        JubileeQuery q;
        q.standardOnly = true;
        // result() blocks until the year has been read and throws again an exception stored in the
        // future. This is why the function has to run on a worker and not on the screen's thread.
        all += service.getJubilees(year, q).result();
    }
    return all;
}

} // namespace

JubileeExporter::JubileeExporter(std::shared_ptr<JubileeService> jubilees)
    : jubilees_(std::move(jubilees))
{
}

QFuture<QByteArray> JubileeExporter::exportJubileesToPdf(int year) const
{
    // The continuation captures the year alone and no pointer to the exporter, so it does not
    // depend on the exporter living until the rows arrive. The fonts are loaded, if need be, where
    // the continuation runs, and today's date is passed in so that buildJubileesPdf asks no clock.
    return thenOffThread(jubilees_->getJubilees(year), [year](const QList<JubileeMember>& rows) {
        return buildJubileesPdf(rows, year, ExporterBase::pdfTheme().result(), QDate::currentDate());
    });
}

QFuture<QByteArray> JubileeExporter::exportJubileesToExcel(int year) const
{
    return thenOffThread(jubilees_->getJubilees(year), [year](const QList<JubileeMember>& rows) {
        return buildJubileesWorkbook(rows, year);
    });
}

QFuture<QByteArray> JubileeExporter::exportFormblatt21Pdf(const QString& ortsgruppe, const QString& bezirk, QDate from,
                                                          QDate to) const
{
    // The yearly reads wait for the store one after the other; off the screen's thread.
    return runOffThread([service = jubilees_, ortsgruppe, bezirk, from, to] {
        // Service, names and dates are captured by value, because the references given to the
        // method may be gone when this runs. The copied pointer also keeps the service alive
        // through the reads.
        const QList<Formblatt21Row> rows = formblatt21Rows(standardJubilees(*service, from, to), from, to);
        return buildFormblatt21Pdf(rows, ortsgruppe, bezirk, ExporterBase::pdfTheme().result());
    });
}

// Puts the rows into one table per month, under a page header with the year and the day of
// creation. The header is set before the check for rows, so a year without jubilees still gives a
// proper page with its title.
QByteArray JubileeExporter::buildJubileesPdf(const QList<JubileeMember>& rows, int year, const pdf::PdfTheme& theme,
                                             QDate today)
{
    const QString yearText = QString::number(year);
    pdf::PdfDocument doc(theme);
    doc.setTitle(u"Jubilare "_s + yearText);
    // 56.69 points are 2 cm (2 * 72 / 2.54), the same margin as in ExporterBase::listPageFormat.
    doc.beginSection(pdf::PageFormat::a4Landscape(pdf::Insets::all(56.69)));
    doc.setHeader({
        pdf::text(u"Jubilare "_s + yearText, {.size = 24, .face = pdf::FontFace::Bold}),
        pdf::spacer(4),
        pdf::text(u"Erstellt am: "_s + ExporterBase::formatDate(today), {.size = 10, .color = pdf::Color::hex(u"#616161")}),
        pdf::divider(),
        pdf::spacer(8),
    });
    // Leaves before the tables and the summary: an empty year shows this one sentence and no
    // count.
    if (rows.isEmpty()) {
        doc.add(pdf::text(u"Keine Jubilare in diesem Jahr."_s));
        return doc.toBytes();
    }

    QMap<int, QList<JubileeMember>> byMonth; // months in calendar order
    // Appending keeps the order of the given rows within a month. A month without jubilees gets no
    // entry, so jubilees in March and November give two tables and no empty headings between them.
    for (const JubileeMember& j : rows)
        byMonth[j.date.date().month()].append(j);

    const pdf::TextStyle bold{.face = pdf::FontFace::Bold};
    const pdf::TextStyle monthStyle{.size = 16, .face = pdf::FontFace::Bold, .color = pdf::Color::hex(u"#2E7D32")};
    // Every month's table at the widths of the widest contents of the year, so the columns
    // stand at the same places from month to month.
    QList<std::shared_ptr<pdf::PdfTable>> tables;
    for (auto it = byMonth.cbegin(); it != byMonth.cend(); ++it) {
        // The first of the month serves only to form a date from which the month's name can be
        // taken.
        const QString month = ExporterBase::formatMonth(QDate(year, it.key(), 1));
        doc.add(pdf::spacer(16));
        // The month's name stays with its table's head and first row.
        doc.add(pdf::keepWithNext({pdf::text(month, monthStyle), pdf::spacer(8)}));
        auto table = std::make_shared<pdf::PdfTable>(
            QList{pdf::ColumnWidth::intrinsic(), pdf::ColumnWidth::intrinsic(), pdf::ColumnWidth::intrinsic(),
                  pdf::ColumnWidth::intrinsic()},
            pdf::TableStyle{.cellPadding = pdf::Insets::all(6)});
        table->addHeaderRow({pdf::TableCell::text(u"Name"_s, bold).middle(),
                             pdf::TableCell::text(u"Jubilaeum"_s, bold).middle(),
                             pdf::TableCell::text(u"Jahre"_s, bold, pdf::Align::Center).middle(),
                             pdf::TableCell::text(u"Kontakt"_s, bold).middle()},
                            pdf::Color::hex(u"#C8E6C9"));
        // The list and the document hold the same table object, so the widths shared after the
        // loop also reach tables that were already added.
        tables.append(table);
        for (const JubileeMember& j : it.value()) {
            const MemberData& m = j.member;
            const std::optional<QString> phone = listPhone(m);
            // The contact column holds one value: a phone number if there is one, otherwise the
            // AIH address. The private address is not looked at here, while the workbook does fall
            // back to it.
            const QString contact = phone ? pdf_field_format::pdfPhone(phone) : pdf_field_format::pdfEmail(present(m.emailAih));
            table->addRow({pdf::TableCell::text(pdf_field_format::pdfStackedName(m.firstName, m.lastName)).middle(),
                           pdf::TableCell::text(ExporterBase::formatDate(j.date.date())).middle(),
                           pdf::TableCell::text(QString::number(j.years), {}, pdf::Align::Center).middle(),
                           pdf::TableCell::text(contact).middle()});
        }
        // A month that runs over a page says so at the top of the next one.
        doc.add(pdf::continued(table, {pdf::text(month + u" (Fortsetzung)"_s, monthStyle), pdf::spacer(8)}));
    }
    // Has to come after the last row of the last month, since the widths are taken from the
    // contents, and before toBytes() writes the pages.
    pdf::PdfTable::shareWidths(tables);
    // The summary stands under the last rows, never alone on a page.
    doc.add(pdf::keepWithPrevious({pdf::spacer(24), pdf::divider(), pdf::spacer(8),
                                   pdf::text(u"Zusammenfassung: "_s + QString::number(rows.size()) + u" Jubilare in "_s
                                                 + yearText,
                                             bold)}));
    return doc.toBytes();
}

// Writes one sheet with a coloured title row and one row per jubilee, in the order given and
// without grouping; the month is a column instead. A year without jubilees gives a sheet with the
// titles alone.
QByteArray JubileeExporter::buildJubileesWorkbook(const QList<JubileeMember>& rows, int year)
{
    XlsxWriter writer;
    writer.addSheet(u"Jubilare "_s + QString::number(year));
    writer.appendStyledRow({u"Monat"_s, u"Vorname"_s, u"Nachname"_s, u"Jahre"_s, u"Jubilaeum am"_s, u"Eintrittsdatum"_s,
                            u"Telefon"_s, u"Email"_s},
                           u"#4CAF50"_s);
    for (const JubileeMember& j : rows) {
        const MemberData& m = j.member;
        const QDate date = j.date.date();
        // A blank AIH address counts as missing, so the private one is used; if that is blank too,
        // the cell stays empty.
        const std::optional<QString> email = present(m.emailAih) ? present(m.emailAih) : present(m.emailPrivate);
        // The eight values stand in the order of the titles above, and a column added to one list
        // must be added to the other. The years are passed as a number, the other values as texts.
        writer.appendRow({
            ExporterBase::formatMonth(date),
            m.firstName,
            m.lastName,
            double(j.years),
            ExporterBase::formatDate(date),
            m.entryDate ? ExporterBase::formatDate(m.entryDate->date()) : QString(),
            listPhone(m).value_or(QString()),
            email.value_or(QString()),
        });
    }
    QByteArray bytes = writer.toBytes();
    // No bytes means the writer failed, as even a workbook without jubilees has its title row.
    // Throwing keeps an empty file from being handed on for saving.
    if (bytes.isEmpty())
        throw ExportException(u"Die Excel-Datei konnte nicht erstellt werden."_s);
    return bytes;
}

// Narrows the yearly reads to the period and turns each jubilee left into the four texts of a form
// row, in the order given. A member without an entry date gets an empty text there, and dataTable
// then sets one plain field in place of the split one.
QList<Formblatt21Row> JubileeExporter::formblatt21Rows(const QList<JubileeMember>& jubilees, QDate from, QDate to)
{
    QList<Formblatt21Row> rows;
    for (const JubileeMember& j : jubilees) {
        const QDate d = j.date.date();
        // Both ends belong to the period: from 15.11.2023 to 10.02.2024, a jubilee on 15.11.2023
        // or 10.02.2024 stays and one on 14.11.2023 is dropped.
        if (d < from || d > to)
            continue;
        const MemberData& m = j.member;
        rows.append(Formblatt21Row{m.firstName, m.lastName, m.entryDate ? ExporterBase::formatDate(m.entryDate->date()) : QString(),
                     u"Velun-Mitgliedschaft "_s + QString::number(j.years) + u" Jahre"_s});
    }
    return rows;
}

QByteArray JubileeExporter::buildFormblatt21Pdf(const QList<Formblatt21Row>& rows, const QString& ortsgruppe,
                                                const QString& bezirk, const pdf::PdfTheme& theme)
{
    constexpr int rowsPerPage = 20;
    QList<QList<Formblatt21Row>> blocks;
    // mid() returns what is left when fewer than 20 rows remain: 45 rows give blocks of 20, 20 and
    // 5.
    for (qsizetype i = 0; i < rows.size(); i += rowsPerPage)
        blocks.append(rows.mid(i, rowsPerPage));
    // Without jubilees the form is still made, with one page of blank rows to fill in. The block
    // must exist before the loop below, because last() may not be called on an empty list.
    if (blocks.isEmpty())
        blocks.append(QList<Formblatt21Row>());
    // Fills the last block up to 20 rows, so a block of 5 gets 15 blank ones and a full block
    // none. The blank rows become real form fields and can be written in.
    while (blocks.last().size() < rowsPerPage)
        blocks.last().append(Formblatt21Row{});

    pdf::PdfDocument doc(theme);
    doc.setTitle(u"Formblatt 21"_s);
    doc.beginSection(pdf::PageFormat::a4Portrait(pdf::Insets::all(40)));
    doc.setFooter([](int, int) {
        return pdf::Blocks{pdf::row({
            {pdf::ColumnWidth::flex(1), pdf::text(u"Stand: März 2023"_s, {.size = 8})},
            {pdf::ColumnWidth::flex(1), pdf::text(u"F8 Formblatt 21"_s, {.size = 8}, pdf::Align::Right)},
        })};
    });
    // Lives outside the loop so that the numbers run on from page to page: 20 rows of 4 cells use
    // 0 to 79, and the second page starts at 80. Starting again on each page would repeat field
    // names.
    int counter = 0;
    for (qsizetype page = 0; page < blocks.size(); ++page) {
        const bool first = page == 0;
        // The address block, the table's header row and the "bitte wenden" note belong to the
        // first page; later pages begin directly with data rows.
        if (first)
            doc.add(firstPageTop(ortsgruppe, bezirk));
        doc.add(dataTable(blocks[page], first, counter));
        doc.add(pdf::spacer(8));
        doc.add(pdf::text(u"*Bitte eintragen, ggf. ausführlich Amtsinhaberzeiten oder Hinweise auf Rückseite!"_s,
                          {.size = 7}));
        if (first) {
            doc.add(pdf::spacer(12));
            doc.add(pdf::text(u"bitte wenden"_s, {.size = 10, .face = pdf::FontFace::Bold}, pdf::Align::Right));
        }
        // Also follows the last data page, so the closing page starts on a sheet side of its own.
        doc.add(pdf::pageBreak());
    }
    doc.add(finalPage());
    // Must be set before the bytes are made. It asks viewers to draw the field contents themselves
    // from the stored values, which is what the borderless date fields in dataTable are prepared
    // for.
    ExporterBase::enableNeedAppearances(doc);
    return doc.toBytes();
}

} // namespace velun
