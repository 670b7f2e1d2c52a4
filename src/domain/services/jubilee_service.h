#pragma once

#include "data/database/tables/members_table.h"
#include "domain/models/jubilee_member.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace velun {

class AppDatabase;

// What getJubilees is asked for besides the year.
struct JubileeQuery {
    QString dataMode = QStringLiteral("og");
    QString filter = QStringLiteral("alle");
    std::optional<int> month; // 1-12: only entries of that month
    bool standardOnly = false; // ignore the stored custom and show-all years
    std::optional<int> youthMaxAge;
};

// Membership jubilees of a year: 25, 40, 50 and from 60 every fifth year, plus the stored
// custom year and, from the stored show-all year on, every year.
class JubileeService {
public:
    explicit JubileeService(std::shared_ptr<AppDatabase> db);

    QFuture<QList<JubileeMember>> getJubilees(int year, const JubileeQuery& query = {}) const;
    // This year's jubilees of members who joined in the current month.
    QFuture<QList<JubileeMember>> getCurrentMonthJubilees(
        const QString& dataMode, const QString& filter, std::optional<int> youthMaxAge) const;

    static bool isStandardJubilee(int years);
    // The rule in memory, for callers that already hold the members and the stored years.
    static QList<JubileeMember> jubilees(const QList<MemberData>& members, int year, const JubileeQuery& query,
        std::optional<int> customYear, std::optional<int> showAllFromYear);

private:
    std::shared_ptr<AppDatabase> db_;
};

} // namespace velun
