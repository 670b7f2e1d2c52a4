#pragma once

#include "core/errors/app_exception.h"
#include "data/database/tables/delegates_table.h"
#include "data/database/tables/members_table.h"
#include "domain/models/delegation_export_field.h"
#include "domain/models/imported_member.h"
#include "domain/services/phone_list_service.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace velun {

// A file that is no call list at all: the import screen shows the message as a warning and
// changes nothing. Other reading failures are ImportExceptions with their own message.
class DelegationFileRefused : public ImportException {
public:
    using ImportException::ImportException;
};

// The files of the delegation exchange: the call lists handed to a delegate (JSON, PDF,
// XLSX), the result file that comes back, the saved state of the import screen, their names,
// and the reading of a call list. Keeps no state; the PDF fonts are loaded once per run.
class DelegationExportService {
public:
    using Json = nlohmann::ordered_json;

    // `now` stands in for the clock (tests); empty means the current local time.
    explicit DelegationExportService(std::function<QDateTime()> now = {});

    // The writers work off the calling thread and hand back the finished file.
    QFuture<QByteArray> exportAsJson(const PhoneCallRecordsByMember& callRecords, const DelegateData& delegate,
        const QString& exportedBy, const QList<DelegationExportField>& fields, const QList<MemberData>& members) const;
    Json buildExportJson(const PhoneCallRecordsByMember& callRecords, const DelegateData& delegate,
        const QString& exportedBy, const QList<DelegationExportField>& fields, const QList<MemberData>& members) const;
    QFuture<QByteArray> exportAsPdf(const PhoneCallRecordsByMember& callRecords, const DelegateData& delegate,
        const QString& exportedBy, const QList<DelegationExportField>& fields, const QList<MemberData>& members) const;
    // Always all sixteen columns.
    QFuture<QByteArray> exportAsExcel(
        const PhoneCallRecordsByMember& callRecords, const DelegateData& delegate, const QList<MemberData>& members) const;

    // Starts reading the hyphenation the call list's PDF uses, which takes seconds, in the
    // background; the first PDF waits for it only if it comes sooner.
    static void preparePdf();

    // The top-level object of a call list whose "version" is the number 1; none for anything
    // else. Never throws.
    static std::optional<Json> parseDelegationJson(const QString& text);

    // Reads a picked call list: a name ending in ".xlsx" (any case) as a workbook, anything
    // else as UTF-8 JSON. Throws DelegationFileRefused or ImportException.
    static DelegationCallList readCallList(const QString& fileName, const QByteArray& bytes);
    static DelegationCallList readJsonCallList(const QString& text);
    static DelegationCallList readWorkbookCallList(const QByteArray& bytes);
    // A member object of a call list or of the saved state; throws on a value of the wrong kind.
    static ImportedMember memberFromJson(const Json& object);
    // The twelve-key entry object of the result file and the saved state.
    static Json memberToJson(const ImportedMember& member);

    // The result file for the delegate's marks, written at `now`.
    static QByteArray buildResultJson(const DelegationCallList& list, const QDateTime& now);
    // The import screen's open list as kept in the settings; decoding fails with none.
    static QString encodeImportState(const DelegationCallList& list);
    static std::optional<DelegationCallList> decodeImportState(const QString& text);

    // Every character but A-Z, a-z, 0-9, "_" and "-" becomes "_" (per UTF-16 unit).
    static QString sanitizeName(const QString& name);
    // "delegation_og_<name>_yyyyMMdd.json" ("wb" for the mode "lf"); `extension` without dot.
    static QString callListFileName(const QString& dataMode, const QString& delegateName, QDate date, const QString& extension);
    // "ergebnis_<name or delegation>_yyyyMMdd.json".
    static QString resultFileName(const std::optional<QString>& delegateName, QDate date);
    // Local time without zone: "2025-03-07T14:05:09.123".
    static QString isoLocal(const QDateTime& dt);

    // What a call list carries for one member: notes "dd.MM.yyyy HH:mm: text", newest first;
    // none when the member has no call record at all.
    static std::optional<QStringList> callNotes(const PhoneCallRecordsByMember& callRecords, const QString& memberId,
        const QString& dateFormat = QStringLiteral("dd.MM.yyyy HH:mm"));

    // A call list larger than this is refused before it is read.
    static constexpr qint64 maxFileBytes = qint64(64) * 1024 * 1024;

private:
    QDateTime now() const;

    std::function<QDateTime()> now_;
};

} // namespace velun
