/*
 * Draws the monthly volunteer-allowance application as a PDF, either as finished text or with
 * fill-in fields. buildPdf decodes the stored days, keeps one entry per day number, counts the
 * totals from those and then adds the blocks from top to bottom: head, personal data, day table,
 * signatures and note. One Cells object numbers the fields through the whole form, so the order in
 * which value cells are created decides their names. exportEhrenamtPdf only obtains the theme and
 * passes it on. The logo is kept for the life of the process behind a mutex.
 */
#include "domain/services/export/ehrenamt_exporter.h"

#include "core/utils/stored_int.h"
#include "domain/models/ehrenamt_day.h"
#include "domain/services/export/exporter_base.h"
#include "formats/pdf/pdf_blocks.h"
#include "formats/pdf/pdf_document.h"
#include "formats/pdf/pdf_table.h"

#include <QFile>
#include <QMutex>

#include <map>

namespace velun {

using namespace pdf;

namespace {

const Color kLabel = Color::hex(u"#E0E0E0");
const Color kTotals = Color::hex(u"#EEEEEE");
constexpr double kFieldHeight = 11;
// The logo stands 150 points wide; a picture taller than this is scaled down to it, so the
// head never pushes the form onto a second page.
constexpr double kLogoWidth = 150;
// A 300 by 200 picture would be 100 points high at the full width, so this limit applies to it;
// one of 300 by 100 is 50 high and keeps the 150 points.
constexpr double kLogoMaxHeight = 60;

// Gives the picture only when the text is complete Base64 and the bytes are a PNG. Absent, empty
// or unreadable input gives nothing, and the form is then built with a blank signature instead of
// failing.
std::optional<QByteArray> decodeSignature(const std::optional<QString>& base64)
{
    if (!base64 || base64->isEmpty())
        return std::nullopt;
    // By default Qt skips characters outside the Base64 alphabet and would return altered bytes;
    // with this option they are reported as an error.
    const auto decoded = QByteArray::fromBase64Encoding(base64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The size is not used afterwards; pngSize is called for its verdict on whether this is a PNG.
    int w = 0, h = 0;
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || !pngSize(decoded.decoded, w, h))
        return std::nullopt;
    return decoded.decoded;
}

// Makes the value cells and numbers them in call order. One object must serve the whole form: a
// second would start again at f0, and PDF treats fields of the same name as one field with one
// value.
struct Cells {
    bool editable;
    // Ends at 97: four cells in the personal data and three for each of 31 days, 4 + 31 * 3, hence
    // the names f0 to f96.
    int counter = 0;

    // A value cell: one line of text cut at the cell's edge, or a fill-in field across the
    // cell. A field takes no room above and below, so its row is as high as a row of text and
    // both variants keep the form on one page.
    TableCell value(const QString& text, const TextStyle& style, Align align = Align::Left)
    {
        const QString name = QStringLiteral("f%1").arg(counter++);
        QString line = text;
        // Both variants show a single line, so a line break in a stored reason becomes a space.
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        TableCell c;
        if (editable) {
            c = TableCell::of(textField({name, line, 0, kFieldHeight, 0, 8, false, false}));
            c.padding = Insets {2, 0, 2, 0};
        } else {
            c = TableCell::of(textLine(line, style, align));
        }
        c.valign = VAlign::Middle;
        return c;
    }
};

// Labels are printed text in both variants and do not go through Cells, so they use up no field
// number.
TableCell label(const QString& text, const TextStyle& style, Align align = Align::Left)
{
    TableCell c = TableCell::text(text, style, align);
    c.background = kLabel;
    c.valign = VAlign::Middle;
    return c;
}

BlockPtr signatureBox(const std::optional<QDate>& date, const std::optional<QByteArray>& image, const TextStyle& small)
{
    // 52 points high with the padding; date and picture stand at the bottom.
    const BlockPtr dateBlock = text(date ? date->toString(QStringLiteral("dd.MM.yyyy")) : QString(), small);
    // The spacer keeps the box at full height when there is no picture. With one, 10 points of
    // space and 34 of picture make the same 44, and the padding of 4 above and below gives 52.
    BlockPtr right = spacer(44);
    if (image)
        right = column({spacer(10), pdf::image({*image, 85, 34, Align::Right, false})});
    // The space above the date is what remains of the 44 points after one line of text. At a line
    // height of 1.2, for example, 7-point text takes 8.4 and leaves 35.6.
    const BlockPtr line
        = row({{ColumnWidth::flex(1), column({spacer(44 - small.size * small.lineHeight), dateBlock})},
            {ColumnWidth::fixed(85), right}});
    return box({line}, {Insets::all(4)});
}

} // namespace

// The lock covers both the check and the read, so simultaneous first calls load the resource once
// and later ones get the kept result.
std::optional<QByteArray> EhrenamtExporter::loadLogo()
{
    static QMutex mutex;
    static bool tried = false;
    static std::optional<QByteArray> logo;
    QMutexLocker lock(&mutex);
    if (!tried) {
        // Set before the read, so an absent or unreadable logo is not looked for again during this
        // run.
        tried = true;
        QFile file(QStringLiteral(":/logos/velun_logo.png"));
        int w = 0, h = 0;
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (pngSize(bytes, w, h))
                logo = bytes;
        }
    }
    return logo;
}

// `editable` changes only the value cells and the viewer flag. Day numbers, totals and signature
// boxes are printed in both variants, so the totals show the stored days and do not follow what is
// typed into the fields.
QByteArray EhrenamtExporter::buildPdf(const PdfTheme& theme, const QString& artDesEhrenamts,
    const EhrenamtDocumentData& record, const QString& firstName, const QString& lastName, const QString& ogName,
    const std::optional<QDate>& reisekostenDate, const std::optional<QString>& signatureBase64,
    const std::optional<QDate>& checkedDate, const std::optional<QString>& checkedSignatureBase64, bool editable)
{
    const TextStyle labelStyle {8, FontFace::Bold};
    const TextStyle valueStyle {8};
    const TextStyle small {7};

    const QList<EhrenamtDay> days = EhrenamtDay::decodeList(record.daysJson);
    std::map<int, EhrenamtDay> byDay;
    for (const EhrenamtDay& d : days)
        byDay[d.day] = d; // the last entry of a day number counts
    // The totals count what the 31 rows show: a repeated day number once, a day number
    // outside 1 to 31 not at all.
    QList<EhrenamtDay> shown;
    // Entries for the days 3, 3 and 40 leave one day in `shown`: the second 3 has replaced the
    // first, and 40 has no row.
    for (const auto& [number, day] : byDay) {
        if (number >= 1 && number <= 31)
            shown.append(day);
    }
    const EhrenamtTotals totals = EhrenamtTotals::fromDays(shown);

    QStringList nameParts;
    // Blank parts are dropped before joining, so a member without a first name gets no trailing
    // comma.
    for (const QString& part : {lastName, firstName}) {
        if (!part.trimmed().isEmpty())
            nameParts << part;
    }
    // The month is clamped while still 64 bits wide, so the cast to int cannot change it: 0
    // becomes January and 13 December. The first of the month exists in each month, and the year
    // is printed from the stored number, not from this date.
    const QString monthText
        = ExporterBase::formatMonth(QDate(saturatedInt(record.year), int(std::clamp<qint64>(record.month, 1, 12)), 1)) + QLatin1Char(' ')
        + QString::number(record.year);

    PdfDocument doc(theme);
    doc.beginSection(PageFormat::a4Portrait(Insets::all(28)));
    // This PDF flag asks the viewer to draw the contents of the fields itself; the printed variant
    // has no fields and does without it.
    if (editable)
        ExporterBase::enableNeedAppearances(doc);
    // The footer is fixed wording of the form: it depends on neither the record's month nor
    // today's date, and the page numbers passed in are ignored.
    doc.setFooter([](int, int) {
        return Blocks {row({{ColumnWidth::flex(1), text(QStringLiteral("Stand: Mai 2026"), {7})},
            {ColumnWidth::flex(1), text(QStringLiteral("F.7 – Formblatt 13"), {7}, Align::Right)}})};
    });

    BlockPtr logo;
    // Without the picture the name stands in its place as text, so the form can still be produced.
    if (const auto png = loadLogo())
        logo = image({*png, kLogoWidth, kLogoMaxHeight, Align::Right, false});
    else
        logo = text(QStringLiteral("Velun"), {18, FontFace::Bold}, Align::Right);
    doc.add(row({{ColumnWidth::flex(1),
                     column({text(QStringLiteral("Antrag auf Ehrenamtspauschale"), {14, FontFace::Bold}),
                         text(QStringLiteral("für Velun Amtsinhaber"), {8})})},
        {ColumnWidth::flex(1),
            column({logo, spacer(2), text(QStringLiteral("GEWERKSCHAFT VELUN"), {9, FontFace::Bold}, Align::Right),
                text(QStringLiteral("– HAUPTVORSTAND –"), {7}, Align::Right)})}}));

    Cells cells {editable};
    TableStyle tableStyle;
    tableStyle.cellPadding = Insets::all(2);
    tableStyle.borderColor = Color::gray(0);
    doc.add(spacer(10));
    auto header = std::make_shared<PdfTable>(
        QList {ColumnWidth::flex(2), ColumnWidth::flex(3), ColumnWidth::flex(2), ColumnWidth::flex(3)}, tableStyle);
    {
        // One statement per cell fixes the names: f0 name, f1 month, f2 group, f3 office. Swapping
        // two of them swaps their field names.
        TableCell name = cells.value(nameParts.join(QStringLiteral(", ")), valueStyle);
        TableCell month = cells.value(monthText, valueStyle);
        header->addRow({label(QStringLiteral("Name, Vorname"), labelStyle), name,
            label(QStringLiteral("Monat/Jahr"), labelStyle), month});
        TableCell group = cells.value(ogName, valueStyle);
        TableCell office = cells.value(artDesEhrenamts, valueStyle);
        header->addRow({label(QStringLiteral("Ortsgruppe"), labelStyle), group,
            label(QStringLiteral("Art des Ehrenamts"), labelStyle), office});
    }
    doc.add(header);

    doc.add(spacer(6));
    auto dayTable = std::make_shared<PdfTable>(
        QList {ColumnWidth::flex(0.9), ColumnWidth::flex(6.0), ColumnWidth::flex(1.7), ColumnWidth::flex(1.7)},
        tableStyle);
    dayTable->addHeaderRow({label(QStringLiteral("Tag"), labelStyle, Align::Center),
        label(QStringLiteral("Art der Ehrenamtlichen Tätigkeit"), labelStyle),
        label(QStringLiteral("Bis vier\nStunden"), labelStyle, Align::Center),
        label(QStringLiteral("Über vier\nStunden"), labelStyle, Align::Center)});
    // Every day number of a month has its row, whatever the month's length.
    for (int d = 1; d <= 31; ++d) {
        // A day without an entry still creates its three value cells, which keeps the names
        // regular: the reason of day d is f(4 + 3 * (d - 1)), so f4 for day 1 and f94 for day 31,
        // each followed by its two marks.
        const auto it = byDay.find(d);
        const EhrenamtDay* day = it == byDay.end() ? nullptr : &it->second;
        TableCell number = TableCell::text(QStringLiteral("%1.").arg(d), small, Align::Center);
        number.valign = VAlign::Middle;
        TableCell reason = cells.value(day ? day->reason : QString(), small);
        // The category equals at most one of the two values, so a day never carries both marks.
        TableCell le4 = cells.value(day && day->category == EhrenamtCategory::bisVier ? QStringLiteral("1") : QString(),
            small, Align::Center);
        TableCell gt4 = cells.value(day && day->category == EhrenamtCategory::ueberVier ? QStringLiteral("1") : QString(),
            small, Align::Center);
        dayTable->addRow({number, reason, le4, gt4});
    }
    // Three short and two long days give "Gesamt: 5 Tage", 3 and 2. These are plain text cells and
    // take no field numbers.
    dayTable->addRow({TableCell::text(QString(), labelStyle),
                         TableCell::text(QStringLiteral("Gesamt: %1 Tage").arg(totals.upToFourDays + totals.overFourDays),
                             labelStyle, Align::Right),
                         TableCell::text(QString::number(totals.upToFourDays), labelStyle, Align::Center),
                         TableCell::text(QString::number(totals.overFourDays), labelStyle, Align::Center)},
        kTotals);
    doc.add(dayTable);

    doc.add(spacer(12));
    auto signatures = std::make_shared<PdfTable>(
        QList {ColumnWidth::flex(1), ColumnWidth::flex(1), ColumnWidth::flex(1)}, tableStyle);
    signatures->addRow({label(QStringLiteral("Reisekosten beantragt:"), small),
        label(QStringLiteral("Abrechnung geprüft und genehmigt\n(OG-Vorsitzender):"), small),
        label(QStringLiteral("Freigegeben (Bezirksvorsitzender):"), small)});
    // signatureBox brings its own padding of 4. The table's 2 points on top of that would make the
    // row 56 high instead of 52.
    const auto boxCell = [](BlockPtr b) {
        TableCell c = TableCell::of(std::move(b));
        c.padding = Insets::all(0);
        return c;
    };
    // No date or signature is passed in for the third box, so it is drawn empty, with the same 44
    // points plus padding as the others.
    signatures->addRow({boxCell(signatureBox(reisekostenDate, decodeSignature(signatureBase64), small)),
        boxCell(signatureBox(checkedDate, decodeSignature(checkedSignatureBase64), small)),
        boxCell(box({spacer(44)}, {Insets::all(4)}))});
    doc.add(signatures);
    doc.add(row({{ColumnWidth::flex(1), text(QStringLiteral("Datum/Unterschrift"), small)},
        {ColumnWidth::flex(1), spacer(0)}, {ColumnWidth::flex(1), text(QStringLiteral("Datum/Unterschrift"), small)}}));

    doc.add(spacer(8));
    const TextStyle note {6};
    // The amounts and limits exist only in this wording. The code above counts days and computes
    // no money, so a change of rates touches nothing but the text.
    doc.add(box({paragraph({{QStringLiteral("Hinweis: "), note.bold().underlined()},
                    {QStringLiteral("Die Ehrenamtspauschale wird kalendertäglich gewährt. Es werden 5 € für bis zu vier "
                                    "Stunden pro Tag erbrachte ehrenamtliche Tätigkeit im Sinne der Velun bzw. es werden "
                                    "10 € pro Tag für mehr als vier Stunden erbrachte ehrenamtliche Tätigkeit gezahlt. Die "
                                    "Ehrenamtspauschale ist bei 80 € pro Kalendermonat sowie dem steuerrechtlichen "
                                    "Freibetrag in maximaler Höhe von 960 € pro Kalenderjahr begrenzt."),
                        note}})},
        {Insets::all(4), std::nullopt, Color::gray(0), 0.5}));
    return doc.toBytes();
}

QFuture<QByteArray> EhrenamtExporter::exportEhrenamtPdf(const QString& artDesEhrenamts,
    const EhrenamtDocumentData& record, const QString& firstName, const QString& lastName, const QString& ogName,
    const std::optional<QDate>& reisekostenDate, const std::optional<QString>& signatureBase64,
    const std::optional<QDate>& checkedDate, const std::optional<QString>& checkedSignatureBase64, bool editable)
{
    // The parameters are references that may be gone when the theme arrives, so the lambda copies
    // them. Without a context object it runs on the thread that finishes the theme, or at once on
    // the caller's if the theme is ready.
    return ExporterBase::pdfTheme().then([=](const PdfTheme& theme) {
        return buildPdf(theme, artDesEhrenamts, record, firstName, lastName, ogName, reisekostenDate, signatureBase64,
            checkedDate, checkedSignatureBase64, editable);
    });
}

} // namespace velun
