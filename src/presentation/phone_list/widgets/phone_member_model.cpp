/*
 * Serves the rows of the phone list from a shared snapshot: a row is a place in positions_, and
 * the number stored there picks the member. setContent() swaps snapshot and positions together
 * under a model reset, while ticks and the dragged card are announced with dataChanged for the
 * rows they touch. cardAt() gathers what a card shows on request, and the text for screen readers
 * is built from that same card.
 */
#include "presentation/phone_list/widgets/phone_member_model.h"

#include "core/utils/isolated_text.h"
#include "presentation/phone_list/delegate_colors.h"
#include "presentation/phone_list/widgets/phone_member_card_delegate.h"

#include <QSet>

namespace velun {

PhoneMemberModel::PhoneMemberModel(QObject* parent) : QAbstractListModel(parent) {}

// Positions index snapshot->members: {4, 0, 7} makes member 4 the first row. They must be in
// range, and empty when the snapshot is null, because memberAt() checks neither.
void PhoneMemberModel::setContent(std::shared_ptr<const PhoneListSnapshot> snapshot, QList<int> positions)
{
    beginResetModel();
    snapshot_ = std::move(snapshot);
    positions_ = std::move(positions);
    delegateIndex_.clear();
    if (snapshot_) {
        for (int i = 0; i < snapshot_->delegates.size(); ++i)
            delegateIndex_.insert(snapshot_->delegates[i].id, i);
    }
    endResetModel();
}

void PhoneMemberModel::setAssignMode(bool on, const QStringList& selection)
{
    const bool modeChanged = assignMode_ != on;
    const QStringList before = std::exchange(selection_, selection);
    assignMode_ = on;
    // Without rows there is no valid index to announce.
    if (positions_.isEmpty())
        return;
    // The mode changes what every card shows, so the whole range is announced, without naming
    // roles.
    if (modeChanged) {
        Q_EMIT dataChanged(index(0), index(int(positions_.size()) - 1));
        return;
    }
    // Only the rows whose tick changed: every row told anew would flood a screen reader.
    const QSet<QString> was(before.cbegin(), before.cend());
    const QSet<QString> is(selection_.cbegin(), selection_.cend());
    // Going from {A, B} to {B, C} gives {A, C}: the ids dropped plus the ids added.
    const QSet<QString> changed = (was - is) + (is - was);
    if (changed.isEmpty())
        return;
    for (int row = 0; row < positions_.size(); ++row) {
        if (changed.contains(memberAt(row).memberId))
            Q_EMIT dataChanged(index(row), index(row), { Qt::CheckStateRole });
    }
}

void PhoneMemberModel::setDragged(const QString& memberId)
{
    const QString before = dragged_;
    dragged_ = memberId;
    // Both the card let go and the one picked up are redrawn. An empty id, which clears the mark,
    // finds no row, so only the former card is redrawn. dragged_ is set before the signals because
    // cardAt() reads it.
    for (const QString& id : { before, memberId }) {
        const int row = rowOf(id);
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row));
    }
}

int PhoneMemberModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(positions_.size());
}

QVariant PhoneMemberModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= positions_.size())
        return {};
    const MemberData& m = memberAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return isolated(m.lastName) + QStringLiteral(", ") + isolated(m.firstName);
    case Qt::AccessibleTextRole:
        return spokenText(cardAt(index.row()));
    case Qt::CheckStateRole:
        // In the assign mode a card is ticked or not; the tick is its state, not its name.
        if (!assignMode_)
            return {};
        return selection_.contains(m.memberId) ? Qt::Checked : Qt::Unchecked;
    case MemberIdRole:
        return m.memberId;
    default:
        return {};
    }
}

QString PhoneMemberModel::spokenText(const PhoneMemberCard& card)
{
    // The title already went through isolated() in cardAt(), so it is added as it is.
    QStringList parts { card.title };
    parts << (card.hasPhone ? joinIsolated(card.numbers, u", ") : QStringLiteral("Keine Nummer"));
    if (!card.activity.isEmpty())
        parts << isolated(card.activity);
    if (!card.ogName.isEmpty())
        parts << QStringLiteral("OG: ") + isolated(card.ogName);
    // Reached wins when both flags are set; with neither, the member is read out as open.
    parts << (card.reached ? QStringLiteral("erreicht") : card.missed ? QStringLiteral("nicht erreicht") : QStringLiteral("offen"));
    parts << (card.hasDocuments ? QStringLiteral("Unterlagen") : QStringLiteral("Keine Unterlagen"));
    if (card.lastCall)
        parts << PhoneMemberCardDelegate::lastCallText(card);
    if (card.delegateName)
        parts << QStringLiteral("Delegiert an: ") + isolated(*card.delegateName);
    return parts.join(QStringLiteral(", "));
}

const MemberData& PhoneMemberModel::memberAt(int row) const
{
    return snapshot_->members[positions_[row]];
}

int PhoneMemberModel::rowOf(const QString& memberId) const
{
    if (memberId.isEmpty() || !snapshot_)
        return -1;
    for (int row = 0; row < positions_.size(); ++row) {
        if (snapshot_->members[positions_[row]].memberId == memberId)
            return row;
    }
    return -1;
}

PhoneMemberCard PhoneMemberModel::cardAt(int row) const
{
    const MemberData& m = memberAt(row);
    const PhoneListFilter lookup(snapshot_->members, snapshot_->entries, snapshot_->calls, snapshot_->dataMode);
    const PhoneListStatus s = lookup.statusOf(m);
    PhoneMemberCard c;
    c.memberId = m.memberId;
    c.title = isolated(m.lastName) + QStringLiteral(", ") + isolated(m.firstName);
    c.activity = m.activity.value_or(QString());
    c.ogName = m.ogName.value_or(QString());
    c.hasPhone = PhoneListFilter::phoneOf(m).has_value();
    if (c.hasPhone)
        c.numbers = PhoneListFilter::shownNumbers(m);
    c.reached = s.reached();
    c.missed = s.missed();
    c.hasDocuments = s.hasDocuments();
    // first() needs a non-empty list. The card's last call is the first record, so the records
    // have to be sorted newest first.
    if (s.hasCalls()) {
        c.lastCall = s.calls->first().callDate;
        c.lastCallReached = s.calls->first().reached;
    }
    if (const auto id = s.delegateId()) {
        // A delegate id missing from the snapshot leaves delegateName unset, and spokenText() then
        // leaves the delegate out.
        if (const auto it = delegateIndex_.constFind(*id); it != delegateIndex_.cend()) {
            const DelegateData& d = snapshot_->delegates[*it];
            c.delegateName = d.name;
            c.delegateColor = DelegateColors::toColor(d.color, accent_.rgba());
        }
    }
    // A selection may be stored while the assign mode is off; it shows only when the mode is on.
    c.selected = assignMode_ && selection_.contains(m.memberId);
    // Without the first test a member with an empty id would look dragged while nothing is.
    c.dragged = !dragged_.isEmpty() && dragged_ == m.memberId;
    return c;
}

} // namespace velun
