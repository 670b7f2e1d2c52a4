// Times the member export on generated members: the workbook "Mitglieder" and the PDF list,
// each with all 29 columns and with a short list of eight, and the PDF list of members as a
// member file brings them (names, streets, towns, e-mail addresses and phone numbers of many
// lengths, now and then a double name) with 29, 15 and 8 columns, and a delegate's call list of
// those members with all eight fields; then the PDF list (29, 15 and 8 columns) and the call list of a mixed group
// (names of many languages, phones written every way, long e-mail addresses, call notes), the
// latter also as og mode prints it without a group column and as WB mode with its works unit.
// Prints wall and processor time, size and pages.
//   member_export_bench [MEMBERS] [DIR]   (DIR: also write the documents there)
#include "core/utils/time_zone_lookup.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/delegation_export_service.h"
#include "domain/services/export/member_list_exporter.h"
#include "mixed_members.h"
#include "ordinary_members.h"

#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

using namespace velun;
using namespace Qt::StringLiterals;

namespace {

// Processor time of this process: steadier than the wall clock on a busy machine.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

QList<MemberData> members(int count)
{
    static const QStringList last{u"Müller"_s, u"Schmidt"_s, u"Özdemir"_s, u"Weiß"_s, u"Becker-Hoffmann"_s};
    static const QStringList first{u"Anna"_s, u"Jürgen"_s, u"Fatma"_s, u"Lukas"_s, u"Marie-Luise"_s};
    QList<MemberData> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        MemberData m;
        m.memberId = QString::number(4000000 + i);
        m.lastName = last[i % last.size()];
        m.firstName = first[(i / 5) % first.size()];
        m.salutation = u"Liebe Kollegin"_s;
        m.street = u"Hauptstraße %1"_s.arg(i % 300 + 1);
        m.postalCode = u"%1"_s.arg(50000 + i % 999);
        m.city = u"Köln"_s;
        m.state = u"Deutschland"_s;
        m.birthDate = QDateTime(QDate(1950 + i % 50, i % 12 + 1, i % 28 + 1), QTime(0, 0));
        m.gender = i % 2 ? u"w"_s : u"m"_s;
        m.famRs = u"ja"_s;
        m.sbv = i % 20 ? u"0"_s : u"1"_s;
        m.velunAppId = u"APP-%1"_s.arg(i);
        m.emailPrivate = u"mitglied.%1@example.org"_s.arg(i);
        if (i % 3 == 0)
            m.emailAih = u"amt%1@behoerde.example"_s.arg(i);
        m.phonePrivate = u"0221 %1"_s.arg(100000 + i);
        m.mobilePrivate = u"0170 %1"_s.arg(1000000 + i);
        m.company1 = u"Stadtwerke Köln GmbH"_s;
        m.location1 = u"Werk %1"_s.arg(i % 40);
        m.preferredLocation = u"Werk Nord"_s;
        m.workLocation = u"Köln-Deutz"_s;
        m.activity = u"Verwaltungsfachangestellte"_s;
        m.entryDate = QDateTime(QDate(1990 + i % 30, 1, 1), QTime(0, 0));
        m.mteSince = QDateTime(QDate(2015, 6, 1), QTime(0, 0));
        m.recruiterLastName = u"Werber"_s;
        m.recruiterFirstName = u"Walter"_s;
        m.contributionGroup = u"B%1"_s.arg(i % 9);
        m.ogName = u"OG Köln"_s;
        out.append(m);
    }
    return out;
}

int pageCount(const QByteArray& pdf)
{
    return int(pdf.count("/Type/Page") - pdf.count("/Type/Pages"));
}

double timed(const char* what, const std::function<QByteArray()>& run, const QString& dir, const QString& file)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuMs();
    const QByteArray bytes = run();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-34s %9.0f ms (CPU %6.0f ms) %10.1f MB", what, ms, cpuMs() - cpuStart, bytes.size() / 1e6);
    if (bytes.startsWith("%PDF"))
        std::printf(" %6d pages", pageCount(bytes));
    std::printf("\n");
    if (!dir.isEmpty()) {
        QFile f(dir + u'/' + file);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZoneLookup(); // as the application's entry does
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QList<MemberData> list = members(count);
    const QStringList all = MemberListExporter::fieldKeys();
    const QStringList eight{u"memberId"_s, u"lastName"_s, u"firstName"_s, u"street"_s, u"postalCode"_s,
                            u"city"_s, u"emailPrivate"_s, u"mobilePrivate"_s};
    const ColumnMapping titles = ColumnMappingService::defaultStammdatenMapping();
    const FieldLabels labels = ColumnMappingService::stammdatenFieldLabels();
    ExporterBase::setFontDirectoryForTesting(QStringLiteral(":/fonts"));
    const pdf::PdfTheme theme = ExporterBase::pdfTheme().result();
    const QDate today = QDate::currentDate();
    const MemberListExporter exporter;
    MemberListExporter::preparePdf(); // as the export screen does when it opens

    std::printf("%d members\n", count);
    timed("workbook, 29 columns", [&] { return exporter.exportMembersToExcel(list, all, titles); }, dir, u"alle.xlsx"_s);
    timed("workbook, 8 columns", [&] { return exporter.exportMembersToExcel(list, eight, titles); }, dir, u"acht.xlsx"_s);
    timed("PDF, 29 columns",
          [&] { return MemberListExporter::buildMembersPdf(list, all, labels, theme, today); }, dir, u"alle.pdf"_s);
    timed("PDF, 8 columns",
          [&] { return MemberListExporter::buildMembersPdf(list, eight, labels, theme, today); }, dir, u"acht.pdf"_s);
    const QList<MemberData> ordinary = test::ordinaryMembers(count);
    timed("PDF, 29 columns, ordinary members",
          [&] { return MemberListExporter::buildMembersPdf(ordinary, all, labels, theme, today); }, dir,
          u"alle_gewoehnlich.pdf"_s);
    timed("PDF, 15 columns, ordinary members",
          [&] { return MemberListExporter::buildMembersPdf(ordinary, all.mid(0, 15), labels, theme, today); }, dir,
          u"fuenfzehn_gewoehnlich.pdf"_s);
    timed("PDF, 8 columns, ordinary members",
          [&] { return MemberListExporter::buildMembersPdf(ordinary, eight, labels, theme, today); }, dir,
          u"acht_gewoehnlich.pdf"_s);
    using F = DelegationExportField;
    DelegateData vada;
    vada.name = u"Vada Radozo"_s;
    timed("call list PDF, 8 fields, ordinary",
          [&] {
              return DelegationExportService()
                  .exportAsPdf({}, vada, u"OG Essen"_s,
                               {F::name, F::mobile, F::landline, F::address, F::email, F::ogName, F::company, F::callNotes},
                               ordinary)
                  .result();
          },
          dir, u"anrufliste_gewoehnlich.pdf"_s);
    const QList<MemberData> mixed = test::mixedMembers(count);
    const PhoneCallRecordsByMember mixedCalls = test::mixedCalls(mixed);
    timed("PDF, 29 columns, mixed group",
          [&] { return MemberListExporter::buildMembersPdf(mixed, all, labels, theme, today); }, dir,
          u"alle_gemischt.pdf"_s);
    timed("PDF, 15 columns, mixed group",
          [&] { return MemberListExporter::buildMembersPdf(mixed, all.mid(0, 15), labels, theme, today); }, dir,
          u"fuenfzehn_gemischt.pdf"_s);
    timed("PDF, 8 columns, mixed group",
          [&] { return MemberListExporter::buildMembersPdf(mixed, eight, labels, theme, today); }, dir,
          u"acht_gemischt.pdf"_s);
    timed("call list PDF, 8 fields, mixed group",
          [&] {
              return DelegationExportService()
                  .exportAsPdf(mixedCalls, vada, u"OG Gelsenkirchen-Buer-Resse"_s,
                               {F::name, F::mobile, F::landline, F::address, F::email, F::ogName, F::company, F::callNotes},
                               mixed)
                  .result();
          },
          dir, u"anrufliste_gemischt.pdf"_s);
    // In og mode a member file has no group column: every cell under "OG" is empty. In WB mode
    // the column holds the works unit with its region.
    const auto withGroup = [&](const QString& group) {
        QList<MemberData> out = mixed;
        for (MemberData& m : out)
            m.ogName = group.isEmpty() ? std::nullopt : std::optional(group);
        return out;
    };
    const QList<MemberData> noGroup = withGroup({});
    const QList<MemberData> worksUnit = withGroup(u"R.9.3 / Mitteldeutschland"_s);
    timed("call list PDF, mixed, no group",
          [&] {
              return DelegationExportService()
                  .exportAsPdf(mixedCalls, vada, u"OG Recklinghausen-Süd"_s,
                               {F::name, F::mobile, F::landline, F::address, F::email, F::ogName, F::company, F::callNotes},
                               noGroup)
                  .result();
          },
          dir, u"anrufliste_ohne_og.pdf"_s);
    timed("call list PDF, mixed, WB",
          [&] {
              return DelegationExportService()
                  .exportAsPdf(mixedCalls, vada, u"R.9.3"_s,
                               {F::name, F::mobile, F::landline, F::address, F::email, F::ogName, F::company, F::callNotes},
                               worksUnit)
                  .result();
          },
          dir, u"anrufliste_wb.pdf"_s);
    return 0;
}
