/*
 * Gives the application one place for its exports: most calls are passed straight to the exporter
 * that builds the bytes, while the role sheets for the member workbook are collected here. Saving
 * is a separate step on finished bytes. A PDF goes directly to FileShareUtils; a workbook first
 * passes through the password prompt and, if a password is given, through encryption. The prompt
 * is shared by the whole process and must be registered with setPasswordPrompt beforehand,
 * otherwise saving a workbook ends with false and writes nothing.
 */
#include "domain/services/export/export_service.h"

#include "core/errors/app_exception.h"
#include "core/utils/file_share_utils.h"
#include "core/utils/future_utils.h"
#include "core/utils/off_thread.h"
#include "domain/services/auditor_service.h"
#include "domain/services/board_service.h"
#include "domain/services/strike_leader_service.h"
#include "domain/services/export/jubilee_exporter.h"
#include "formats/office_crypto/office_crypto.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>

#include <memory>

namespace velun {

namespace {

// One prompt serves all instances of the service. It is created empty on first use, and
// saveExcelFile tests for that.
ExportService::PasswordPrompt& passwordPrompt()
{
    static ExportService::PasswordPrompt prompt;
    return prompt;
}

// Local date and time with milliseconds and no zone, as the member import reads it back.
QString isoText(const QDateTime& dt)
{
    // The text names no zone, so the conversion has to come first: 23:30 UTC on 1 March is written
    // as 00:30 on 2 March on a computer set to German time.
    return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// A finished, empty result for a list that is not wanted. For the strike leaders it also lets the
// joining step start without a read.
template <class T>
QFuture<QList<T>> noRows()
{
    return QtFuture::makeReadyFuture(QList<T>());
}

} // namespace

// Members are initialised in the order of their declaration, not of this list. `services_` must
// therefore be declared before the exporters, which read from it after the argument has been moved
// away.
ExportService::ExportService(ExportServices services)
    : services_(std::move(services))
    , board_(std::make_shared<BoardExporter>(services_.boards, services_.history))
    , committee_(std::make_shared<CommitteeExporter>(services_.auditors, services_.strikeLeaders))
    , jubilees_(services_.jubilees ? std::make_shared<JubileeExporter>(services_.jubilees) : nullptr)
{
}

namespace {

// A service made without the jubilee service (tests of the save operations) has no such list.
QFuture<QByteArray> unavailable()
{
    // The error travels inside the future, so a caller meets it when taking the result, as with a
    // failure during the export itself.
    return QtFuture::makeExceptionalFuture<QByteArray>(
        std::make_exception_ptr(ExportException(QStringLiteral("Dieser Export ist nicht verfügbar."))));
}

} // namespace

QFuture<QByteArray> ExportService::exportJubileesToPdf(int year) const
{
    return jubilees_ ? jubilees_->exportJubileesToPdf(year) : unavailable();
}

QFuture<QByteArray> ExportService::exportJubileesToExcel(int year) const
{
    return jubilees_ ? jubilees_->exportJubileesToExcel(year) : unavailable();
}

QFuture<QByteArray> ExportService::exportFormblatt21Pdf(const QString& ortsgruppe, const QString& bezirk, QDate from,
                                                        QDate to) const
{
    return jubilees_ ? jubilees_->exportFormblatt21Pdf(ortsgruppe, bezirk, from, to) : unavailable();
}

QFuture<QByteArray> ExportService::exportBoardToPdf(const BoardExporter::ListOptions& options) const
{
    return board_->exportBoardToPdf(options);
}

QFuture<QByteArray> ExportService::exportBoardToExcel(const BoardExporter::ListOptions& options) const
{
    return board_->exportBoardToExcel(options);
}

QFuture<QByteArray> ExportService::exportBoardFormblattPdf(const BoardExporter::FormblattArgs& args) const
{
    return board_->exportBoardFormblattPdf(args);
}

QFuture<QByteArray> ExportService::exportAuditorsToPdf() const
{
    return committee_->exportAuditorsToPdf();
}

QFuture<QByteArray> ExportService::exportAuditorsToExcel() const
{
    return committee_->exportAuditorsToExcel();
}

QFuture<QByteArray> ExportService::exportStrikeLeadersToPdf() const
{
    return committee_->exportStrikeLeadersToPdf();
}

QFuture<QByteArray> ExportService::exportStrikeLeadersToExcel() const
{
    return committee_->exportStrikeLeadersToExcel();
}

QFuture<QByteArray> ExportService::exportEhrenamtPdf(const QString& artDesEhrenamts, const EhrenamtDocumentData& record,
    const QString& firstName, const QString& lastName, const QString& ogName, const std::optional<QDate>& reisekostenDate,
    const std::optional<QString>& signatureBase64, const std::optional<QDate>& checkedDate,
    const std::optional<QString>& checkedSignatureBase64, bool editable) const
{
    return EhrenamtExporter::exportEhrenamtPdf(artDesEhrenamts, record, firstName, lastName, ogName, reisekostenDate,
        signatureBase64, checkedDate, checkedSignatureBase64, editable);
}

QFuture<QByteArray> ExportService::exportMembersToPdf(const QList<MemberData>& members, const QStringList& keys,
                                                      const FieldLabels& labels) const
{
    return memberExporter_.exportMembersToPdf(members, keys, labels);
}

// Returns the bytes directly: the work is done on the caller's thread, unlike the exports that
// return a future.
QByteArray ExportService::exportMembersToExcel(const QList<MemberData>& members, const QStringList& keys,
                                               const ColumnMapping& titles) const
{
    return memberExporter_.exportMembersToExcel(members, keys, titles);
}

// Gives the sheets in the fixed order board, auditors, strike leaders. A role that was not
// requested or has no service gets no sheet; a requested one without holders gets a sheet without
// rows. In mode "lf" all three flags together still give one sheet, "Fraktionsmitglieder".
QFuture<QList<RoleExportSheet>> ExportService::collectRoleSheets(const QString& dataMode, bool auditors, bool board,
                                                                 bool strikeLeaders) const
{
    // Any mode other than "lf" is treated as og; auditors and strike leaders exist only there.
    const bool og = dataMode != QStringLiteral("lf");
    const bool withBoard = board && services_.boards;
    const bool withAuditors = og && auditors && services_.auditors;
    const bool withStrikeLeaders = og && strikeLeaders && services_.strikeLeaders;
    // All three reads are queued at once; the worker runs them in order, so when the last is
    // done the others are too. The joining step runs on the pool, never on the worker.
    const QFuture<QList<BoardMemberWithDetails>> boardRows =
        withBoard ? services_.boards->getActiveBoardMembersWithDetails(dataMode) : noRows<BoardMemberWithDetails>();
    const QFuture<QList<AuditorWithDetails>> auditorRows =
        withAuditors ? services_.auditors->getActiveAuditorsWithDetails() : noRows<AuditorWithDetails>();
    QFuture<QList<StrikeLeaderWithDetails>> strikeLeaderRows =
        withStrikeLeaders ? services_.strikeLeaders->getActiveStrikeLeaders() : noRows<StrikeLeaderWithDetails>();
    // The lambda copies the flags and futures and uses no member of the service, so it does not
    // need the service to live on. Copies of a QFuture share one result.
    return thenOffThread(strikeLeaderRows,
        [=](const QList<StrikeLeaderWithDetails>& leaders) {
            QList<RoleExportSheet> sheets;
            if (withBoard) {
                // The values appended below must follow the order of these columns. Each row also
                // carries the member number, so it can be identified without a member record.
                RoleExportSheet s{og ? QStringLiteral("Vorstand") : QStringLiteral("Fraktionsmitglieder"),
                                  {QStringLiteral("#Position"), QStringLiteral("#ImAmtSeit"), QStringLiteral("#Sort")},
                                  {}};
                // When no strike leaders are read, this step can start before the board is ready;
                // result() then waits on the pool thread. It also rethrows an error from the read,
                // which ends the whole collection.
                for (const BoardMemberWithDetails& b : boardRows.result())
                    s.rows.append({b.member, b.boardMember.memberId,
                                   {b.boardMember.position, isoText(b.boardMember.startDate),
                                    QString::number(b.boardMember.sortOrder)}});
                sheets.append(s);
            }
            if (withAuditors) {
                RoleExportSheet s{QStringLiteral("Kassenpruefer"),
                                  {QStringLiteral("#GewaehltAm"), QStringLiteral("#Sort")}, {}};
                for (const AuditorWithDetails& a : auditorRows.result())
                    s.rows.append({a.member, a.auditor.memberId,
                                   {isoText(a.auditor.electedDate), QString::number(a.auditor.sortOrder)}});
                sheets.append(s);
            }
            if (withStrikeLeaders) {
                RoleExportSheet s{QStringLiteral("Streikleiter"), {QStringLiteral("#Notiz"), QStringLiteral("#Sort")}, {}};
                for (const StrikeLeaderWithDetails& l : leaders)
                    s.rows.append({l.member, l.strikeLeader.memberId,
                                   {l.strikeLeader.notes.value_or(QString()),
                                    QString::number(l.strikeLeader.sortOrder)}});
                sheets.append(s);
            }
            return sheets;
        });
}

QFuture<QByteArray> ExportService::exportMembersToExcelWithRoles(const QList<MemberData>& members,
                                                                 const QStringList& keys, const ColumnMapping& titles,
                                                                 const QString& dataMode, bool auditors, bool board,
                                                                 bool strikeLeaders) const
{
    // A copy for the lambda, which may run after this service is gone.
    const MemberListExporter exporter = memberExporter_;
    return thenOffThread(collectRoleSheets(dataMode, auditors, board, strikeLeaders),
        [exporter, members, keys, titles](const QList<RoleExportSheet>& sheets) {
            return exporter.exportMembersToExcelWithRoles(members, keys, titles, sheets);
        });
}

void ExportService::setPasswordPrompt(PasswordPrompt prompt)
{
    passwordPrompt() = std::move(prompt);
}

QFuture<bool> ExportService::savePdfFile(QObject* context, const QByteArray& bytes, const QString& fileName) const
{
    return FileShareUtils::saveOrShare(context, bytes, fileName);
}

QFuture<bool> ExportService::saveExcelFile(QObject* context, const QByteArray& bytes, const QString& fileName) const
{
    const PasswordPrompt prompt = passwordPrompt();
    // Without a prompt or a screen to show it on, nothing is saved, not even unencrypted, and the
    // caller gets false at once.
    if (!prompt || !context)
        return QtFuture::makeReadyFuture(false);

    // QPromise can only be moved, yet several continuations need it, so they share it. Each path
    // below has to finish it once, with a result or an exception; otherwise the caller never gets
    // an answer.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> result = promise->future();
    const QPointer<QObject> screen(context);
    // The result must be added before finish(), since a finished promise accepts no more.
    const auto finish = [promise](bool written) {
        promise->addResult(written);
        promise->finish();
    };
    const auto save = [screen, fileName, promise, finish](const QByteArray& file) {
        // The pointer turns null when the screen is destroyed, which can happen while the prompt
        // is open or the encryption is running.
        if (!screen) {
            finish(false);
            return;
        }
        // Taking the QFuture instead of a bool makes this run after a failure too. With a bool it
        // would be skipped and the error would not reach `promise`.
        FileShareUtils::saveOrShare(screen, file, fileName).then(qApp, [promise, finish](QFuture<bool> saved) {
            try {
                finish(saved.result());
            } catch (...) {
                promise->setException(std::current_exception());
                promise->finish();
            }
        });
    };
    // The continuations run on the application's thread; the screen is checked, not used as
    // context, so a closed screen still finishes the future (with false).
    prompt(context).then(qApp, [=](std::optional<QString> password) {
        // The prompt has three answers: no value means cancelled and gives false, an empty
        // password saves the file as it is, and anything else encrypts it first.
        if (!password) {
            finish(false);
            return;
        }
        if (password->isEmpty()) {
            save(bytes);
            return;
        }
        // Encryption works on its own copies away from the application's thread; the result comes
        // back to that thread before save touches the screen.
        onUiThread(runOffThread([bytes, pw = *password] { return office_crypto::encryptOfficeFile(bytes, pw); }))
            .then(qApp, [save, promise](QFuture<QByteArray> done) {
                // If encryption fails, result() throws before save is called: the error goes to
                // the caller and no unencrypted file is written in its place.
                try {
                    save(done.result());
                } catch (...) {
                    promise->setException(std::current_exception());
                    promise->finish();
                }
            });
    });
    // Returned while the prompt is still open; the caller learns the outcome through the future.
    return result;
}

} // namespace velun
