#include "domain/services/data_validation_service.h"

#include "core/utils/white_space_trim.h"
#include "data/database/app_database.h"

namespace velun {

namespace {

const QString activeOfMode = QStringLiteral("is_active = 1 AND is_in_exit_process = 0 AND data_mode = ?");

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

bool DataValidationService::lacksFamRs(const MemberData& member)
{
    if (!member.famRs)
        return true;
    const QString v = trimWhiteSpace(*member.famRs).toString().toLower();
    return v.isEmpty() || v == u"0" || v == u"nein";
}

QFuture<QList<MemberData>> DataValidationService::getOutdatedMembers(
    const QString& dataMode, const QStringList& excludedGroups) const
{
    QStringList excluded;
    for (const QString& g : excludedGroups)
        excluded << g.toLower();
    return db_->run([dataMode, excluded](Connection& c) {
        const QDateTime now = QDateTime::currentDateTime();
        QList<MemberData> rows = c.select<MembersTable>({
            .where = activeOfMode,
            .params = { dataMode },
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
        QList<MemberData> rows = c.select<MembersTable>({ .where = activeOfMode, .params = { dataMode } });
        rows.removeIf([](const MemberData& m) { return !lacksFamRs(m); });
        return rows;
    });
}

} // namespace velun
