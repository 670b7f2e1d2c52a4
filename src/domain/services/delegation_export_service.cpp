/*
 * Turns a delegate's members into a call list as JSON, PDF or Excel workbook, and reads JSON and
 * workbook lists back into entries with notes and reached marks. The exports work on copies of
 * their arguments away from the calling thread. readCallList picks the reader by file name, and
 * both readers deliver the same kind of entry. Entries then leave as a result file or as a state
 * text, which decodeImportState restores through the same memberFromJson. JSON keys and workbook
 * column positions are shared by writers and readers, so they have to change together.
 */
#include "domain/services/delegation_export_service.h"

#include "core/utils/off_thread.h"
#include "domain/services/export/exporter_base.h"
#include "domain/services/export/pdf_field_format.h"
#include "formats/pdf/pdf_document.h"
#include "formats/pdf/pdf_hyphenation.h"
#include "formats/pdf/pdf_layout.h"
#include "formats/xlsx/xlsx_reader.h"
#include "formats/xlsx/xlsx_writer.h"

#include <QStringDecoder>

#include <limits>

using namespace Qt::StringLiterals;

namespace velun {

using Json = DelegationExportService::Json;

namespace {

// Shown both for bytes that are not UTF-8 and for a text that parseDelegationJson turns down.
const QString kInvalidFile = u"Ungültige Datei. Bitte eine Delegation-JSON- oder Excel-Datei wählen."_s;

// The JSON library expects its strings in UTF-8, which is what toStdString() delivers.
std::string utf8(const QString& s)
{
    return s.toStdString();
}

// An absent text is written as null, so its key is still there; optionalText reads null and a
// missing key alike.
Json textOrNull(const std::optional<QString>& s)
{
    return s ? Json(utf8(*s)) : Json(nullptr);
}

// get() throws the library's own type error for anything but a text, so callers check the kind
// first and can name the key or pass over the value.
QString fromJson(const Json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

// A value of the wrong kind makes the whole file fail to open, naming the key.
[[noreturn]] void wrongKind(const char* key)
{
    throw ImportException(u"Ungültiger Wert für „%1“ in der Datei."_s.arg(QString::fromUtf8(key)));
}

// A text, or none for null and a missing key.
std::optional<QString> optionalText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // Nothing is converted: a member number written as 12 instead of "12" ends the reading.
    if (!it->is_string())
        wrongKind(key);
    return fromJson(*it);
}

// Null and a missing key mean false. Only a JSON true or false is taken; 1 or "true" ends in
// wrongKind.
bool optionalFlag(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return false;
    if (!it->is_boolean())
        wrongKind(key);
    return it->get<bool>();
}

// Null and a missing key give an empty list, which matters because the export writes null for a
// member without call records. A single item that is not a text fails the whole list.
QStringList textList(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (!it->is_array())
        wrongKind(key);
    QStringList out;
    out.reserve(qsizetype(it->size()));
    for (const Json& item : *it) {
        if (!item.is_string())
            wrongKind(key);
        out.append(fromJson(item));
    }
    return out;
}

// Street, then postal code and city joined by a blank; empty parts left out.
std::optional<QString> joinAddress(
    const std::optional<QString>& street, const std::optional<QString>& postalCode, const std::optional<QString>& city)
{
    QStringList parts;
    if (street)
        parts.append(*street);
    // Trimming removes the blank left over when one part is missing: "12345" without a city stays
    // "12345", not "12345 ".
    if (postalCode || city)
        parts.append((postalCode.value_or(QString()) + u' ' + city.value_or(QString())).trimmed());
    // Takes out empty parts as well, so a street stored as "" leaves no leading comma, and an
    // address made of empty parts becomes none.
    parts.removeAll(QString());
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u", "_s);
}

// Absent and empty values bring no separator: "A" and none joined by " / " give "A". With nothing
// present the result is an empty text, which memberFromRow tests for.
QString joinPresent(std::initializer_list<std::optional<QString>> values, const QString& separator)
{
    QStringList parts;
    for (const auto& v : values) {
        if (v && !v->isEmpty())
            parts.append(*v);
    }
    return parts.join(separator);
}

// More lenient than the other readers: a date that is missing, not a text or not readable gives
// none and does not stop the file. A text without an offset, as isoLocal writes it, is taken as
// local time, so its clock time is shown unchanged, without the seconds.
std::optional<QString> readExportDate(const Json& file)
{
    const auto it = file.find("exportDate");
    if (it == file.end() || !it->is_string())
        return std::nullopt;
    const QString text = fromJson(*it);
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return moment.toLocalTime().toString(u"dd.MM.yyyy HH:mm"_s);
}

std::optional<qint64> readColour(const Json& delegate)
{
    const auto it = delegate.find("color");
    if (it == delegate.end() || it->is_null())
        return std::nullopt;
    // A number with a fraction part is of another kind, so even 1.0 is refused.
    if (!it->is_number_integer())
        wrongKind("color");
    // An ARGB value: 32 bits, never negative.
    if (it->is_number_unsigned()) {
        // The parser keeps whole numbers without a minus sign as unsigned. Reading them as such
        // keeps values beyond the signed 64-bit range from turning negative before the check:
        // 4294967295 passes, 4294967296 is refused.
        const auto v = it->get<std::uint64_t>();
        if (v > 0xFFFFFFFFull)
            wrongKind("color");
        return qint64(v);
    }
    // Numbers written with a minus sign arrive here: -1 is refused, while -0 reads as 0.
    const auto v = it->get<std::int64_t>();
    if (v < 0 || v > 0xFFFFFFFFll)
        wrongKind("color");
    return qint64(v);
}

QString orEmpty(const std::optional<QString>& s)
{
    return s.value_or(QString());
}

// A table cell at least `minHeight` points high.
class MinHeight : public pdf::Block {
public:
    MinHeight(pdf::BlockPtr inner, double minHeight) : inner_(std::move(inner)), min_(minHeight) {}
    double measure(pdf::LayoutContext& ctx, double width) const override
    {
        // Content lower than the minimum is reported as the minimum, higher content keeps its own
        // height: with a minimum of 22, 11 becomes 22 and 40 stays 40.
        return std::max(min_, inner_->measure(ctx, width));
    }
    // Both width queries go straight to the inner block, so the minimum height has no influence on
    // the column widths.
    double intrinsicWidth(pdf::LayoutContext& ctx) const override { return inner_->intrinsicWidth(ctx); }
    TextWidths textWidths(pdf::LayoutContext& ctx) const override { return inner_->textWidths(ctx); }
    void paint(pdf::LayoutContext& ctx, double x, double top, double width) const override
    {
        // The content is painted from the top edge; height added by the minimum stays free below
        // it.
        inner_->paint(ctx, x, top, width);
    }

private:
    pdf::BlockPtr inner_;
    double min_;
};

// Text of one table cell. Parts such as street and city stand on lines of their own, and absent
// parts leave no blank line. A member without call records and one whose records have no notes
// both get an empty cell, whereas the JSON keeps the two cases apart.
QString pdfCell(DelegationExportField field, const MemberData& m, const PhoneCallRecordsByMember& callRecords)
{
    switch (field) {
    case DelegationExportField::name:
        return m.lastName + u", "_s + m.firstName;
    case DelegationExportField::mobile:
        return pdf_field_format::pdfPhone(m.mobilePrivate);
    case DelegationExportField::landline:
        return pdf_field_format::pdfPhone(m.phonePrivate);
    case DelegationExportField::address: {
        QStringList lines{orEmpty(m.street), (orEmpty(m.postalCode) + u' ' + orEmpty(m.city)).trimmed()};
        lines.removeAll(QString());
        return lines.join(u'\n');
    }
    case DelegationExportField::email:
        return orEmpty(m.emailPrivate);
    case DelegationExportField::ogName:
        return orEmpty(m.ogName);
    case DelegationExportField::company:
        return joinPresent({m.company1, m.location1}, u"\n"_s);
    case DelegationExportField::callNotes:
        return pdf_field_format::pdfNumbersWhole(
            DelegationExportService::callNotes(callRecords, m.memberId, u"dd.MM.yyyy"_s)
                .value_or(QStringList())
                .join(u'\n'));
    }
    return {};
}

// Where a cell's words may break, as in the member list: names, addresses and numbers only
// after the hyphens of a compound, e-mail addresses at their points and hyphens and before the
// "@", companies and notes also at the hyphenation points of the dictionary. Names and numbers
// stay whole: where the columns do not fit, the others give way.
pdf::TextStyle styleOf(DelegationExportField field, const pdf::TextStyle& plain)
{
    switch (field) {
    case DelegationExportField::name:
        return plain.withBreaks(pdf::WordBreaks::Compounds).keepingWords();
    case DelegationExportField::email:
        return plain.withBreaks(pdf::WordBreaks::Email);
    case DelegationExportField::company:
    case DelegationExportField::callNotes:
        return plain.withBreaks(pdf::WordBreaks::Hyphenated);
    default:
        return plain.withBreaks(pdf::WordBreaks::Compounds);
    }
}

// Walks the field table and not the choice, so columns come in the same order however the user
// picked them. A field chosen twice appears once.
QList<DelegationExportField> inDeclarationOrder(const QList<DelegationExportField>& fields)
{
    QList<DelegationExportField> out;
    for (const auto& info : delegationExportFields()) {
        if (fields.contains(info.field))
            out.append(info.field);
    }
    return out;
}

QByteArray buildPdf(const PhoneCallRecordsByMember& callRecords, const DelegateData& delegate, const QString& exportedBy,
    const QList<DelegationExportField>& chosen, const QList<MemberData>& members, const pdf::PdfTheme& theme, QDate date)
{
    // Members per page block: 65 members make blocks starting at 0, 30 and 60, the last with 5
    // rows.
    constexpr int blockSize = 30;
    pdf::PdfDocument doc(theme);
    doc.beginSection(pdf::PageFormat::a4Portrait(pdf::Insets::all(24)));
    doc.setTitle(u"Anrufliste für: "_s + delegate.name);
    doc.setHeader({
        pdf::text(u"Anrufliste für: "_s + delegate.name, {.size = 14, .face = pdf::FontFace::Bold}),
        pdf::spacer(2),
        pdf::text(u"Erstellt von: "_s + exportedBy + u"  |  Datum: "_s + date.toString(u"dd.MM.yyyy"_s) + u"  |  "_s
                + QString::number(members.size()) + u" Mitglieder"_s,
            {.size = 9}),
        pdf::spacer(8),
        pdf::box({pdf::spacer(0.8)}, {.background = pdf::Color::gray(0.6), .borderWidth = 0}),
        pdf::spacer(6),
    });

    // Widths, header cells and row cells all run over this one list, which keeps them aligned
    // column by column.
    const QList<DelegationExportField> fields = inDeclarationOrder(chosen);
    QList<pdf::ColumnWidth> widths;
    QList<pdf::TableCell> header;
    const pdf::TextStyle bold{.size = 9, .face = pdf::FontFace::Bold};
    const pdf::TextStyle plain{.size = 9};
    for (const auto f : fields) {
        const auto& info = delegationExportFieldInfo(f);
        widths.append(pdf::ColumnWidth::flex(info.pdfWeight));
        header.append(pdf::TableCell::text(info.pdfHeader, bold));
    }
    // One table whose blocks each begin a page: its widths come from all its rows, so every
    // page shows the columns alike. Rows are made while the pages are laid out.
    auto table = std::make_shared<pdf::PdfTable>(widths);
    // Company names and addresses take the room that a column empty for this group or a short
    // phone number would leave unused.
    table->setRoomByRows();
    table->addHeaderRow(header, pdf::Color::hex(u"#B2DFDB"_s));
    for (qsizetype start = 0; start < members.size(); start += blockSize) {
        // Not before the first block, which would push the table off the first page.
        if (start > 0)
            table->breakPage();
        const int count = int(std::min<qsizetype>(blockSize, members.size() - start));
        // Captured by value because the rows are made later, when this loop has moved on. The
        // index counts within the block: index 4 of the block starting at 30 is members[34].
        table->addRows(count, [members, fields, callRecords, plain, start](int index) {
            QList<pdf::TableCell> cells;
            for (const auto f : fields) {
                // Rows are at least 28 points high; the padding counts toward it.
                cells.append(pdf::TableCell::of(std::make_shared<MinHeight>(
                    pdf::text(pdfCell(f, members[start + index], callRecords), styleOf(f, plain)), 22)));
            }
            return cells;
        });
    }
    // With fields but no members the table still goes in and shows its header row alone; with
    // neither there is no table to lay out.
    if (!members.isEmpty() || !fields.isEmpty())
        doc.add(table);
    return doc.toBytes();
}

// The positions are the format: memberFromRow and readWorkbookCallList read cells by column number
// and never look at these titles. Column 12 holds the delegate, 13 and 14 the reached marks, 15
// the notes. A new column in between shifts all that follow.
const QStringList kWorkbookHeaders{u"MitgliedsID"_s, u"Nachname"_s, u"Vorname"_s, u"Handy"_s, u"Festnetz"_s,
    u"Straße"_s, u"PLZ"_s, u"Ort"_s, u"E-Mail"_s, u"Ortsgruppe"_s, u"Betrieb"_s, u"Standort"_s, u"Delegierter"_s,
    u"Erreicht"_s, u"Nicht-Erreicht"_s, u"Anruf-Notizen"_s};

// Writes the full set of columns for every member, since the reader depends on their positions;
// there is no choice of fields here as in the other two formats.
QByteArray buildWorkbook(
    const PhoneCallRecordsByMember& callRecords, const DelegateData& delegate, const QList<MemberData>& members)
{
    XlsxWriter writer;
    writer.addSheet(u"Anrufliste"_s);
    QList<XlsxValue> header;
    for (const QString& h : kWorkbookHeaders)
        header.append(h);
    writer.appendStyledRow(header, u"#00796B"_s);
    for (const MemberData& m : members) {
        // memberFromRow splits the cell at this same "; ", so both places need the same separator.
        const QString notes
            = DelegationExportService::callNotes(callRecords, m.memberId).value_or(QStringList()).join(u"; "_s);
        // The values follow kWorkbookHeaders one by one. The delegate's name is repeated in each
        // row, from where the reader takes it, and the two reached cells go out empty, to be
        // marked in the workbook.
        writer.appendRow({m.memberId, m.lastName, m.firstName, orEmpty(m.mobilePrivate), orEmpty(m.phonePrivate),
            orEmpty(m.street), orEmpty(m.postalCode), orEmpty(m.city), orEmpty(m.emailPrivate), orEmpty(m.ogName),
            orEmpty(m.company1), orEmpty(m.location1), delegate.name, QString(), QString(), notes});
    }
    return writer.toBytes();
}

// A cell's trimmed text; none when it is missing or blank.
std::optional<QString> cellText(const XlsxRow& row, int column)
{
    const XlsxCell* cell = row.cell(column);
    if (!cell)
        return std::nullopt;
    QString text = cell->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Builds the same entry as memberFromJson, but from fixed column numbers. A missing or blank cell
// becomes none and does not fail the file. Column 12 is left out, as the delegate belongs to the
// whole list and is read by readWorkbookCallList.
ImportedMember memberFromRow(const XlsxRow& row)
{
    ImportedMember m;
    m.memberId = cellText(row, 0);
    m.lastName = cellText(row, 1);
    m.firstName = cellText(row, 2);
    m.mobile = cellText(row, 3);
    m.landline = cellText(row, 4);
    m.address = joinAddress(cellText(row, 5), cellText(row, 6), cellText(row, 7));
    m.email = cellText(row, 8);
    m.ogName = cellText(row, 9);
    const QString company = joinPresent({cellText(row, 10), cellText(row, 11)}, u" / "_s);
    if (!company.isEmpty())
        m.company = company;
    // Any text that is not blank counts as a mark, so "x" and "ja" have the same effect.
    m.reached = cellText(row, 13).has_value();
    m.notReached = cellText(row, 14).has_value();
    // Empty parts are dropped: "a; ; b" gives the two notes "a" and "b". Without the cell the list
    // stays empty.
    if (const auto notes = cellText(row, 15))
        m.callNotes = notes->split(u"; "_s, Qt::SkipEmptyParts);
    return m;
}

} // namespace

DelegationExportService::DelegationExportService(std::function<QDateTime()> now) : now_(std::move(now)) {}

QDateTime DelegationExportService::now() const
{
    // Calling an empty std::function would throw, so the system clock steps in when no clock was
    // given.
    return now_ ? now_() : QDateTime::currentDateTime();
}

// Writes local clock time without an offset, so a reader takes it as its own local time.
QString DelegationExportService::isoLocal(const QDateTime& dt)
{
    // Our clock has milliseconds only, so the six-digit form never arises.
    return dt.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}

// Tells two cases apart: none means that the member has no call records at all, an empty list that
// there are records but none with a note. The notes keep the order of the records, each led by its
// date in the given format.
std::optional<QStringList> DelegationExportService::callNotes(
    const PhoneCallRecordsByMember& callRecords, const QString& memberId, const QString& dateFormat)
{
    const auto it = callRecords.constFind(memberId);
    if (it == callRecords.cend())
        return std::nullopt;
    QStringList notes;
    for (const PhoneCallRecordData& r : *it) {
        if (r.notes && !r.notes->isEmpty())
            notes.append(r.callDate.toLocalTime().toString(dateFormat) + u": "_s + *r.notes);
    }
    return notes;
}

Json DelegationExportService::buildExportJson(const PhoneCallRecordsByMember& callRecords, const DelegateData& delegate,
    const QString& exportedBy, const QList<DelegationExportField>& fields, const QList<MemberData>& members) const
{
    Json file = Json::object();
    // parseDelegationJson accepts this number only, so the two have to change together.
    file["version"] = 1;
    file["exportDate"] = utf8(isoLocal(now()));
    file["exportedBy"] = utf8(exportedBy);
    Json d = Json::object();
    d["name"] = utf8(delegate.name);
    d["color"] = delegate.color ? Json(std::int64_t(*delegate.color)) : Json(nullptr);
    file["delegate"] = std::move(d);
    Json names = Json::array();
    // Lists the ids as chosen, in the caller's order, while the keys of each member follow the
    // field table.
    for (const auto f : fields)
        names.push_back(utf8(delegationExportFieldInfo(f).id));
    file["fields"] = std::move(names);

    const QList<DelegationExportField> ordered = inDeclarationOrder(fields);
    Json list = Json::array();
    for (const MemberData& m : members) {
        Json o = Json::object();
        for (const auto f : ordered) {
            switch (f) {
            // The member number travels with the name field, so entries hold it only when that
            // field is chosen.
            case DelegationExportField::name:
                o["memberId"] = utf8(m.memberId);
                o["lastName"] = utf8(m.lastName);
                o["firstName"] = utf8(m.firstName);
                break;
            case DelegationExportField::mobile:
                o["mobile"] = textOrNull(m.mobilePrivate);
                break;
            case DelegationExportField::landline:
                o["landline"] = textOrNull(m.phonePrivate);
                break;
            // Written as three separate keys; memberFromJson joins them into one line when
            // reading.
            case DelegationExportField::address:
                o["street"] = textOrNull(m.street);
                o["postalCode"] = textOrNull(m.postalCode);
                o["city"] = textOrNull(m.city);
                break;
            case DelegationExportField::email:
                o["email"] = textOrNull(m.emailPrivate);
                break;
            case DelegationExportField::ogName:
                o["ogName"] = textOrNull(m.ogName);
                break;
            case DelegationExportField::company:
                o["company"] = textOrNull(m.company1);
                o["location"] = textOrNull(m.location1);
                break;
            case DelegationExportField::callNotes:
                // An array, perhaps empty, for a member with call records and null for one
                // without; textList reads both as a list.
                if (const auto notes = callNotes(callRecords, m.memberId)) {
                    Json arr = Json::array();
                    for (const QString& n : *notes)
                        arr.push_back(utf8(n));
                    o["callNotes"] = std::move(arr);
                } else {
                    o["callNotes"] = nullptr;
                }
                break;
            }
        }
        list.push_back(std::move(o));
    }
    file["members"] = std::move(list);
    return file;
}

QFuture<QByteArray> DelegationExportService::exportAsJson(const PhoneCallRecordsByMember& callRecords,
    const DelegateData& delegate, const QString& exportedBy, const QList<DelegationExportField>& fields,
    const QList<MemberData>& members) const
{
    // The job gets its own copy of the service, clock included, so it does not depend on this
    // object still existing when it runs.
    const DelegationExportService self = *this;
    return runOffThread([=] {
        // Compact output without indentation. The replace handler puts a substitute character in
        // place of invalid UTF-8, where the default would throw and lose the whole export.
        return QByteArray::fromStdString(self.buildExportJson(callRecords, delegate, exportedBy, fields, members)
                                             .dump(-1, ' ', false, Json::error_handler_t::replace));
    });
}

QFuture<QByteArray> DelegationExportService::exportAsPdf(const PhoneCallRecordsByMember& callRecords,
    const DelegateData& delegate, const QString& exportedBy, const QList<DelegationExportField>& fields,
    const QList<MemberData>& members) const
{
    // Taken at the time of the call, so the printed date does not depend on how long the theme and
    // the layout take.
    const QDate date = now().date();
    // Async starts the layout on a thread of the pool once the theme is there, rather than on the
    // thread that finished the theme.
    return ExporterBase::pdfTheme().then(QtFuture::Launch::Async, [=](const pdf::PdfTheme& theme) {
        return buildPdf(callRecords, delegate, exportedBy, fields, members, theme, date);
    });
}

QFuture<QByteArray> DelegationExportService::exportAsExcel(
    const PhoneCallRecordsByMember& callRecords, const DelegateData& delegate, const QList<MemberData>& members) const
{
    return runOffThread([=] { return buildWorkbook(callRecords, delegate, members); });
}

void DelegationExportService::preparePdf()
{
    pdf::preloadHyphenation();
}

// Yields the whole file object, or none for malformed text, a top level that is not an object, or
// another version; it leaves the members unchecked. A result file from buildResultJson has no
// version and is turned down too.
std::optional<Json> DelegationExportService::parseDelegationJson(const QString& text)
{
    try {
        Json file = Json::parse(text.toStdString());
        if (!file.is_object())
            return std::nullopt;
        const auto version = file.find("version");
        // Compared as a floating-point number, so 1 and 1.0 both pass, while the text "1" does
        // not.
        if (version == file.end() || !version->is_number() || version->get<double>() != 1.0)
            return std::nullopt;
        return file;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Reads two shapes: the export, with address and company in separate keys, and what memberToJson
// writes, where they are already joined. Missing keys are normal, because an export holds only the
// chosen fields; a value of the wrong kind ends the reading.
ImportedMember DelegationExportService::memberFromJson(const Json& o)
{
    if (!o.is_object())
        wrongKind("members");
    ImportedMember m;
    m.memberId = optionalText(o, "memberId");
    m.lastName = optionalText(o, "lastName");
    m.firstName = optionalText(o, "firstName");
    m.mobile = optionalText(o, "mobile");
    m.landline = optionalText(o, "landline");
    m.email = optionalText(o, "email");
    m.ogName = optionalText(o, "ogName");
    const auto street = optionalText(o, "street");
    const auto postalCode = optionalText(o, "postalCode");
    const auto city = optionalText(o, "city");
    // The joined address is looked at only when none of the three parts is present. If even one
    // is, the parts decide alone and "address" is ignored.
    if (!street && !postalCode && !city) {
        m.address = optionalText(o, "address");
        // An empty address becomes none, the same result as joinAddress gives for empty parts.
        if (m.address && m.address->isEmpty())
            m.address.reset();
    } else {
        m.address = joinAddress(street, postalCode, city);
    }
    // A company that was joined before comes through unchanged: "A / B" without a location is
    // still "A / B".
    m.company = joinPresent({optionalText(o, "company"), optionalText(o, "location")}, u" / "_s);
    m.callNotes = textList(o, "callNotes");
    m.reached = optionalFlag(o, "reached");
    m.notReached = optionalFlag(o, "notReached");
    return m;
}

// Used for the result file as well as the state text. Address and company go out joined, in the
// shape that memberFromJson also understands, so writing and reading an entry again keeps its
// address line.
Json DelegationExportService::memberToJson(const ImportedMember& m)
{
    Json o = Json::object();
    o["memberId"] = textOrNull(m.memberId);
    o["lastName"] = textOrNull(m.lastName);
    o["firstName"] = textOrNull(m.firstName);
    o["mobile"] = textOrNull(m.mobile);
    o["landline"] = textOrNull(m.landline);
    o["address"] = textOrNull(m.address);
    o["email"] = textOrNull(m.email);
    o["ogName"] = textOrNull(m.ogName);
    o["company"] = textOrNull(m.company);
    Json notes = Json::array();
    for (const QString& n : m.callNotes)
        notes.push_back(utf8(n));
    o["callNotes"] = std::move(notes);
    o["reached"] = m.reached;
    o["notReached"] = m.notReached;
    return o;
}

DelegationCallList DelegationExportService::readJsonCallList(const QString& text)
{
    const std::optional<Json> file = parseDelegationJson(text);
    // Text that is no call list at all is refused as a file; from here on a wrong or missing part
    // is reported by its key.
    if (!file)
        throw DelegationFileRefused(kInvalidFile);
    const auto members = file->find("members");
    if (members == file->end() || !members->is_array())
        wrongKind("members");
    const auto delegate = file->find("delegate");
    if (delegate == file->end() || !delegate->is_object())
        wrongKind("delegate");
    DelegationCallList list;
    list.delegateName = optionalText(*delegate, "name");
    list.delegateColor = readColour(*delegate);
    list.exportedBy = optionalText(*file, "exportedBy");
    list.exportDate = readExportDate(*file);
    list.entries.reserve(qsizetype(members->size()));
    // One entry with a wrong value throws out of the loop, so the caller gets either the complete
    // list or none.
    for (const Json& o : *members)
        list.entries.append(memberFromJson(o));
    return list;
}

DelegationCallList DelegationExportService::readWorkbookCallList(const QByteArray& bytes)
{
    const XlsxWorkbook book = XlsxReader::read(bytes);
    if (book.sheets().empty())
        throw DelegationFileRefused(u"Keine Tabellen in der Excel-Datei gefunden."_s);
    // Only the first sheet is read.
    const XlsxSheet& sheet = book.sheets().front();
    // The header row counts as well, so a sheet needs two rows to hold one member.
    if (sheet.rowCount() < 2)
        throw DelegationFileRefused(u"Keine Daten in der Excel-Datei gefunden."_s);
    DelegationCallList list;
    list.fromWorkbook = true;
    // Row 0 is the header, so row 1 is the first member; the delegate's name in that row stands
    // for the whole list. Exporter, export date and colour have no column and stay unset.
    list.delegateName = cellText(sheet.row(1), 12);
    list.entries.reserve(sheet.rowCount() - 1);
    for (int i = 1; i < sheet.rowCount(); ++i)
        list.entries.append(memberFromRow(sheet.row(i)));
    return list;
}

// Checks the size before any parsing, so a file over the limit costs no further work; one of
// exactly maxFileBytes still passes. The ending alone decides on the format: ".xlsx" in any case
// goes to the workbook reader, everything else is taken as JSON.
DelegationCallList DelegationExportService::readCallList(const QString& fileName, const QByteArray& bytes)
{
    if (bytes.size() > maxFileBytes)
        throw ImportException(u"Die Datei ist zu groß (mehr als %1 MB)."_s.arg(maxFileBytes / (1024 * 1024)));
    if (fileName.endsWith(u".xlsx"_s, Qt::CaseInsensitive))
        return readWorkbookCallList(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The bytes are decoded only when the result becomes a QString, so hasError() must be asked
    // after this line. It reports invalid bytes that would otherwise just be replaced in the text.
    const QString text = decoder(bytes);
    if (decoder.hasError())
        throw DelegationFileRefused(kInvalidFile);
    return readJsonCallList(text);
}

QByteArray DelegationExportService::buildResultJson(const DelegationCallList& list, const QDateTime& now)
{
    Json file = Json::object();
    Json delegate = Json::object();
    delegate["name"] = textOrNull(list.delegateName);
    file["delegate"] = std::move(delegate);
    file["exportedBy"] = textOrNull(list.exportedBy);
    // Passed on as the display text that readExportDate made, unlike the result date, which is in
    // ISO form. A list from a workbook has null here and for the exporter.
    file["exportDate"] = textOrNull(list.exportDate);
    file["resultDate"] = utf8(isoLocal(now));
    Json members = Json::array();
    for (const ImportedMember& m : list.entries)
        members.push_back(memberToJson(m));
    file["members"] = std::move(members);
    return QByteArray::fromStdString(file.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Packs the list into one text for decodeImportState, reached marks and notes included. The
// delegate's name is a plain key here, not an object as in the files. Colour and workbook mark are
// not written, so a restored list has the defaults for them.
QString DelegationExportService::encodeImportState(const DelegationCallList& list)
{
    Json state = Json::object();
    state["delegateName"] = textOrNull(list.delegateName);
    state["exportedBy"] = textOrNull(list.exportedBy);
    state["exportDate"] = textOrNull(list.exportDate);
    Json members = Json::array();
    for (const ImportedMember& m : list.entries)
        members.push_back(memberToJson(m));
    state["members"] = std::move(members);
    return QString::fromStdString(state.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<DelegationCallList> DelegationExportService::decodeImportState(const QString& text)
{
    // Empty text would make the parser throw; returning here gives the same none without an
    // exception.
    if (text.isEmpty())
        return std::nullopt;
    try {
        const Json state = Json::parse(text.toStdString());
        if (!state.is_object())
            return std::nullopt;
        const auto members = state.find("members");
        if (members == state.end() || !members->is_array())
            return std::nullopt;
        DelegationCallList list;
        list.delegateName = optionalText(state, "delegateName");
        list.exportedBy = optionalText(state, "exportedBy");
        // Taken as it stands, without readExportDate, because the state already holds the
        // formatted text.
        list.exportDate = optionalText(state, "exportDate");
        for (const Json& o : *members)
            list.entries.append(memberFromJson(o));
        return list;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Replaces characters one for one, so the length stays the same: "Süd 1" becomes "S_d_1". Letters
// outside A to Z, blanks, points and slashes all turn into underscores, which keeps path
// separators out of file names. A character made of two UTF-16 units gives two underscores.
QString DelegationExportService::sanitizeName(const QString& name)
{
    QString out = name;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!keep)
            c = u'_';
    }
    return out;
}

QString DelegationExportService::callListFileName(
    const QString& dataMode, const QString& delegateName, QDate date, const QString& extension)
{
    // Only "lf" gets a mark of its own; any other mode, including an unknown one, is named "og".
    const QString mode = dataMode == u"lf"_s ? u"wb"_s : u"og"_s;
    return u"delegation_"_s + mode + u'_' + sanitizeName(delegateName) + u'_' + date.toString(u"yyyyMMdd"_s) + u'.'
        + extension;
}

QString DelegationExportService::resultFileName(const std::optional<QString>& delegateName, QDate date)
{
    // Without a delegate's name the word "delegation" takes its place, so the file name keeps its
    // three parts.
    return u"ergebnis_"_s + (delegateName ? sanitizeName(*delegateName) : u"delegation"_s) + u'_'
        + date.toString(u"yyyyMMdd"_s) + u".json"_s;
}

} // namespace velun
