#include "domain/services/export/export_service.h"

#include "core/errors/app_exception.h"
#include "core/utils/file_share_utils.h"
#include "domain/services/export/jubilee_exporter.h"
#include "formats/office_crypto/office_crypto.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace velun {

namespace {

ExportService::PasswordPrompt& passwordPrompt()
{
    static ExportService::PasswordPrompt prompt;
    return prompt;
}

} // namespace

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
    if (!prompt || !context)
        return QtFuture::makeReadyFuture(false);

    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> result = promise->future();
    const QPointer<QObject> screen(context);
    const auto finish = [promise](bool written) {
        promise->addResult(written);
        promise->finish();
    };
    const auto save = [screen, fileName, finish](const QByteArray& file) {
        if (!screen) {
            finish(false);
            return;
        }
        FileShareUtils::saveOrShare(screen, file, fileName).then(qApp, [finish](bool written) { finish(written); });
    };
    // The continuations run on the application's thread; the screen is checked, not used as
    // context, so a closed screen still finishes the future (with false).
    prompt(context).then(qApp, [=](std::optional<QString> password) {
        if (!password) {
            finish(false);
            return;
        }
        if (password->isEmpty()) {
            save(bytes);
            return;
        }
        // The worker hands its error back as a value: QtConcurrent would wrap it in
        // QUnhandledException and the caller could not tell an ExportException any more.
        struct Encrypted {
            QByteArray bytes;
            std::exception_ptr error;
        };
        QtConcurrent::run([bytes, pw = *password] {
            try {
                return Encrypted{office_crypto::encryptOfficeFile(bytes, pw), nullptr};
            } catch (...) {
                return Encrypted{{}, std::current_exception()};
            }
        }).then(qApp, [save, promise](const Encrypted& result) {
            if (result.error) {
                promise->setException(result.error);
                promise->finish();
                return;
            }
            save(result.bytes);
        });
    });
    return result;
}

} // namespace velun
