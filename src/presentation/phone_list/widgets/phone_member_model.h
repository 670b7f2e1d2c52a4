#pragma once

#include "data/database/tables/delegates_table.h"
#include "data/database/tables/members_table.h"
#include "domain/services/phone_list_filter.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace velun {

// Everything one rebuild of the phone list shows, shared by the model and its cards.
struct PhoneListSnapshot {
    QList<MemberData> members;
    PhoneListEntries entries;
    PhoneCallRecordsByMember calls;
    QList<DelegateData> delegates;
    QString dataMode;
    // Worked out from the above once per rebuild, not on every change of search or filters.
    PhoneListNameRanks nameRanks;
    std::vector<QString> searchTexts; // per member position
    std::vector<PhoneListStatus> statuses; // per member position
    QStringList areaOptions;
    QStringList activityOptions;
};

// What one member card shows.
struct PhoneMemberCard {
    QString memberId;
    QString title;              // "<lastName>, <firstName>"
    QString activity;           // empty: no line
    QString ogName;             // empty: no "OG: " part
    QStringList numbers;        // empty: "Keine Nummer"
    bool hasPhone = false;
    bool reached = false;
    bool missed = false;
    bool hasDocuments = false;
    std::optional<QDateTime> lastCall;
    bool lastCallReached = false;
    std::optional<QString> delegateName; // set when the member's delegate is in the list
    QColor delegateColor;
    bool selected = false;
    bool dragged = false;
};

// The filtered and sorted members of the phone list, one row each.
class PhoneMemberModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { MemberIdRole = Qt::UserRole + 1 };

    explicit PhoneMemberModel(QObject* parent = nullptr);

    void setContent(std::shared_ptr<const PhoneListSnapshot> snapshot, QList<int> positions);
    void setAssignMode(bool on, const QStringList& selection);
    void setDragged(const QString& memberId);
    void setAccent(const QColor& accent) { accent_ = accent; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    bool assignMode() const { return assignMode_; }
    bool hasDelegates() const { return snapshot_ && !snapshot_->delegates.isEmpty(); }
    const MemberData& memberAt(int row) const;
    PhoneMemberCard cardAt(int row) const;
    // The card as a screen reader reads it: name, numbers, job, call and documents status, and
    // what else it shows.
    static QString spokenText(const PhoneMemberCard& card);
    QColor accent() const { return accent_; }
    int rowOf(const QString& memberId) const;

private:
    std::shared_ptr<const PhoneListSnapshot> snapshot_;
    QList<int> positions_;
    QHash<qint64, int> delegateIndex_;
    bool assignMode_ = false;
    QStringList selection_;
    QString dragged_;
    QColor accent_;
};

} // namespace velun
