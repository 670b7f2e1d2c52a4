#include "domain/services/data_validation_service.h"

#include "core/utils/white_space_trim.h"
#include "data/database/app_database.h"

namespace velun {

namespace {

const QString activeOfMode = QStringLiteral("is_active = 1 AND is_in_exit_process = 0 AND data_mode = ?");

// Every character that trimming removes, and those of "0" and "nein" in either case (İ lowers
// to i): a value made of these alone may lack family legal protection, any other has it. The
// store passes only such values on, so the rows read are mostly the ones kept.
QString famRsCandidateCharacters()
{
    QString chars = QStringLiteral("0nNeEiI\u0130");
    for (char16_t c = 1; c < 0xFFFF; ++c) {
        if (isTrimmable(c))
            chars += QChar(c);
    }
    return chars;
}

} // namespace

DataValidationService::DataValidationService(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db))
{
}

bool DataValidationService::isOutdated(const MemberData& member, std::optional<QDateTime> now)
{
    if (!member.mteSince)
        return true;
    const QDateTime limit = now.value_or(QDateTime::currentDateTime()).addSecs(-outdatedSpanSeconds);
    return *member.mteSince < limit;
}

namespace {

bool lacksFamRsValue(const std::optional<QString>& famRs)
{
    if (!famRs)
        return true;
    const QString v = trimWhiteSpace(*famRs).toString().toLower();
    return v.isEmpty() || v == u"0" || v == u"nein";
}

const QString famRsCandidates = QStringLiteral(" AND (fam_rs IS NULL OR trim(fam_rs, ?) = '')");

} // namespace

bool DataValidationService::lacksFamRs(const MemberData& member)
{
    return lacksFamRsValue(member.famRs);
}

QFuture<QList<MemberData>> DataValidationService::getOutdatedMembers(
    const QString& dataMode, const QStringList& excludedGroups) const
{
    QStringList excluded;
    for (const QString& g : excludedGroups)
        excluded << g.toLower();
    return db_->run([dataMode, excluded](Connection& c) {
        const QDateTime now = QDateTime::currentDateTime();
        // The store leaves out the dates well inside the span (stored as whole seconds; a
        // value of another kind is passed on), the rule below decides on the rest.
        const qint64 bound = now.addSecs(-outdatedSpanSeconds).toSecsSinceEpoch() + 1;
        QList<MemberData> rows = c.select<MembersTable>({
            .where = activeOfMode
                + QStringLiteral(" AND (mte_since IS NULL OR typeof(mte_since) != 'integer' OR mte_since < ?)"),
            .params = { dataMode, bound },
            .orderBy = QStringLiteral("mte_since ASC"),
        });
        rows.removeIf([&](const MemberData& m) {
            if (!isOutdated(m, now))
                return true;
            if (!m.contributionGroup)
                return false;
            const QString group = m.contributionGroup->toLower();
            for (const QString& e : excluded) {
                if (group.contains(e))
                    return true;
            }
            return false;
        });
        return rows;
    });
}

QFuture<QList<MemberData>> DataValidationService::getMembersWithoutFamRs(const QString& dataMode) const
{
    return db_->run([dataMode](Connection& c) {
        static const QString candidates = famRsCandidateCharacters();
        QList<MemberData> rows = c.select<MembersTable>({
            .where = activeOfMode + famRsCandidates,
            .params = { dataMode, candidates },
        });
        rows.removeIf([](const MemberData& m) { return !lacksFamRs(m); });
        return rows;
    });
}

QFuture<int> DataValidationService::countMembersWithoutFamRs(const QString& dataMode) const
{
    return db_->run([dataMode](Connection& c) {
        static const QString candidates = famRsCandidateCharacters();
        int n = 0;
        c.queryEachView(QStringLiteral("SELECT fam_rs FROM members WHERE ") + activeOfMode + famRsCandidates,
            { dataMode, candidates }, [&n](const SqlRowView& row) {
                if (lacksFamRsValue(row.textOrNull(0)))
                    ++n;
            });
        return n;
    });
}

} // namespace velun
