// Times the workbook writer and reader on a member-sized sheet: 20,000 rows x 25 columns
// (texts, member numbers as text, numbers and dates, like a member export).
//   xlsx_bench [ROWS] [RUNS] [FILE]   (FILE: read this workbook; written first when missing)
// The streamed read, as an import reads its member sheet, comes first, with the peak memory
// up to its end; run it on an existing FILE so the writer's memory is not part of that peak.
#include "core/utils/time_zone_lookup.h"
#include "formats/xlsx/xlsx_writer.h"
#include "formats/xlsx/xlsx_reader.h"
#include "formats/zip/zip_archive.h"
#include "formats/zip/zip_password.h"
#include "formats/zip/zip_writer.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <zip.h>

#include <ctime>
#include <vector>

using namespace velun;

namespace {

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// CPU time of this process: steadier than wall time on a busy machine.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

QByteArray memberWorkbook(int rows)
{
    static const char* const lastNames[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker"};
    static const char* const firstNames[] = {"Anna", "Jürgen", "Petra", "Ömer", "Lena", "Klaus", "Sabine", "Tobias"};
    static const char* const cities[] = {"Berlin", "Hamburg", "München", "Köln", "Leipzig"};
    XlsxWriter writer;
    writer.addSheet(QStringLiteral("Mitglieder"));
    // The headers of a member file, so import_bench can import the same workbook.
    static const char* const headers[] = {"iD", "Nachname", "Vorname", "Straße", "PLZ", "Ort",
        "Geburtsdatum_ttmmjjj", "Eintritt", "Geschlecht", "FamRs", "EMail_privat", "Handy_privat", "Unternehmen 1",
        "Betrieb 1", "Tätigkeit", "Beitragsgruppe_kurz", "Beitrag", "Nummer", "Notiz", "Leer", "Aktiv", "Geändert",
        "Wahlbetrieb", "Kennzeichen", "Ende"};
    QList<XlsxValue> header;
    for (const char* h : headers)
        header << QString::fromUtf8(h);
    writer.appendRow(header, true);
    for (int r = 0; r < rows; ++r) {
        QList<XlsxValue> row;
        row << QString::number(100000 + r) << QString::fromUtf8(lastNames[r % 8]) << QString::fromUtf8(firstNames[(r / 8) % 8])
            << QStringLiteral("Hauptstraße %1").arg(r % 200 + 1) << QString::number(10000 + r % 89999)
            << QString::fromUtf8(cities[r % 5]) << QDate(1950 + r % 55, 1 + r % 12, 1 + r % 28)
            << QDate(1990 + r % 34, 1 + (r / 3) % 12, 1 + r % 27) << QStringLiteral("m") << QStringLiteral("1")
            << QStringLiteral("person%1@example.org").arg(r) << QStringLiteral("0171 %1").arg(1000000 + r)
            << QStringLiteral("Betrieb %1").arg(r % 300) << QStringLiteral("Standort %1").arg(r % 40)
            << QStringLiteral("Tätigkeit %1").arg(r % 25) << QStringLiteral("Vollzahler") << double(r % 7) * 3.5
            << double(r) << QStringLiteral("Notiz zu Mitglied %1").arg(r) << QString() << QStringLiteral("ja")
            << QDateTime(QDate(2024, 1 + r % 12, 1 + r % 28), QTime(r % 24, r % 60)) << QStringLiteral("OG Nord")
            << double(r % 2) << QStringLiteral("Ende");
        writer.appendRow(row);
    }
    return writer.toBytes();
}

// The same workbook in a ZIP container whose entries are AES-256 encrypted.
QByteArray aesContainer(const QByteArray& workbook, const char* password)
{
    ZipArchive in(workbook);
    ZipWriter out;
    for (qint64 i = 0; i < in.entryCount(); ++i)
        out.addFile(in.entryName(i), in.read(i, qint64(1) << 30), ZipWriter::Compression::Default, ZIP_EM_AES_256,
                    password);
    return out.finish();
}

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZoneLookup(); // as the application's entry does
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;

    auto start = std::chrono::steady_clock::now();
    QByteArray bytes;
    if (argc > 3 && QFile::exists(QString::fromLocal8Bit(argv[3]))) {
        QFile file(QString::fromLocal8Bit(argv[3]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[3]);
            return 1;
        }
        bytes = file.readAll();
    } else {
        bytes = memberWorkbook(rows);
        std::printf("write %d x 25: %.0f ms, %.1f MB\n", rows, msSince(start), bytes.size() / 1048576.0);
        if (argc > 3) {
            QFile file(QString::fromLocal8Bit(argv[3]));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        }
    }

    {
        // What an import does: the first sheet read through once at opening (counting its
        // rows), then row by row with every text as a QString.
        start = std::chrono::steady_clock::now();
        const XlsxWorkbook workbook = XlsxReader::openStreamed(bytes, [](int index, const XlsxRow&) { return index > 0; });
        const double openMs = msSince(start);
        qint64 characters = 0;
        workbook.forEachRow(workbook.sheets().front(), [&](int, const XlsxRow& row) {
            for (const XlsxCell& cell : row.cells())
                characters += cell.text().size();
        });
        std::printf("streamed read: opening %.1f ms, rows with every cell text as QString %.1f ms (%lld rows, %lld "
                    "characters); peak memory so far: %ld MB\n",
                    openMs, msSince(start) - openMs, static_cast<long long>(workbook.sheets().front().countedRows()),
                    static_cast<long long>(characters), peakRssMb());
    }

    std::vector<double> times;
    std::vector<double> cpuTimes;
    qint64 cells = 0;
    for (int i = 0; i < runs; ++i) {
        start = std::chrono::steady_clock::now();
        const double cpuStart = cpuMs();
        const XlsxWorkbook workbook = XlsxReader::read(bytes);
        times.push_back(msSince(start));
        cpuTimes.push_back(cpuMs() - cpuStart);
        cells = 0;
        const XlsxSheet& sheet = workbook.sheets().front();
        for (int r = 0; r < sheet.rowCount(); ++r)
            cells += qint64(sheet.row(r).cells().size());
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    std::printf("read: best %.1f ms, median %.1f ms over %d runs; CPU best %.1f ms, median %.1f ms (%lld cells)\n",
                times.front(), times[times.size() / 2], runs, cpuTimes.front(), cpuTimes[cpuTimes.size() / 2],
                static_cast<long long>(cells));

    // What an import does with the cells: every text as a QString.
    start = std::chrono::steady_clock::now();
    const XlsxWorkbook workbook = XlsxReader::read(bytes);
    qint64 characters = 0;
    const XlsxSheet& sheet = workbook.sheets().front();
    for (int r = 0; r < sheet.rowCount(); ++r)
        for (const XlsxCell& cell : sheet.row(r).cells())
            characters += cell.text().size();
    std::printf("read + every cell text as QString: %.1f ms (%lld characters)\n", msSince(start),
                static_cast<long long>(characters));

    const QByteArray container = aesContainer(bytes, "Geheim-42");
    std::vector<double> decryptTimes;
    for (int i = 0; i < std::max(1, runs / 2); ++i) {
        start = std::chrono::steady_clock::now();
        const QByteArray plain = ZipPassword::decryptXlsxBytes(container, QStringLiteral("Geheim-42"));
        decryptTimes.push_back(msSince(start));
    }
    std::sort(decryptTimes.begin(), decryptTimes.end());
    std::printf("password ZIP step (AES-256 container): best %.1f ms, median %.1f ms\n", decryptTimes.front(),
                decryptTimes[decryptTimes.size() / 2]);
    std::printf("peak memory: %ld MB\n", peakRssMb());
    return 0;
}
