#include "domain/services/data_validation_service.h"

#include "core/utils/reorder_in_place.h"
#include "core/utils/white_space_trim.h"
#include "data/database/app_database.h"

#include <QHash>

#include <vector>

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

// A date exactly on the limit is not outdated.
bool outdatedBefore(const MemberData& member, const QDateTime& limit)
{
    return !member.mteSince || *member.mteSince < limit;
}

} // namespace

DataValidationService::DataValidationService(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db))
{
}

bool DataValidationService::isOutdated(const MemberData& member, std::optional<QDateTime> now)
{
    return outdatedBefore(member, now.value_or(QDateTime::currentDateTime()).addSecs(-outdatedSpanSeconds));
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
        // Worked out once: the limit of a local time costs a time-zone lookup each time.
        const QDateTime limit = QDateTime::currentDateTime().addSecs(-outdatedSpanSeconds);
        // The store leaves out the dates well inside the span (stored as whole seconds; a
        // value of another kind is passed on), the rule below decides on the rest.
        const QString where = activeOfMode
            + QStringLiteral(" AND (mte_since IS NULL OR typeof(mte_since) != 'integer' OR mte_since < ?)");
        const QVariantList params { dataMode, limit.toSecsSinceEpoch() + 1 };
        QList<MemberData> rows = c.transaction([&](Connection& c) {
            // SQLite sorts only the row ids (equal dates by row id, as its sort of whole rows
            // left them); sorting whole rows copied each into the sorter's own storage, past
            // its cache into a temporary file, which took longer than reading them.
            QHash<qint64, qsizetype> rank;
            c.queryEachView(QStringLiteral("SELECT id FROM members WHERE ") + where
                    + QStringLiteral(" ORDER BY mte_since ASC, id ASC"),
                params, [&rank](const SqlRowView& row) { rank.insert(row.value(0).toLongLong(), rank.size()); });
            QList<MemberData> read = c.select<MembersTable>({
                .where = where,
                .params = params,
                .expectedRows = rank.size(),
            });
            Q_ASSERT(read.size() == rank.size()); // one snapshot: the same rows
            std::vector<qsizetype> order(std::size_t(read.size()));
            for (qsizetype i = 0; i < read.size(); ++i)
                order[std::size_t(rank.value(read.at(i).id))] = i;
            reorderInPlace(read, order);
            return read;
        });
        rows.removeIf([&](const MemberData& m) {
            if (!outdatedBefore(m, limit))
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
