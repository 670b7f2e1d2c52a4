/*
 * Runs a workbook import as a chain of asynchronous steps: open the workbook, check its columns,
 * ask about roles, import, settle conflicts. Each step starts from the completion callback of the
 * one before. One shared Flow, held by those callbacks, carries the request, the workbook and the
 * user's choices along and lives until the last callback lets go of it. A step that fails reports
 * to onError; the other ends of the chain call onEnd.
 */
#include "presentation/import/workbook_import_flow.h"

#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/snack_bar_utils.h"
#include "domain/providers/import_notifier.h"
#include "presentation/import/column_resolution_dialog.h"
#include "presentation/import/import_screen_support.h"
#include "presentation/import/sbv_conflict_resolver.h"

#include <QWidget>

#include <memory>

namespace velun {

namespace {

// The screen and the container are not owned, so the container must outlive the run. mapping and
// importRoles are filled on the way and read by importNow.
struct Flow {
    QWidget* screen;
    ProviderContainer& container;
    WorkbookImportRequest request;
    std::function<void()> onEnd;
    std::function<void(std::exception_ptr)> onError;
    ColumnMapping mapping;
    bool importRoles = false;
    OpenedWorkbook workbook; // opened once, at the start
};

using FlowPtr = std::shared_ptr<Flow>;

void importNow(const FlowPtr& flow)
{
    const WorkbookImportRequest& r = flow->request;
    ImportNotifier& notifier = flow->container.notifier(importNotifierProvider);
    whenDoneOrFailed(
        notifier.importXlsxWithMapping(flow->workbook, r.fileName, r.ogName, r.date, r.dataMode, flow->importRoles,
                                       flow->mapping),
        flow->screen,
        [flow] {
            // The outcome is read from the import state, as the callback gets no result. A status
            // other than Success also ends through onEnd; conflicts are asked about only after a
            // success and on a mounted screen.
            const ImportState state = flow->container.read(importNotifierProvider);
            if (state.status != ImportStatus::Success || state.sbvConflicts.isEmpty()
                || !import_screen::isMounted(flow->screen)) {
                flow->onEnd();
                return;
            }
            whenDoneOrFailed(
                resolveSbvConflicts(flow->screen, flow->container, state.sbvConflicts, flow->request.dataMode),
                flow->screen, [flow] { flow->onEnd(); }, flow->onError);
        },
        flow->onError);
}

void askForRoles(const FlowPtr& flow)
{
    // Without role sheets there is nothing to ask, and importRoles keeps its false.
    if (!ImportNotifier::hasRoleSheets(*flow->workbook)) {
        importNow(flow);
        return;
    }
    if (!import_screen::isMounted(flow->screen)) {
        flow->onEnd();
        return;
    }
    const WorkbookImportRequest& r = flow->request;
    whenDoneOrFailed(
        ConfirmDialog::ask(flow->screen, r.rolesTitle, r.rolesText, QStringLiteral("Nur Mitglieder"), r.rolesYes),
        flow->screen,
        [flow](bool yes) {
            // A "no" does not cancel: the import runs without the roles.
            flow->importRoles = yes;
            importNow(flow);
        },
        flow->onError);
}

void checkColumns(const FlowPtr& flow)
{
    ImportNotifier& notifier = flow->container.notifier(importNotifierProvider);
    whenDoneOrFailed(
        notifier.checkXlsxColumns(flow->workbook, flow->request.dataMode), flow->screen,
        [flow](const auto& checked) {
            const ColumnMatchResult& result = checked.first;
            // Tested before the missing columns, as the resolution dialog could offer no header
            // here. onEnd must leave the screen usable, since the message is shown on it
            // afterwards.
            if (!import_screen::hasHeaderText(result.fileHeaders)) {
                flow->onEnd();
                SnackBarUtils::showErrorSnackBar(flow->screen, flow->request.noHeadersMessage);
                return;
            }
            // With nothing missing, the mapping that came with the check is used as it is and the
            // dialog is skipped.
            if (result.missing.isEmpty()) {
                flow->mapping = checked.second;
                askForRoles(flow);
                return;
            }
            if (!import_screen::isMounted(flow->screen)) {
                flow->onEnd();
                return;
            }
            // The labels are dereferenced here, so a request must set them.
            whenDoneOrFailed(
                ColumnResolutionDialog::resolve(flow->screen, result, *flow->request.labels), flow->screen,
                [flow](const std::optional<ColumnMapping>& resolved) {
                    if (!resolved) {
                        flow->onEnd();
                        return;
                    }
                    flow->mapping = *resolved;
                    askForRoles(flow);
                },
                flow->onError);
        },
        flow->onError);
}

} // namespace

void runWorkbookImport(QWidget* screen, ProviderContainer& container, WorkbookImportRequest request,
                       std::function<void()> onEnd, std::function<void(std::exception_ptr)> onError)
{
    // The values follow the order of Flow's members, so a new member needs its place here as well.
    // The request is moved from: below, only flow->request holds the data.
    auto flow = std::make_shared<Flow>(
        Flow{screen, container, std::move(request), std::move(onEnd), std::move(onError), {}, false, {}});
    ImportNotifier& notifier = container.notifier(importNotifierProvider);
    whenDoneOrFailed(
        notifier.openWorkbook(flow->request.bytes, flow->request.password), screen,
        [flow](const OpenedWorkbook& workbook) {
            flow->workbook = workbook;
            flow->request.bytes.clear(); // the opened workbook is all the flow needs from here
            flow->request.password.reset();
            checkColumns(flow);
        },
        flow->onError);
}

} // namespace velun
