/*
 * Runs the column checks and imports of the import screens and publishes the progress of the
 * imports. A check fetches the stored mapping, reads the file's headers, stores them and returns
 * the comparison together with the mapping, which the caller can hand to the matching import.
 * Every import goes through runImport and differs in its start step, an optional follow-up write,
 * the refresh list and whether the group name is kept. Continuations that touch the notifier run
 * on the UI thread and are bound to its context object, so they are dropped once it is gone.
 */
#include "domain/providers/import_notifier.h"

#include "core/utils/future_utils.h"
#include "data/database/app_database.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/import_service_providers.h"
#include "domain/providers/xlsx_import_service_provider.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/csv_import_service.h"
#include "domain/services/xlsx_import_service.h"

namespace velun {

namespace {

// Reads the stored mapping of the kind, reads the file's headers (a member file's encoding
// and separator are found by the names the mapping expects), remembers them, compares the two.
QFuture<ColumnCheck> checkHeaders(ProviderContainer& container, QObject* context,
    std::function<QStringList(const ColumnMapping&)> headersOf, ColumnMappingService::Kind kind)
{
    const std::shared_ptr<ColumnMappingService> mappings = container.read(columnMappingServiceProvider);
    // The mapping must come first, because headersOf may need it to read the file. The
    // continuation returns a future itself, hence the unwrap at the end.
    return onUiThread(mappings->getMapping(kind))
        .then(uiContext(),
            whileAlive(context,
                [mappings, headersOf = std::move(headersOf), kind](const ColumnMapping& mapping) {
                    QStringList headers;
                    // A file that cannot be read becomes a failed future, and the headers stored
                    // from an earlier file stay as they are.
                    try {
                        headers = headersOf(mapping);
                    } catch (...) {
                        return QtFuture::makeExceptionalFuture<ColumnCheck>(std::current_exception());
                    }
                    // The headers are remembered before the user decides anything.
                    return onUiThread(mappings->saveLastHeaders(kind, headers)).then([mapping, headers] {
                        // Reached only when the headers were saved; a failed write fails the whole
                        // check.
                        return ColumnCheck { ColumnMappingService::checkMapping(mapping, headers), mapping };
                    });
                }))
        .unwrap();
}

QFuture<ColumnCheck> checkHeaders(
    ProviderContainer& container, QObject* context, const QStringList& headers, ColumnMappingService::Kind kind)
{
    // The headers are already known here, so the function ignores the mapping it is given.
    return checkHeaders(container, context, [headers](const ColumnMapping&) { return headers; }, kind);
}

QFuture<ColumnCheck> checkCsvColumns(
    ProviderContainer& container, QObject* context, const QByteArray& bytes, ColumnMappingService::Kind kind)
{
    // Both CSV kinds use this one header reader; the kind only decides which stored mapping it
    // receives and under which kind the headers are saved.
    return checkHeaders(
        container, context,
        [bytes](const ColumnMapping& mapping) { return CsvImportService::extractStammdatenHeaders(bytes, mapping); },
        kind);
}

ImportResult asImportResult(const XlsxImportResult& r)
{
    // A failed result passes on the message alone; group name, count and conflicts stay empty.
    if (!r.success)
        return ImportResult { false, std::nullopt, 0, r.errorMessage, {}, {} };
    ImportResult result = ImportResult::ok(r.ogName.value_or(QString()), r.memberCount, r.sbvConflicts);
    result.notes = r.notes;
    return result;
}

} // namespace

// Keeps a reference to the container, which must therefore outlive the notifier.
ImportNotifier::ImportNotifier(ProviderContainer& container)
    : StateNotifier<ImportState>(ImportState::idle())
    , container_(container)
{
}

ImportNotifier::~ImportNotifier() = default;

QFuture<ColumnCheck> ImportNotifier::checkStammdatenColumns(const QByteArray& bytes)
{
    return checkCsvColumns(container_, context_.get(), bytes, ColumnMappingService::Kind::Stammdaten);
}

QFuture<ColumnCheck> ImportNotifier::checkBewegungenColumns(const QByteArray& bytes)
{
    return checkCsvColumns(container_, context_.get(), bytes, ColumnMappingService::Kind::Bewegungen);
}

QFuture<ColumnCheck> ImportNotifier::checkXlsxColumns(
    const QByteArray& bytes, const QString& dataMode, const std::optional<QString>& password)
{
    // The continuation captures these two instead of `this`; whileAlive keeps it from running once
    // the context is destroyed.
    ProviderContainer& container = container_;
    QObject* context = context_.get();
    // Only "lf" selects the Lf mapping; "og" and any other text fall to Xlsx.
    const auto kind = dataMode == u"lf" ? ColumnMappingService::Kind::Lf : ColumnMappingService::Kind::Xlsx;
    return onUiThread(container_.read(xlsxImportServiceProvider)->extractHeaders(bytes, password))
        .then(uiContext(),
            whileAlive(context,
                [&container, context, kind](
                    const QStringList& headers) { return checkHeaders(container, context, headers, kind); }))
        .unwrap();
}

QFuture<bool> ImportNotifier::hasRoleSheets(const QByteArray& bytes, const std::optional<QString>& password)
{
    return container_.read(xlsxImportServiceProvider)->hasRoleSheets(bytes, password);
}

QFuture<OpenedWorkbook> ImportNotifier::openWorkbook(const QByteArray& bytes, const std::optional<QString>& password)
{
    return XlsxImportService::open(bytes, password);
}

QFuture<ColumnCheck> ImportNotifier::checkXlsxColumns(const OpenedWorkbook& workbook, const QString& dataMode)
{
    const auto kind = dataMode == u"lf" ? ColumnMappingService::Kind::Lf : ColumnMappingService::Kind::Xlsx;
    QStringList headers;
    // The headers of an open workbook are read at once, not in a future, so an exception is turned
    // into a failed future by hand. Callers then handle errors the same way as with the overload
    // that takes bytes.
    try {
        headers = XlsxImportService::extractHeaders(*workbook);
    } catch (...) {
        return QtFuture::makeExceptionalFuture<ColumnCheck>(std::current_exception());
    }
    return checkHeaders(container_, context_.get(), headers, kind);
}

bool ImportNotifier::hasRoleSheets(const XlsxWorkbook& workbook)
{
    return XlsxImportService::hasRoleSheets(workbook);
}

QFuture<void> ImportNotifier::importXlsxWithMapping(const OpenedWorkbook& workbook, const QString& fileName,
    const QString& ogName, const QDateTime& date, const QString& dataMode, bool importRoles,
    const ColumnMapping& mapping)
{
    ProviderContainer& container = container_;
    const bool lf = dataMode == u"lf";
    // The empty braces stand for no follow-up write; runImport tests that function before calling
    // it.
    return runImport(
        lf ? QStringLiteral("Importiere Wahlbetrieb-Daten...") : QStringLiteral("Importiere XLSX-Daten..."),
        [&container, workbook, fileName, ogName, date, dataMode, importRoles, mapping] {
            return onUiThread(container.read(xlsxImportServiceProvider)
                                  ->importXlsxWithMapping(workbook, fileName, ogName, date, dataMode, importRoles, mapping))
                .then([](const XlsxImportResult& r) { return asImportResult(r); });
        },
        {}, lf ? ImportRefresh::List::LfWorkbookImport : ImportRefresh::List::OgWorkbookImport, true);
}

QFuture<void> ImportNotifier::importStammdatenWithMapping(const QByteArray& bytes, const QString& fileName,
    const QDateTime& date, const QString& ogName, const ColumnMapping& mapping)
{
    ProviderContainer& container = container_;
    return runImport(
        QStringLiteral("Importiere Stammdaten..."),
        [&container, bytes, fileName, date, ogName, mapping] {
            return container.read(csvImportServiceProvider)
                ->importStammdatenWithMapping(bytes, fileName, QStringLiteral("og"), date, ogName, mapping);
        },
        [&container] {
            // Called by runImport only after a successful import, so a failed one leaves the
            // stored import mode unchanged.
            SettingsCompanion mode;
            mode.importMode = QStringLiteral("csv");
            return container.read(databaseProvider)->updateSettings(mode);
        },
        ImportRefresh::List::MemberImport, true);
}

QFuture<void> ImportNotifier::importBewegungenWithMapping(
    const QByteArray& bytes, const QString& fileName, const ColumnMapping& mapping)
{
    ProviderContainer& container = container_;
    // With keepsGroupName false, the success state has neither a group name nor conflicts, even if
    // the result carries them.
    return runImport(
        QStringLiteral("Importiere Bewegungen..."),
        [&container, bytes, fileName, mapping] {
            return container.read(csvImportServiceProvider)->importBewegungenWithMapping(bytes, fileName, mapping);
        },
        {}, ImportRefresh::List::MovementImport, false);
}

QFuture<void> ImportNotifier::importXlsxWithMapping(const QByteArray& bytes, const QString& fileName,
    const QString& ogName, const QDateTime& date, const QString& dataMode, bool importRoles,
    const ColumnMapping& mapping, const std::optional<QString>& password)
{
    ProviderContainer& container = container_;
    const bool lf = dataMode == u"lf";
    return runImport(
        lf ? QStringLiteral("Importiere Wahlbetrieb-Daten...") : QStringLiteral("Importiere XLSX-Daten..."),
        [&container, bytes, fileName, ogName, date, dataMode, importRoles, mapping, password] {
            return onUiThread(container.read(xlsxImportServiceProvider)
                                  ->importXlsxWithMapping(bytes, fileName, ogName, date, dataMode, importRoles, mapping, password))
                .then([](const XlsxImportResult& r) { return asImportResult(r); });
        },
        {}, lf ? ImportRefresh::List::LfWorkbookImport : ImportRefresh::List::OgWorkbookImport, true);
}

void ImportNotifier::reset()
{
    // Changes the state only: an import still running is not stopped, and its outcome replaces
    // idle when it arrives.
    setState(ImportState::idle());
}

QFuture<void> ImportNotifier::runImport(const QString& progress, std::function<QFuture<ImportResult>()> start,
    std::function<QFuture<void>()> afterSuccess, ImportRefresh::List refresh, bool keepsGroupName)
{
    // Set before start() is called, so progress shows from the outset and the values of an earlier
    // import are cleared.
    setState({ ImportStatus::Importing, progress, std::nullopt, 0, {}, {} });
    QObject* context = context_.get();
    // An exception from the import is first turned into an error result, so one continuation
    // handles both kinds of failure. A failed import therefore ends in the Error state while the
    // returned future still succeeds; callers must look at the state. onFailed has to stand before
    // then(): placed after it, it would also catch a failed follow-up write, which is meant to
    // reach the caller.
    return onUiThread(start())
        .onFailed(uiContext(),
            whileAlive(context,
                [](const std::exception& e) {
                    return ImportResult::error(QStringLiteral("Fehler beim Importieren: ") + errorText(e));
                }))
        .then(uiContext(),
            whileAlive(context,
                [this, context, afterSuccess, refresh, keepsGroupName](const ImportResult& r) -> QFuture<void> {
                    if (!r.success) {
                        setState({ ImportStatus::Error, r.errorMessage.value_or(QStringLiteral("Unbekannter Fehler")),
                            std::nullopt, 0, {}, {} });
                        return QtFuture::makeReadyFuture();
                    }
                    // Published first: the screens show success while the cells recompute.
                    setState({ ImportStatus::Success, QStringLiteral("Import erfolgreich!"),
                        keepsGroupName ? r.ogName : std::nullopt, r.recordCount,
                        keepsGroupName ? r.sbvConflicts : SbvConflicts {}, r.notes });
                    // An empty function gives a future that is already done, so both cases
                    // continue along the same path.
                    QFuture<void> write = afterSuccess ? afterSuccess() : QtFuture::makeReadyFuture();
                    // The members are in whether or not the follow-up write went through: the cells
                    // are refreshed either way, and a failed write still fails the returned future.
                    return onUiThread(write).then(uiContext(), whileAlive(context, [this, refresh](QFuture<void> done) {
                        // Taking the future instead of its value lets this continuation run after
                        // a failed write too. The refresh has to come before waitForFinished(),
                        // which does not block on a finished future but rethrows its stored
                        // exception.
                        ImportRefresh::refresh(container_, refresh);
                        done.waitForFinished();
                    }));
                }))
        .unwrap();
}

std::unique_ptr<ImportNotifier> createImportNotifier(Ref& ref)
{
    // The notifier gets the container instead of watched services, so it reads them at the moment
    // of use and is not rebuilt when one of them changes.
    return std::make_unique<ImportNotifier>(ref.container());
}

} // namespace velun
