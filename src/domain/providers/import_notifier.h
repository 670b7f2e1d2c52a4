#pragma once

#include "core/state/providers.h"
#include "domain/models/column_match_result.h"
#include "domain/models/import_result.h"
#include "domain/models/ordered_text_map.h"
#include "domain/providers/import_refresh.h"
#include "domain/providers/import_state.h"
#include "domain/services/xlsx_import_service.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velun {

using ColumnCheck = std::pair<ColumnMatchResult, ColumnMapping>;

// The one import state of all import screens. Runs the column checks and the imports,
// publishes progress and outcome, and refreshes the cells an import changes. Lives for the
// whole run; only reset() brings it back to idle.
class ImportNotifier : public StateNotifier<ImportState> {
public:
    explicit ImportNotifier(ProviderContainer& container);
    ~ImportNotifier() override;

    // Reads the file's header row, stores it as the last seen headers and compares it with
    // the stored mapping. Leaves the state alone; failures ("CSV-Datei ist leer") reach the
    // caller through the future.
    QFuture<ColumnCheck> checkStammdatenColumns(const QByteArray& bytes);
    QFuture<ColumnCheck> checkBewegungenColumns(const QByteArray& bytes);
    // The workbook's header row against the stored mapping of the mode ("lf": the WB
    // mapping); a missing or wrong password fails the future with its message.
    QFuture<ColumnCheck> checkXlsxColumns(
        const QByteArray& bytes, const QString& dataMode, const std::optional<QString>& password);
    // Whether the workbook has role sheets; false on any failure.
    QFuture<bool> hasRoleSheets(const QByteArray& bytes, const std::optional<QString>& password);

    // A workbook flow opens its file once and hands the opened workbook on to the check, the
    // role-sheet question and the import. The opening fails with its message.
    QFuture<OpenedWorkbook> openWorkbook(const QByteArray& bytes, const std::optional<QString>& password);
    QFuture<ColumnCheck> checkXlsxColumns(const OpenedWorkbook& workbook, const QString& dataMode);
    static bool hasRoleSheets(const XlsxWorkbook& workbook);
    QFuture<void> importXlsxWithMapping(const OpenedWorkbook& workbook, const QString& fileName,
        const QString& ogName, const QDateTime& date, const QString& dataMode, bool importRoles,
        const ColumnMapping& mapping);

    // Master data always goes into the mode "og". Success writes the import mode "csv",
    // then refreshes; the future fails when that write fails (the success state stays).
    QFuture<void> importStammdatenWithMapping(const QByteArray& bytes, const QString& fileName, const QDateTime& date,
        const QString& ogName, const ColumnMapping& mapping);
    QFuture<void> importBewegungenWithMapping(
        const QByteArray& bytes, const QString& fileName, const ColumnMapping& mapping);
    // The workbook service writes its settings itself; success refreshes the member cells,
    // in the mode "og" also auditors and strike leaders, then the movement cells.
    QFuture<void> importXlsxWithMapping(const QByteArray& bytes, const QString& fileName, const QString& ogName,
        const QDateTime& date, const QString& dataMode, bool importRoles, const ColumnMapping& mapping,
        const std::optional<QString>& password);

    void reset();

    // The common course of every import, also for the workbook import: state "importing"
    // with `progress`, then success or error from the result; after a success first
    // `afterSuccess` (a settings write, or nothing), then the refresh list.
    QFuture<void> runImport(const QString& progress, std::function<QFuture<ImportResult>()> start,
        std::function<QFuture<void>()> afterSuccess, ImportRefresh::List refresh, bool keepsGroupName);

private:
    ProviderContainer& container_;
    // Drops pending continuations when the notifier goes first.
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};

std::unique_ptr<ImportNotifier> createImportNotifier(Ref& ref);

inline const NotifierProvider<ImportNotifier> importNotifierProvider { "importNotifierProvider",
    &createImportNotifier };

} // namespace velun
