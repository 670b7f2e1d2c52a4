// Opens a call list of 20,000 members in the real delegation import screen offscreen and times
// what a delegate does with it: opening, typing a search, marking. With "--shot DIR" it also
// saves pictures of the import screen, its details sheet and the export screen.

#include "bench_store.h"
#include "bench_window.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/time_zone_lookup.h"
#include "core/widgets/navigator.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/phone_list_providers.h"
#include "domain/services/delegate_service.h"
#include "domain/services/delegation_export_service.h"
#include "presentation/phone_list/delegation_export_screen.h"
#include "presentation/phone_list/delegation_import_screen.h"
#include "presentation/phone_list/widgets/imported_member_model.h"
#include "presentation/phone_list/widgets/imported_member_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

using namespace velun;

namespace {

// Turns the event loop instead of blocking on the future, so that work queued to this thread,
// which the future may depend on, can still run. It suits futures returned by the screen; a future
// that never finishes keeps it here.
template <class T> void wait(QFuture<T> f)
{
    while (!f.isFinished())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // One more turn after the future is done, for events it posted on finishing.
    QApplication::processEvents();
}

// Returns milliseconds: 1,500,000 ns come back as 1.5. Work that `f` only starts is not counted,
// so callers wait for the result inside the lambda when they want the whole job.
template <class F> double timed(F f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Builds the same list on every call, since each value follows from the index alone.
QList<MemberData> members(int count)
{
    const char* const last[] = { "Müller", "Schmidt", "Schäfer", "Koch", "Özdemir", "Weiß", "Krüger", "Braun" };
    const char* const first[] = { "Anna", "Jörg", "Gülsen", "Max", "Sabine", "Uwe" };
    QList<MemberData> out;
    for (int i = 0; i < count; ++i) {
        MemberData m;
        m.memberId = QString::number(1000000 + i);
        // For i = 8 this gives "Müller8" and, as 8 / 8 = 1, the first name "Jörg". The number
        // suffix runs from 0 to 96.
        m.lastName = QString::fromUtf8(last[i % 8]) + QString::number(i % 97);
        m.firstName = QString::fromUtf8(first[(i / 8) % 6]);
        // Members 0, 3, 6 and so on keep the mobile field unset, so the export also meets entries
        // with a landline only.
        if (i % 3)
            m.mobilePrivate = QStringLiteral("0170 %1").arg(2000000 + i);
        m.phonePrivate = QStringLiteral("030 %1").arg(1000000 + i);
        m.street = QStringLiteral("Weg %1").arg(i % 200);
        m.postalCode = QStringLiteral("10115");
        m.city = QStringLiteral("Berlin");
        m.ogName = i % 5 ? QStringLiteral("OG Nord-Süd") : QStringLiteral("OG West");
        m.company1 = QStringLiteral("Werk %1").arg(i % 40);
        out << m;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZoneLookup(); // as the application's entry does
    QApplication app(argc, argv);
    AppTheme::apply(AppTheme::lightTheme());
    QString shotDir;
    // Stops one short of the end because the option needs a value; a trailing "--shot" is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == u"--shot")
            shotDir = QString::fromLocal8Bit(argv[i + 1]);
    }
    // Declared before the container, so it is destroyed after it and the folder is removed last.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("harnwick_manager.sqlite"));
    ProviderContainer container;
    bench::openStoreAt(container, path);

    DelegateData vada;
    vada.name = QStringLiteral("Vada Radozo");
    vada.color = 0xFF1E88E5LL;
    const QList<DelegationExportField> fields { DelegationExportField::name, DelegationExportField::mobile,
        DelegationExportField::landline, DelegationExportField::address, DelegationExportField::ogName,
        DelegationExportField::company };
    // Filled by the timed export below, then used as the input of both the plain read and the
    // screen's open.
    QByteArray file;
    const QList<MemberData> list = members(20000);
    std::printf("write call list (JSON, 20,000 members): %.1f ms\n",
        timed([&] { file = DelegationExportService().exportAsJson({}, vada, QStringLiteral("OG Mitte"), fields, list).result(); }));
    std::printf("  %lld bytes\n", qlonglong(file.size()));
    std::printf("read call list (worker): %.1f ms\n",
        timed([&] { DelegationExportService::readCallList(QStringLiteral("liste.json"), file); }));

    QWidget window;
    Navigator* nav = bench::showNavigatorWindow(window, new QWidget);

    auto* screen = new DelegationImportScreen(container);
    nav->push(screen);
    // Restoring is finished before the clock starts, so the next figure holds the opening of the
    // file alone.
    wait(screen->restored());
    std::printf("open in the screen (read on a worker, delegate made, list shown): %.1f ms\n",
        timed([&] { wait(screen->openFile(QStringLiteral("liste.json"), file)); }));
    double worst = 0;
    const QString typed = QStringLiteral("süd");
    for (int n = 1; n <= typed.size(); ++n) {
        // No event loop turn happens in here: the figure covers what `setText` does directly plus
        // a forced paint. `update()` would only schedule the paint and leave it out.
        const double ms = timed([&] {
            screen->searchField()->setText(typed.left(n));
            screen->listView()->viewport()->repaint();
        });
        worst = std::max(worst, ms);
        std::printf("keystroke \"%s\": %.2f ms (%d shown)\n", qPrintable(typed.left(n)), ms, screen->model()->rowCount());
    }
    // Ends the search before marks are timed.
    screen->searchField()->clear();
    std::printf("worst keystroke: %.2f ms\n", worst);
    double worstMark = 0;
    // The step of 997 spreads the marks from 0 to 18943, within the 20,000 entries, and even
    // rounds mark true, odd ones false.
    for (int i = 0; i < 20; ++i)
        worstMark = std::max(worstMark, timed([&] { screen->mark(i * 997, i % 2 == 0); }));
    std::printf("mark an entry (model, counts, save started), worst of 20: %.2f ms\n", worstMark);
    double worstModel = 0;
    // A different step reaches other indexes than the loop above; 0 is the only one they share,
    // and it was already marked true.
    for (int i = 0; i < 20; ++i)
        worstModel = std::max(worstModel, timed([&] { screen->model()->setMark(i * 991, true); }));
    std::printf("  of which the model alone, worst of 20: %.2f ms\n", worstModel);
    // The settings are not used. The wait lets a store read requested after the marks finish
    // before the PDF export is timed.
    wait(container.read(databaseProvider)->getSettings());

    std::printf("write call list (PDF, 20,000 members): %.1f ms\n", timed([&] {
        DelegationExportService().exportAsPdf({}, vada, QStringLiteral("OG Mitte"), fields, list).waitForFinished();
    }));

    if (!shotDir.isEmpty()) {
        QFile pdf(shotDir + QStringLiteral("/delegation_call_list.pdf"));
        // The picture run writes a short PDF of the first 31 members, not the full list.
        if (pdf.open(QIODevice::WriteOnly))
            pdf.write(DelegationExportService().exportAsPdf({}, vada, QStringLiteral("OG Mitte"), fields, list.mid(0, 31)).result());
        pdf.close();
        screen->mark(0, true);
        screen->mark(1, false);
        QApplication::processEvents();
        window.grab().save(shotDir + QStringLiteral("/delegation_import.png"));
        // The call returns while the sheet is open, so the sheet can be grabbed by itself and then
        // closed with `reject()`.
        ImportedMemberSheet* sheet = screen->showDetails(1);
        QApplication::processEvents();
        sheet->grab().save(shotDir + QStringLiteral("/delegation_import_sheet.png"));
        sheet->reject();
        QApplication::processEvents();
        DelegateService delegates(container.read(databaseProvider));
        wait(delegates.createDelegate(QStringLiteral("Bernd"), QStringLiteral("og"), 0xFFFB8C00LL, QStringLiteral("Nachmittags")));
        // The delegate was written through a separate service object, so the provider is refreshed
        // before the export screen is built on it.
        container.refresh(delegatesProvider);
        auto* exportScreen = new DelegationExportScreen(container);
        nav->push(exportScreen);
        // The loading state ends through events, so they must be processed here; the checkbox is
        // clicked only after that.
        while (exportScreen->stateName() == u"loading")
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        exportScreen->allCheckBox()->click();
        QApplication::processEvents();
        window.grab().save(shotDir + QStringLiteral("/delegation_export.png"));
    }
    return 0;
}
